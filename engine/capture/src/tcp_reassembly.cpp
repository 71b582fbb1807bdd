#include "tcp_reassembly.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include <ondrel/rtsp/raw_message.hpp>
#include <ondrel/text/ascii.hpp>

#include "saturating.hpp"

namespace ondrel::capture {
namespace {

constexpr std::size_t kUnknownBufferLimit = 8192;
constexpr std::array<std::string_view, 10> kStartTokens{
    "RTSP/",  "OPTIONS ",  "DESCRIBE ",      "SETUP ",         "PLAY ",
    "PAUSE ", "TEARDOWN ", "GET_PARAMETER ", "SET_PARAMETER ", "ANNOUNCE ",
};
constexpr std::size_t kLongestToken = 14;

std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool may_start_token(char c) {
    switch (c) {
        case 'R':
        case 'O':
        case 'D':
        case 'S':
        case 'P':
        case 'T':
        case 'G':
        case 'A':
            return true;
        default:
            return false;
    }
}

// Smallest position at or after `from` where a unit starts.
std::optional<std::size_t> find_unit_start(std::string_view view, std::size_t from, bool known) {
    for (std::size_t p = from; p < view.size(); ++p) {
        const char c = view[p];
        if (c == '$') {
            if (known) return p;
            continue;
        }
        if (!may_start_token(c)) continue;
        const std::string_view rest = view.substr(p);
        for (std::string_view token : kStartTokens) {
            if (rest.starts_with(token)) return p;
        }
    }
    return std::nullopt;
}

void restart_scans(TcpStreamBuffer& buffer) {
    buffer.start_scanned = 0;
    buffer.crlf_scanned = 0;
    buffer.lf_scanned = 0;
    buffer.lf_terminator_end.reset();
    buffer.measured_header_end = 0;
    buffer.measured_message_length = 0;
}

// End of the header block (terminator included): the first CR LF CR LF, or,
// while there is none, the first LF LF.
std::optional<std::size_t> header_end(TcpStreamBuffer& buffer, std::string_view view) {
    if (const std::size_t at = view.find("\r\n\r\n", buffer.crlf_scanned);
        at != std::string_view::npos) {
        buffer.crlf_scanned = at;
        return at + 4;
    }
    buffer.crlf_scanned = view.size() >= 3 ? view.size() - 3 : 0;
    if (buffer.lf_terminator_end) return buffer.lf_terminator_end;
    if (const std::size_t at = view.find("\n\n", buffer.lf_scanned); at != std::string_view::npos) {
        buffer.lf_terminator_end = at + 2;
        return buffer.lf_terminator_end;
    }
    buffer.lf_scanned = view.size() >= 1 ? view.size() - 1 : 0;
    return std::nullopt;
}

std::uint64_t message_length(TcpStreamBuffer& buffer, std::span<const std::uint8_t> view,
                             std::size_t header_length) {
    if (buffer.measured_header_end != header_length) {
        const auto value = rtsp::raw_header_value(view.first(header_length), "Content-Length");
        const std::uint64_t content_length =
            value ? text::parse_u64(*value).value_or(0) : std::uint64_t{0};
        buffer.measured_header_end = header_length;
        buffer.measured_message_length =
            saturating_add(std::uint64_t{header_length}, content_length);
    }
    return buffer.measured_message_length;
}

}  // namespace

namespace {

// Cuts every whole unit from `view`, whose search state `scans` keeps; items
// are offsets into `view` plus `base`. Returns how many bytes of the view were
// consumed (cut or dropped).
std::size_t cut_units(TcpStreamBuffer& scans, std::span<const std::uint8_t> view, std::size_t base,
                      bool in_payload, bool& known, std::vector<CaptureItem>& items) {
    std::size_t consumed = 0;
    while (true) {
        const std::span<const std::uint8_t> rest = view.subspan(consumed);
        if (scans.start_scanned_known != known) {
            scans.start_scanned = 0;
            scans.start_scanned_known = known;
        }
        const auto start = find_unit_start(as_chars(rest), scans.start_scanned, known);
        if (!start) {
            if (rest.size() > kUnknownBufferLimit) {
                restart_scans(scans);
                return view.size();
            }
            scans.start_scanned =
                rest.size() >= kLongestToken ? rest.size() - (kLongestToken - 1) : 0;
            return consumed;
        }
        if (*start > 0) {
            consumed += *start;
            restart_scans(scans);
            continue;
        }
        scans.start_scanned = 0;

        if (rest[0] == '$' && known) {
            if (rest.size() < 4) return consumed;
            const std::size_t length = static_cast<std::size_t>((rest[2] << 8) | rest[3]);
            if (rest.size() < 4 + length) return consumed;
            items.push_back({true, rest[1], in_payload, base + consumed + 4, length});
            consumed += 4 + length;
            restart_scans(scans);
            continue;
        }

        const auto header_length = header_end(scans, as_chars(rest));
        if (!header_length) return consumed;
        const std::uint64_t total = message_length(scans, rest, *header_length);
        if (rest.size() < total) return consumed;
        items.push_back({false, 0, in_payload, base + consumed, static_cast<std::size_t>(total)});
        consumed += static_cast<std::size_t>(total);
        restart_scans(scans);
        known = true;
        scans.start_scanned_known = true;
    }
}

// Bytes still missing from an interleaved frame that the buffer has begun,
// once its 4-byte header is in.
std::optional<std::size_t> frame_remainder(const TcpStreamBuffer& buffer, bool known) {
    const auto pending = buffer.pending();
    if (!known || pending.size() < 4 || pending[0] != '$') return std::nullopt;
    const std::size_t total = 4 + static_cast<std::size_t>((pending[2] << 8) | pending[3]);
    return total - std::min(total, pending.size());
}

}  // namespace

void cut_capture_items(TcpStreamBuffer& buffer, std::span<const std::uint8_t> payload, bool known,
                       std::vector<CaptureItem>& items) {
    std::size_t used = 0;
    if (!buffer.pending().empty()) {
        // Most segments continue a frame begun in the previous one: copy only
        // what completes it and cut the rest of the segment where it lies.
        const auto missing = frame_remainder(buffer, known);
        if (!missing || *missing > payload.size()) {
            buffer.bytes.insert(buffer.bytes.end(), payload.begin(), payload.end());
            buffer.head += cut_units(buffer, buffer.pending(), buffer.head, false, known, items);
            return;
        }
        buffer.bytes.insert(buffer.bytes.end(), payload.begin(),
                            payload.begin() + static_cast<std::ptrdiff_t>(*missing));
        used = *missing;
        buffer.head += cut_units(buffer, buffer.pending(), buffer.head, false, known, items);
        if (!buffer.pending().empty()) {
            buffer.bytes.insert(buffer.bytes.end(),
                                payload.begin() + static_cast<std::ptrdiff_t>(used), payload.end());
            buffer.head += cut_units(buffer, buffer.pending(), buffer.head, false, known, items);
            return;
        }
    }
    // The buffer holds nothing pending: cut in place, keep only the tail.
    const auto rest = payload.subspan(used);
    const std::size_t consumed = cut_units(buffer, rest, used, true, known, items);
    buffer.bytes.insert(buffer.bytes.end(), rest.begin() + static_cast<std::ptrdiff_t>(consumed),
                        rest.end());
}

void compact_tcp_buffer(TcpStreamBuffer& buffer) {
    if (buffer.head == 0) return;
    if (buffer.head == buffer.bytes.size()) {
        buffer.bytes.clear();
        buffer.head = 0;
        return;
    }
    // Moving the rest costs no more than the bytes already consumed.
    if (buffer.head >= buffer.bytes.size() - buffer.head) {
        buffer.bytes.erase(buffer.bytes.begin(),
                           buffer.bytes.begin() + static_cast<std::ptrdiff_t>(buffer.head));
        buffer.head = 0;
    }
}

}  // namespace ondrel::capture
