#include "tcp_reassembly.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include <ondrel/text/ascii.hpp>

#include "saturating.hpp"

namespace ondrel::backend {
namespace {

constexpr std::size_t kUnknownBufferLimit = 8192;
constexpr std::array<std::string_view, 10> kStartTokens{
    "RTSP/",    "OPTIONS ",      "DESCRIBE ",     "SETUP ",    "PLAY ",
    "PAUSE ",   "TEARDOWN ",     "GET_PARAMETER ", "SET_PARAMETER ", "ANNOUNCE ",
};
constexpr std::size_t kLongestToken = 14;

std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool may_start_token(char c) {
    switch (c) {
        case 'R': case 'O': case 'D': case 'S': case 'P': case 'T': case 'G': case 'A':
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

void consume(TcpStreamBuffer& buffer, std::size_t count) {
    buffer.head += count;
    restart_scans(buffer);
}

// End of the header block (terminator included): the first CR LF CR LF, or,
// while there is none, the first LF LF.
std::optional<std::size_t> header_end(TcpStreamBuffer& buffer, std::string_view view) {
    if (const std::size_t at = view.find("\r\n\r\n", buffer.crlf_scanned); at != std::string_view::npos) {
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
        const auto value = raw_header_value(view.first(header_length), "Content-Length");
        const std::uint64_t content_length =
            value ? text::parse_u64(*value).value_or(0) : std::uint64_t{0};
        buffer.measured_header_end = header_length;
        buffer.measured_message_length = saturating_add(std::uint64_t{header_length}, content_length);
    }
    return buffer.measured_message_length;
}

}  // namespace

void cut_capture_items(TcpStreamBuffer& buffer, std::span<const std::uint8_t> payload, bool known,
                       std::vector<CaptureItem>& items) {
    buffer.bytes.insert(buffer.bytes.end(), payload.begin(), payload.end());
    while (true) {
        std::span<const std::uint8_t> view = buffer.pending();
        const std::string_view chars = as_chars(view);
        if (buffer.start_scanned_known != known) {
            buffer.start_scanned = 0;
            buffer.start_scanned_known = known;
        }
        const auto start = find_unit_start(chars, buffer.start_scanned, known);
        if (!start) {
            if (view.size() > kUnknownBufferLimit) {
                buffer.bytes.clear();
                buffer.head = 0;
                restart_scans(buffer);
            } else {
                buffer.start_scanned = view.size() >= kLongestToken ? view.size() - (kLongestToken - 1) : 0;
            }
            return;
        }
        if (*start > 0) {
            consume(buffer, *start);
            view = buffer.pending();
        }
        // The unit now starts the buffer.
        buffer.start_scanned = 0;

        if (view[0] == '$' && known) {
            if (view.size() < 4) return;
            const std::size_t length = static_cast<std::size_t>((view[2] << 8) | view[3]);
            if (view.size() < 4 + length) return;
            items.push_back({true, view[1], buffer.head + 4, length});
            consume(buffer, 4 + length);
            continue;
        }

        const auto header_length = header_end(buffer, as_chars(view));
        if (!header_length) return;
        const std::uint64_t total = message_length(buffer, view, *header_length);
        if (view.size() < total) return;
        items.push_back({false, 0, buffer.head, static_cast<std::size_t>(total)});
        consume(buffer, static_cast<std::size_t>(total));
        known = true;
        buffer.start_scanned_known = true;
    }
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
        buffer.bytes.erase(buffer.bytes.begin(), buffer.bytes.begin() + static_cast<std::ptrdiff_t>(buffer.head));
        buffer.head = 0;
    }
}

}  // namespace ondrel::backend
