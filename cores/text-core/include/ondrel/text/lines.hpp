#pragma once

#include <string_view>
#include <vector>

namespace ondrel::text {

// Lines of a text: a line ends after a line feed, which is dropped together
// with one carriage return right before it; a last line without a line feed
// counts too. An empty text has no lines; a text ending in a line feed has no
// empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

// The same cut, but every line keeps its own ending ("\r\n", "\n" or none),
// so that joining the lines gives the text back.
std::vector<std::string_view> split_lines_keep_ends(std::string_view text);

}  // namespace ondrel::text
