/*
 * Cuts text at line feeds into views of the caller's text, which must outlive them. split_lines
 * reuses the cut of split_lines_keep_ends and then shortens each view.
 */
#include "ondrel/text/lines.hpp"

namespace ondrel::text {

std::vector<std::string_view> split_lines_keep_ends(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines = split_lines_keep_ends(text);
    for (auto& line : lines) {
        // A carriage return goes only along with a line feed, so a last line "a\r" keeps it.
        if (line.ends_with('\n')) {
            line.remove_suffix(1);
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
    }
    return lines;
}

}  // namespace ondrel::text
