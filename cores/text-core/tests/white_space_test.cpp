/*
 * Checks the white-space property against a full list of code points, then trimming and splitting
 * on UTF-8 text built from that list or written as raw bytes. Broken and cut-off sequences are
 * included because the functions work on bytes and must leave those as they are.
 */
#include "ondrel/text/white_space.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/text/utf8.hpp"

namespace ondrel::text {
namespace {

const std::vector<char32_t> kWhiteSpace = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                           0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                           0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                           0x2029, 0x202F, 0x205F, 0x3000};

std::string utf8(char32_t cp) {
    std::string s;
    append_utf8(s, cp);
    return s;
}

TEST(WhiteSpace, PropertyMatchesTheUnicodeList) {
    int count = 0;
    // The count finds extra matches and the loop below finds missing ones, so together they prove
    // that both sets are equal up to U+10FFF.
    for (char32_t cp = 0; cp < 0x11000; ++cp) count += is_white_space(cp) ? 1 : 0;
    EXPECT_EQ(count, static_cast<int>(kWhiteSpace.size()));
    for (char32_t cp : kWhiteSpace) EXPECT_TRUE(is_white_space(cp)) << static_cast<unsigned>(cp);
    // Look-alikes that are not White_Space.
    for (char32_t cp : {0x00u, 0x1Cu, 0x180Eu, 0x200Bu, 0xFEFFu})
        EXPECT_FALSE(is_white_space(cp)) << static_cast<unsigned>(cp);
}

TEST(WhiteSpace, TrimsEveryWhiteSpaceCharacterAtBothEnds) {
    for (char32_t cp : kWhiteSpace) {
        const std::string ws = utf8(cp);
        // Two characters in front make a single removal fail, and the one in the middle must
        // survive.
        const std::string text = ws + ws + "a" + ws + "b" + ws;
        EXPECT_EQ(trim(text), "a" + ws + "b") << static_cast<unsigned>(cp);
        EXPECT_EQ(trim_start(text), "a" + ws + "b" + ws) << static_cast<unsigned>(cp);
        EXPECT_EQ(trim_end(text), ws + ws + "a" + ws + "b") << static_cast<unsigned>(cp);
    }
}

TEST(WhiteSpace, TrimKeepsOtherBytes) {
    // In the last case the whole U+3000 goes, but the two bytes left of a second one are no
    // character and stay.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {"\xE2\x80\x8B x \xE2\x80\x8B", "\xE2\x80\x8B x \xE2\x80\x8B"},  // zero-width space stays
        {"\xC2\xA0\xC3\xA9", "\xC3\xA9"},
        {"x\xA0", "x\xA0"},  // a stray continuation byte is not U+00A0
        {"\x85x", "\x85x"},
        {"\xE2\x80x", "\xE2\x80x"},
        {"\xE3\x80\x80\xE3\x80", "\xE3\x80"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(trim(in), out) << testing::PrintToString(in);
}

TEST(WhiteSpace, SplitsOnRunsWithoutEmptyPieces) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_white_space(""), V{});
    EXPECT_EQ(split_white_space(" \t "), V{});
    EXPECT_EQ(split_white_space("DESCRIBE rtsp://h/ RTSP/1.0\r\n"),
              (V{"DESCRIBE", "rtsp://h/", "RTSP/1.0"}));
    // U+00A0, U+3000 and a plain space follow each other here and must act as one separator, even
    // though their byte lengths are 2, 3 and 1.
    EXPECT_EQ(split_white_space("  a\xC2\xA0\xE3\x80\x80 b\xE2\x80\xA8"
                                "c  "),
              (V{"a", "b", "c"}));
    EXPECT_EQ(split_white_space("caf\xC3\xA9"), V{"caf\xC3\xA9"});
}

}  // namespace
}  // namespace ondrel::text
