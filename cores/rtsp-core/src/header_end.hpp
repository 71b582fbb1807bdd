#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ondrel::rtsp::detail {

struct HeaderEnd {
    std::size_t position = 0;   // where the terminator starts
    std::size_t separator = 0;  // 4 for CR LF CR LF, 2 for LF LF
};

// The terminator of a header block: whichever of CR LF CR LF and LF LF ends
// first. Taking the earliest end keeps the answer the same however much of
// the stream has arrived, so a LF-only message followed by a CR LF one in the
// same read is not merged into one.
[[nodiscard]] inline std::optional<HeaderEnd> find_header_end(std::string_view text) {
    const std::size_t crlf = text.find("\r\n\r\n");
    const std::size_t lf = text.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::nullopt;
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf + 4 <= lf + 2))
        return HeaderEnd{crlf, 4};
    return HeaderEnd{lf, 2};
}

}  // namespace ondrel::rtsp::detail
