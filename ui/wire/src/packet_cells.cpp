/*
 * Turns packet records and the table query into the plain values the packet card draws: sizes,
 * sort state, cell texts and the chosen packet. Nothing here draws, and only the header click
 * changes an argument. Header columns are bare positions, so the two sort mappings and the order
 * of the RTP cells have to agree. The lookups join two lists: `rows` holds indices into `packets`
 * in display order, while the selection is a packet id.
 */
#include <algorithm>

#include <fmt/format.h>

#include "ondrel/text/readable_number.hpp"
#include "ondrel/wire/packet_stream.hpp"

namespace ondrel::wire {

// Width and height get their floors first, and the other sizes derive from the floored values. A
// space of 900 by 400 gives a body of 900 by 396, a table 608 wide, tables at most 361 and 360
// high and an inspector of 384. A space of 640 by 180 or less gives the struct's defaults.
PacketBodyMetrics packet_body_metrics(gui::Vec2 available) {
    PacketBodyMetrics m;
    m.body_height = std::max(available.y - 4.0F, 176.0F);
    m.body_width = std::max(available.x, 640.0F);
    m.table_default_width = std::max(m.body_width - 292.0F, 480.0F);
    m.rtp_table_height = std::max(m.body_height - 35.0F, 120.0F);
    m.rtcp_table_height = std::max(m.body_height - 36.0F, 120.0F);
    m.inspector_height = std::max(m.body_height - 12.0F, 140.0F);
    return m;
}

// The numbers are positions in the array from rtp_packet_cells, so moving a cell means changing
// this switch and header_for_sort with it. Payload type, SSRC, marker and status (4, 5, 7 and 8)
// do not sort.
std::optional<domain::PacketSortColumn> sort_for_header(std::size_t column) {
    using domain::PacketSortColumn;
    switch (column) {
        case 0:
            return PacketSortColumn::Index;
        case 1:
            return PacketSortColumn::Offset;
        case 2:
            return PacketSortColumn::Sequence;
        case 3:
            return PacketSortColumn::RtpTimestamp;
        case 6:
            return PacketSortColumn::Size;
        default:
            return std::nullopt;
    }
}

std::size_t header_for_sort(domain::PacketSortColumn sort) {
    using domain::PacketSortColumn;
    switch (sort) {
        case PacketSortColumn::Index:
            return 0;
        case PacketSortColumn::Offset:
            return 1;
        case PacketSortColumn::Sequence:
            return 2;
        case PacketSortColumn::Size:
            return 6;
        case PacketSortColumn::RtpTimestamp:
            return 3;
    }
    // Reached only by a value outside the enumerators; it then marks the Index header.
    return 0;
}

ecomp::TableSort table_sort(const domain::PacketTableQuery& query) {
    return {header_for_sort(query.sort),
            query.descending ? ecomp::SortDirection::Descending : ecomp::SortDirection::Ascending};
}

void apply_header_click(domain::PacketTableQuery& query, ecomp::TableSort request) {
    if (request.direction == ecomp::SortDirection::None) return;
    const auto sort = sort_for_header(request.column);
    // Leaving before the first write keeps column and direction together: a click on SSRC, column
    // 5, does not flip the direction of the current sort.
    if (!sort) return;
    query.sort = *sort;
    query.descending = request.direction == ecomp::SortDirection::Descending;
}

std::string ssrc_text(std::uint32_t ssrc) {
    return fmt::format("0x{:08x}", ssrc);
}

namespace {

// One decimal here, where the inspector shows the same offset with two.
std::string offset_cell(double offset_ms) {
    return fmt::format("+{}ms", text::format_fixed(offset_ms, 1));
}

}  // namespace

std::array<std::string, 9> rtp_packet_cells(const model::RtpPacketRecord& p) {
    return {fmt::format("#{}", p.seq_index),
            offset_cell(p.offset_ms),
            std::to_string(p.sequence),
            std::to_string(p.rtp_timestamp),
            fmt::format("PT{}", p.payload_type),
            ssrc_text(p.ssrc),
            fmt::format("{} B", p.payload_size),
            p.marker ? "M" : "·",
            p.warning.value_or("OK")};
}

std::array<std::string, 5> rtcp_packet_cells(const model::RtcpPacketRecord& p) {
    // A warning takes the place of OK and shortens the unit: channel 1 with 6 words reads "ch 1 ·
    // 6 words · OK", or "ch 1 · 6w · late" with the warning "late".
    std::string summary =
        p.warning ? fmt::format("ch {} · {}w · {}", p.channel, p.length_words, *p.warning)
                  : fmt::format("ch {} · {} words · OK", p.channel, p.length_words);
    return {offset_cell(p.offset_ms), fmt::format("PT{}", p.packet_type), p.packet_type_name,
            p.ssrc ? ssrc_text(*p.ssrc) : std::string("—"), std::move(summary)};
}

std::array<std::string, 8> inspector_values(const model::RtpPacketRecord& p) {
    return {fmt::format("#{}", p.seq_index),
            fmt::format("+{} ms", text::format_fixed(p.offset_ms, 2)),
            std::to_string(p.sequence),
            std::to_string(p.rtp_timestamp),
            fmt::format("PT {}", p.payload_type),
            ssrc_text(p.ssrc),
            fmt::format("{} B", p.payload_size),
            p.marker ? "1 (M)" : "0"};
}

const model::RtpPacketRecord* inspected_packet(std::span<const model::RtpPacketRecord> packets,
                                               std::span<const std::uint64_t> rows,
                                               const std::optional<std::string>& selected) {
    // An id that matches no packet falls through to the visible rows, so a stale selection still
    // shows something. The result points into the caller's packets and is valid only as long as
    // they are.
    if (selected) {
        const auto it = std::find_if(packets.begin(), packets.end(),
                                     [&](const auto& p) { return p.id == *selected; });
        if (it != packets.end()) return &*it;
    }
    for (const std::uint64_t row : rows) {
        // With five packets and rows {7, 2}, row 7 is skipped and packets[2] is returned.
        if (row < packets.size()) return &packets[row];
    }
    return nullptr;
}

std::optional<std::size_t> selected_row_position(std::span<const model::RtpPacketRecord> packets,
                                                 std::span<const std::uint64_t> rows,
                                                 const std::optional<std::string>& selected) {
    if (!selected) return std::nullopt;
    const auto it = std::find_if(packets.begin(), packets.end(),
                                 [&](const auto& p) { return p.id == *selected; });
    if (it == packets.end()) return std::nullopt;
    // Rows name packets by index, so the id is first resolved to one. If the selected packet has
    // index 4 and rows are {9, 4, 1}, the position is 1. A packet the rows leave out gives none
    // here, though inspected_packet still returns it.
    const auto index = static_cast<std::uint64_t>(it - packets.begin());
    const auto at = std::find(rows.begin(), rows.end(), index);
    if (at == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(at - rows.begin());
}

}  // namespace ondrel::wire
