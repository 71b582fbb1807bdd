/*
 * Turns a packet list and a table query into the row positions to show, and keeps the selection on
 * a row that is still shown. filter_packet_rows normalizes the search text, lets
 * collect_matching_rows drop rows by filter and then by text, and sorts the positions that remain.
 * The records themselves are not copied or moved: the results index the caller's span and mean
 * something only together with that same list. Nothing is remembered between calls.
 */
#include <ondrel/domain/packet_table_query.hpp>

#include <algorithm>
#include <bit>
#include <utility>

#include <fmt/format.h>

#include <ondrel/text/ascii.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::domain {
namespace {

// The bound is inclusive: a payload of 1200 bytes counts as large, one of 1199 does not.
constexpr std::uint64_t kLargePayloadBytes = 1200;

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// The needle is already in small letters; the haystack is compared as if it
// were, without making a lowered copy of every row's texts.
bool contains_ignore_ascii_case(std::string_view haystack, std::string_view lowered_needle) {
    // Without this check the unsigned subtraction below would wrap and the loop would read past
    // the haystack. A needle of 2 characters in a haystack of 7 gives last = 5, the final start at
    // which both still fit.
    if (lowered_needle.size() > haystack.size()) return false;
    const std::size_t last = haystack.size() - lowered_needle.size();
    for (std::size_t start = 0; start <= last; ++start) {
        std::size_t k = 0;
        while (k < lowered_needle.size() &&
               text::to_ascii_lower(haystack[start + k]) == lowered_needle[k]) {
            ++k;
        }
        if (k == lowered_needle.size()) return true;
    }
    return false;
}

// A number formatted into a stack buffer, for matching without allocating.
struct FormattedNumber {
    char buffer[24];
    std::size_t size = 0;
    [[nodiscard]] std::string_view view() const { return {buffer, size}; }
};

template <class... Args>
FormattedNumber format_number(fmt::format_string<Args...> format, Args&&... args) {
    FormattedNumber out;
    // format_to_n writes no terminating null and reports the full length even when it cuts the
    // output, so the formatted text has to fit the 24 characters for view() to stay inside the
    // buffer. A 64-bit integer in decimal needs at most 20.
    out.size =
        fmt::format_to_n(out.buffer, sizeof out.buffer, format, std::forward<Args>(args)...).size;
    return out;
}

bool passes_filter(PacketFilter filter, const model::RtpPacketRecord& row) {
    switch (filter) {
        case PacketFilter::All:
            return true;
        case PacketFilter::Warnings:
            return row.warning.has_value();
        case PacketFilter::Markers:
            return row.marker;
        case PacketFilter::Large:
            return row.payload_size >= kLargePayloadBytes;
    }
    // Reached only by a value outside the enumerators, which keeps no row.
    return false;
}

// Maps a double onto a signed integer whose order is the IEEE 754 total order.
std::int64_t total_order_key(double value) {
    auto bits = std::bit_cast<std::int64_t>(value);
    // For a negative value the shift yields all ones and then 0x7FFF...F, so every bit but the
    // sign is flipped and larger magnitudes sort lower. Positive values are xored with 0 and stay
    // as they are. Thus -0.0 becomes -1, directly below 0.0, which is 0.
    bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    return bits;
}

// -1, 0 or 1 comparing the sort keys of two rows.
int compare_keys(PacketSortColumn column, const model::RtpPacketRecord& a,
                 const model::RtpPacketRecord& b) {
    // Compares instead of subtracting, because a difference of unsigned keys would wrap.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case PacketSortColumn::Index:
            return cmp(a.seq_index, b.seq_index);
        case PacketSortColumn::Offset:
            // With plain doubles a NaN would compare equal to every number, and the sort would
            // lose the consistent ordering it requires.
            return cmp(total_order_key(a.offset_ms), total_order_key(b.offset_ms));
        case PacketSortColumn::Sequence:
            return cmp(a.sequence, b.sequence);
        case PacketSortColumn::Size:
            return cmp(a.payload_size, b.payload_size);
        case PacketSortColumn::RtpTimestamp:
            return cmp(a.rtp_timestamp, b.rtp_timestamp);
    }
    return 0;
}

}  // namespace

bool packet_row_matches(std::string_view needle, const model::RtpPacketRecord& row) {
    if (needle.empty()) return true;
    if (contains_ignore_ascii_case(row.id, needle)) return true;
    if (contains(format_number("{}", row.sequence).view(), needle)) return true;
    // The format pads to eight hex digits after the prefix, so 0x1A2B is searched as 0x00001a2b:
    // the needle 1a2b hits, 0x1a2b does not.
    if (contains(format_number("{:#010x}", row.ssrc).view(), needle)) return true;
    // Compared whole, unlike the sequence number: the needle 9 does not bring up payload type 96.
    if (format_number("{}", row.payload_type).view() == needle) return true;
    return row.warning.has_value() && contains_ignore_ascii_case(*row.warning, needle);
}

std::vector<std::uint64_t> collect_matching_rows(std::span<const model::RtpPacketRecord> rows,
                                                 PacketFilter filter, std::string_view needle) {
    std::vector<std::uint64_t> kept;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (passes_filter(filter, rows[i]) && packet_row_matches(needle, rows[i])) {
            kept.push_back(i);
        }
    }
    return kept;
}

std::vector<std::uint64_t> filter_packet_rows(std::span<const model::RtpPacketRecord> rows,
                                              const PacketTableQuery& query) {
    // Both search steps expect this lowered form; a capital letter left in the needle could not
    // match, since only the haystack is lowered while comparing.
    const std::string needle = text::to_ascii_lower(text::trim(query.query));
    std::vector<std::uint64_t> positions = collect_matching_rows(rows, query.filter, needle);
    std::stable_sort(positions.begin(), positions.end(), [&](std::uint64_t p, std::uint64_t q) {
        const auto& a = rows[p];
        const auto& b = rows[q];
        const int order = compare_keys(query.sort, a, b);
        // Descending flips only the column comparison. Rows with equal keys still go by rising
        // seq_index, and the stable sort leaves rows that tie there too in list order.
        if (order != 0) return query.descending ? order > 0 : order < 0;
        return a.seq_index < b.seq_index;
    });
    return positions;
}

std::optional<std::string> select_visible_row(std::span<const model::RtpPacketRecord> rows,
                                              std::span<const std::uint64_t> visible,
                                              const std::optional<std::string>& selected_id) {
    const model::RtpPacketRecord* first = nullptr;
    for (std::uint64_t position : visible) {
        if (position >= rows.size()) continue;
        const auto& row = rows[position];
        // A match returns at once, wherever it stands in the display order; the first valid row is
        // only remembered in case the scan finds none.
        if (selected_id && row.id == *selected_id) return row.id;
        if (first == nullptr) first = &row;
    }
    if (first == nullptr) return std::nullopt;
    return first->id;
}

}  // namespace ondrel::domain
