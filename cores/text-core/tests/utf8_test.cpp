#include "ondrel/text/utf8.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::text {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Lossy, ReplacesEachMaximalSubpart) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xA5", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xA5"},
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"\x80\x80", R + R},                  // lone continuation bytes, one each
        {"\xC0\xAF", R + R},                  // overlong: C0 never starts a sequence
        {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},          // surrogate U+D800
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xE2\x82", R},                      // truncated at the end: one subpart
        {"\xE2\x82"
         "x",
         R + "x"},
        {"\xF0\x9F\x8E"
         "A",
         R + "A"},
        {"\xF0\x9F\x8E\xF0\x9F\x8E\xA5", R + "\xF0\x9F\x8E\xA5"},
        {"\xC3", R},
        {"\xF5\x80", R + R},
        // The example of the Unicode standard (Table 3-8).
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(decode_utf8_lossy(in), out) << testing::PrintToString(in);
        EXPECT_EQ(is_valid_utf8(in), in == out) << testing::PrintToString(in);
    }
}

TEST(Utf8Lossy, AcceptsByteSpans) {
    const std::vector<std::uint8_t> bytes = {'R', 'T', 'S', 'P', 0xFE};
    EXPECT_EQ(decode_utf8_lossy(bytes), "RTSP" + R);
}

TEST(Utf8CodePoints, DecodesEveryLengthAndReplacesIllFormedParts) {
    EXPECT_EQ(decode_utf8_code_points("A\xC3\x97\xE2\x80\x94\xF0\x9F\x8E\xA5"),
              U"A\u00D7\u2014\U0001F3A5");
    EXPECT_EQ(decode_utf8_code_points(""), U"");
    // Cut-off sequence, lone continuation byte, surrogate form: one U+FFFD per maximal subpart.
    EXPECT_EQ(decode_utf8_code_points("a\xE2\x80"), U"a\uFFFD");
    EXPECT_EQ(decode_utf8_code_points("\x80"
                                      "b"),
              U"\uFFFDb");
    EXPECT_EQ(decode_utf8_code_points("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8Append, EncodesScalarValues) {
    std::string out;
    for (char32_t cp : {U'A', U'\u00D7', U'\u2014', U'\U0001F3A5'}) append_utf8(out, cp);
    EXPECT_EQ(out, "A\xC3\x97\xE2\x80\x94\xF0\x9F\x8E\xA5");
    out.clear();
    append_utf8(out, 0xD800);
    append_utf8(out, 0x110000);
    EXPECT_EQ(out, R + R);
}

TEST(Utf8DecodeChar, ReadsOneCharacterOrOneReplacement) {
    struct Case {
        std::string bytes;
        std::size_t at;
        char32_t value;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", 0, U'A', 1},
        {"\x01", 0, 0x01, 1},
        {"x\xC2\x85", 1, 0x85, 2},
        {"\xE2\x80\x94", 0, 0x2014, 3},
        {"\xF0\x9F\x8E\xA5", 0, 0x1F3A5, 4},
        {"\xFF", 0, 0xFFFD, 1},
        {"\xF0\x9F\x8E", 0, 0xFFFD, 3},  // cut off: the whole maximal subpart
        {"\xED\xA0\x80", 0, 0xFFFD, 1},  // a surrogate
    };
    for (const Case& c : cases) {
        const DecodedChar d = decode_char(c.bytes, c.at);
        EXPECT_EQ(d.value, c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace ondrel::text

namespace ondrel::text {
namespace {

TEST(Utf8Excerpt, CutsBeforeAWholeCharacterAndMarksTheCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abcd", "abcd"},                 // exactly the limit: kept whole
        {"abcde", "abcd\u2026"},          // one byte over
        {"abc\u00e9", "abc\u2026"},       // the accented letter would straddle the limit
        {"a\u00e9xy", "a\u00e9x\u2026"},  // it fits whole
        {"\U0001F600\U0001F600", "\U0001F600\u2026"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(excerpt(input, 4), expected) << input;
    EXPECT_EQ(excerpt(std::string(1'000'000, 'x')).size(), 64U + 3U);
}

}  // namespace
}  // namespace ondrel::text
