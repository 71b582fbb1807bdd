#include "tcp_reassembly.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

#include <ondrel/rtsp/frames.hpp>

namespace ondrel::capture {
namespace {

constexpr std::size_t kUnknownBufferLimit = 8192;
// Bodies above the limit a live connection allows count as none.
constexpr std::uint64_t kCaptureBodyLimit = rtsp::kDefaultMaxBodyBytes;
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
    buffer.header_scanned = 0;
    buffer.frame.reset();
}

// Whether a header block may have ended within `view`, or grown past the
// limit. Only bytes not searched before are looked at, so a header block that
// arrives in small pieces is not scanned again from its start for each piece.
bool header_may_end(TcpStreamBuffer& buffer, std::string_view view) {
    const std::size_t from = buffer.header_scanned >= 3 ? buffer.header_scanned - 3 : 0;
    const std::string_view fresh = view.substr(std::min(from, view.size()));
    if (fresh.find("\n\n") != std::string_view::npos ||
        fresh.find("\r\n\r\n") != std::string_view::npos) {
        return true;
    }
    buffer.header_scanned = view.size();
    return view.size() >= rtsp::kMaxHeaderBlockBytes;
}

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

        // The unit at the front is decided once, by the same framing as a
        // live connection, with the lenient Content-Length rule.
        if (!scans.frame) {
            if (rest[0] != '$' && !header_may_end(scans, as_chars(rest))) return consumed;
            const auto frame =
                rtsp::decode_rtsp_frame(rest, kCaptureBodyLimit, rtsp::ContentLengthRule::Lenient);
            if (!frame) {
                // A header block that does not end within the limit: no message
                // starts here, so search on past this start.
                consumed += 1;
                restart_scans(scans);
                continue;
            }
            if (std::holds_alternative<rtsp::RtspFrameIncomplete>(*frame)) return consumed;
            scans.frame = *frame;
        }
        const std::uint64_t total = rtsp::rtsp_frame_length(*scans.frame);
        if (rest.size() < total) return consumed;
        const auto length = static_cast<std::size_t>(total);
        if (const auto* frame = std::get_if<rtsp::RtspFrameInterleaved>(&*scans.frame)) {
            items.push_back({true, frame->channel, in_payload, base + consumed + 4, length - 4});
        } else {
            items.push_back({false, 0, in_payload, base + consumed, length});
            known = true;
            scans.start_scanned_known = true;
        }
        consumed += length;
        restart_scans(scans);
    }
}

// Bytes still missing from the unit at the front of the buffer, once its
// length is decided.
std::optional<std::size_t> unit_remainder(const TcpStreamBuffer& buffer) {
    if (!buffer.frame) return std::nullopt;
    const std::uint64_t total = rtsp::rtsp_frame_length(*buffer.frame);
    const std::uint64_t held = buffer.pending().size();
    return static_cast<std::size_t>(total - std::min(total, held));
}

}  // namespace

void cut_capture_items(TcpStreamBuffer& buffer, std::span<const std::uint8_t> payload, bool known,
                       std::vector<CaptureItem>& items) {
    std::size_t used = 0;
    if (!buffer.pending().empty()) {
        // Most segments continue a unit begun in the previous one: copy only
        // what completes it and cut the rest of the segment where it lies.
        const auto missing = unit_remainder(buffer);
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
