#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ondrel/model/packets.hpp>

namespace ondrel::domain {

// Which rows the packet table keeps before the search text applies.
enum class PacketFilter { All, Warnings, Markers, Large };

// Column the packet table is ordered by.
enum class PacketSortColumn { Index, Offset, Sequence, Size, RtpTimestamp };

struct PacketTableQuery {
    std::string query;  // search text as typed
    bool descending = false;
    PacketFilter filter = PacketFilter::All;
    PacketSortColumn sort = PacketSortColumn::Index;

    friend bool operator==(const PacketTableQuery&, const PacketTableQuery&) = default;
};

// Positions into `rows` of the visible rows, in display order.
std::vector<std::uint64_t> filter_packet_rows(std::span<const model::RtpPacketRecord> rows,
                                              const PacketTableQuery& query);

// The selected id when it is still visible, else the first visible row's id.
// Positions outside `rows` are passed over.
[[nodiscard]] std::optional<std::string> select_visible_row(
    std::span<const model::RtpPacketRecord> rows, std::span<const std::uint64_t> visible,
    const std::optional<std::string>& selected_id);

// The two steps of filter_packet_rows, exposed for tests: the needle is the
// trimmed, ASCII-lower-cased query.
std::vector<std::uint64_t> collect_matching_rows(std::span<const model::RtpPacketRecord> rows,
                                                 PacketFilter filter, std::string_view needle);
bool packet_row_matches(std::string_view needle, const model::RtpPacketRecord& row);

}  // namespace ondrel::domain
