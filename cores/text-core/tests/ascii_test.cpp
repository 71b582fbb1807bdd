/*
 * Checks that case folding touches ASCII letters alone and that the decimal parsers take an
 * optional plus sign and digits up to the type's maximum, and nothing else. The inputs sit on the
 * edges: characters next to the letter ranges, needles longer than the text, and values one past
 * each limit.
 */
#include "ondrel/text/ascii.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace ondrel::text {
namespace {

TEST(Ascii, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(to_ascii_lower("WWW-Authenticate: Digest \xC3\x89"),
              "www-authenticate: digest \xC3\x89");
    // The characters @ [ ` { are the direct neighbours of A, Z, a and z, so a range that is off by
    // one shows here.
    EXPECT_EQ(to_ascii_upper("md5-sess @[`{"), "MD5-SESS @[`{");
}

TEST(Ascii, ComparesIgnoringCase) {
    EXPECT_TRUE(equals_ignore_ascii_case("CSeq", "cseq"));
    EXPECT_TRUE(equals_ignore_ascii_case("", ""));
    EXPECT_FALSE(equals_ignore_ascii_case("CSeq", "cseq "));
    EXPECT_FALSE(equals_ignore_ascii_case("@", "`"));  // differ by 0x20 but are not letters
    // The second bytes A9 and 89 differ by 0x20 just as ASCII cases do, yet bytes above 7F must
    // match exactly.
    EXPECT_FALSE(equals_ignore_ascii_case("\xC3\xA9", "\xC3\x89"));
    EXPECT_TRUE(starts_with_ignore_ascii_case("Basic realm=x", "BASIC"));
    EXPECT_FALSE(starts_with_ignore_ascii_case("Bas", "basic"));
    EXPECT_TRUE(ends_with_ignore_ascii_case("MD5-sess", "-SESS"));
    EXPECT_FALSE(ends_with_ignore_ascii_case("ss", "-SESS"));
    EXPECT_TRUE(contains_ignore_ascii_case("stap-a-IDR", "idr"));
    EXPECT_TRUE(contains_ignore_ascii_case("fu-start-CRA_NUT", "cra"));
    EXPECT_TRUE(contains_ignore_ascii_case("sps", "sps"));
    EXPECT_TRUE(contains_ignore_ascii_case("anything", ""));
    EXPECT_FALSE(contains_ignore_ascii_case("ids", "idr"));
    EXPECT_FALSE(contains_ignore_ascii_case("id", "idr"));  // needle longer than the text
    EXPECT_FALSE(contains_ignore_ascii_case("@DR", "`dr"));
}

TEST(Ascii, ParsesUnsignedDecimals) {
    EXPECT_EQ(parse_u8("0"), 0);
    EXPECT_EQ(parse_u8("+96"), 96);
    EXPECT_EQ(parse_u8("255"), 255);
    // Leading zeros do not count towards the range, however many digits they add.
    EXPECT_EQ(parse_u8("00255"), 255);
    EXPECT_EQ(parse_u16("65535"), 65535);
    EXPECT_EQ(parse_u32("4294967295"), std::numeric_limits<unsigned int>::max());
    EXPECT_EQ(parse_u64("18446744073709551615"), std::numeric_limits<unsigned long long>::max());
    // The last entry is the UTF-8 form of an Arabic-Indic digit, which must not pass as a decimal
    // digit.
    for (const char* bad : {"", "+", "256", "-1", "+-1", " 1", "1 ", "1a", "0x10", "\xD9\xA1"}) {
        EXPECT_FALSE(parse_u8(bad)) << bad;
    }
    EXPECT_FALSE(parse_u16("65536"));
    EXPECT_FALSE(parse_u32("4294967296"));
    EXPECT_FALSE(parse_u64("18446744073709551616"));
}

}  // namespace
}  // namespace ondrel::text
