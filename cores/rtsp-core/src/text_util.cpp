/*
 * Gives RTSP parsers character and line views over bytes; the results point into the caller's
 * memory, which must outlive them.
 */
#include "text_util.hpp"

namespace ondrel::rtsp::detail {

std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // "a\r\n\nb" gives "a", "" and "b"; empty text gives no lines.
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

}  // namespace ondrel::rtsp::detail
