/*
 * Checks that both line splitters cut at the same places, one dropping the line ending and the
 * other keeping it.
 */
#include "ondrel/text/lines.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::text {
namespace {

using V = std::vector<std::string_view>;

TEST(Lines, CutAfterLineFeeds) {
    // A final line feed opens no further line: empty text gives no lines, and a lone line feed
    // gives one, which is empty without its ending.
    const std::vector<std::tuple<std::string, V, V>> cases = {
        {"", V{}, V{}},
        {"\n", V{""}, V{"\n"}},
        {"a", V{"a"}, V{"a"}},
        {"RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", V{"RTSP/1.0 200 OK", "CSeq: 1", ""},
         V{"RTSP/1.0 200 OK\r\n", "CSeq: 1\r\n", "\r\n"}},
        {"a\nb\r\nc", V{"a", "b", "c"}, V{"a\n", "b\r\n", "c"}},
        {"a\r\r\nb\r", V{"a\r", "b\r"}, V{"a\r\r\n", "b\r"}},  // only one CR, and only before LF
        {"a\rb", V{"a\rb"}, V{"a\rb"}},
    };
    for (const auto& [text, lines, with_ends] : cases) {
        EXPECT_EQ(split_lines(text), lines) << testing::PrintToString(text);
        EXPECT_EQ(split_lines_keep_ends(text), with_ends) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace ondrel::text
