/*
 * Checks the text that the writing side produces, from single pieces up to whole documents:
 * format_f64 for doubles, append_quoted for strings, then Writer, which adds commas, line breaks
 * and indentation around them. Expected texts are compared exactly, and some output is also read
 * back through from_chars or parse_value.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "ondrel/json/value.hpp"
#include "ondrel/json/writer.hpp"

namespace ondrel::json {
namespace {

TEST(WriterTest, F64Forms) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain notation runs from 1e-5 up to, but not including, 1e16; 9.5e-6 and 1e16 fall just
    // outside and get an exponent. A whole number in plain form gains ".0", which keeps it a float
    // when parsed. NaN and the infinities have no JSON form and become null.
    const Case cases[] = {
        {4000, "4000.0"},
        {0.5, "0.5"},
        {1.5e-5, "0.000015"},
        {1e-5, "0.00001"},
        {1e-6, "1e-6"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e+308, "1.7976931348623157e+308"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
        {123456.789, "123456.789"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-1.25e20, "-1.25e+20"},
        {9.999e15, "9999000000000000.0"},
        {1.2345678901234568e17, "1.2345678901234568e+17"},
        {9.5e-6, "9.5e-6"},
        {2.5e-5, "0.000025"},
        {1e100, "1e+100"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_f64(c.value), c.text) << c.text;
    }
}

TEST(WriterTest, F64TextReadsBackExactlyForArbitraryBitPatterns) {
    // The fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value = 0;
        // Random bits, unlike evenly spread values, reach the whole exponent range.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = format_f64(value);
        double back = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc{}) << text;
        // from_chars stops at the first character it can't use, so this shows that the whole text
        // was one number.
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        // Comparing bytes tells -0.0 from 0.0, which == would not.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
        // Plain notation always has a point; exponent notation always a signed exponent.
        const auto e = text.find('e');
        if (e == std::string::npos) {
            ASSERT_NE(text.find('.'), std::string::npos) << text;
        } else {
            ASSERT_TRUE(text[e + 1] == '+' || text[e + 1] == '-') << text;
            // Exponents are not zero-padded: 1e-6, not 1e-06.
            ASSERT_NE(text[e + 2], '0') << text;
        }
    }
}

TEST(WriterTest, EscapesOnlyTheListedCharacters) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\tb\nc\x1f\"d\\e/f\xc3\xa9", "\"a\\tb\\nc\\u001f\\\"d\\\\e/f\xc3\xa9\""},
        {"\b\f\r", R"("\b\f\r")"},
        {std::string("\x00\x01\x7f", 3), "\"\\u0000\\u0001\x7f\""},
        {"\xe2\x80\x94 \xc2\xb7 \xf0\x9f\x98\x80", "\"\xe2\x80\x94 \xc2\xb7 \xf0\x9f\x98\x80\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_quoted(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(WriterTest, IllFormedUtf8BecomesReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    const std::string ascii20(20, 'a');
    // The first literal is split because a hex escape takes all hex digits that follow, so \xE9cd
    // would be one escape. The last row shows that copying resumes after a bad byte between longer
    // runs.
    const std::pair<std::string, std::string> cases[] = {
        {"ab\xE9"
         "cd",
         "ab" + R + "cd"},
        {"\xC3", R},                       // cut off at the end
        {"\xED\xA0\x80", R + R + R},       // a surrogate: three maximal subparts
        {"\xF0\x9F\x98!", R + "!"},        // a cut four-byte sequence is one
        {"\"\xFF\n", "\\\"" + R + "\\n"},  // next to escapes
        {ascii20 + "\xE9" + ascii20 + "\xC3\xA9", ascii20 + R + ascii20 + "\xC3\xA9"},
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        append_quoted(out, in);
        EXPECT_EQ(out, "\"" + expected + "\"") << in;
        // parse_value refuses ill-formed UTF-8, so success here shows that the output is well
        // formed.
        EXPECT_TRUE(parse_value(out).has_value()) << in;
    }
    Writer w;
    w.begin_object();
    // Keys are repaired like values, so the lookup below needs the replaced key.
    w.key("k\xE9y");
    w.value_string("control:\xE9");
    w.end_object();
    const auto back = parse_value(w.text());
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(*back->find("k" + R + "y")->as_string(), "control:" + R);
}

TEST(WriterTest, PrettyLayout) {
    // In an object each value follows its key, and each begin has a matching end; the caller
    // supplies no commas or spacing. An empty container closes on the line where it opened.
    Writer w;
    w.begin_object();
    w.key("a\"b");
    w.value_u64(18446744073709551615ULL);
    w.key("empty_object");
    w.begin_object();
    w.end_object();
    w.key("empty_array");
    w.begin_array();
    w.end_array();
    w.key("list");
    w.begin_array();
    w.value_i64(-3);
    w.begin_object();
    w.key("x");
    w.value_null();
    w.end_object();
    w.begin_array();
    w.value_bool(true);
    w.value_bool(false);
    w.end_array();
    w.end_array();
    w.key("f");
    w.value_f64(4000);
    w.end_object();
    // Depth is back at 0 once the outermost object has ended.
    EXPECT_EQ(w.depth(), 0u);
    EXPECT_EQ(w.text(),
              "{\n"
              "  \"a\\\"b\": 18446744073709551615,\n"
              "  \"empty_object\": {},\n"
              "  \"empty_array\": [],\n"
              "  \"list\": [\n"
              "    -3,\n"
              "    {\n"
              "      \"x\": null\n"
              "    },\n"
              "    [\n"
              "      true,\n"
              "      false\n"
              "    ]\n"
              "  ],\n"
              "  \"f\": 4000.0\n"
              "}");
}

TEST(WriterTest, TopLevelScalarsAndEmptyContainers) {
    // A lone value needs no container around it and gets no trailing newline.
    Writer a;
    a.value_string("x");
    EXPECT_EQ(a.text(), "\"x\"");
    Writer b;
    b.begin_array();
    b.end_array();
    EXPECT_EQ(b.text(), "[]");
    Writer c;
    c.value_f64(std::nan(""));
    EXPECT_EQ(c.take(), "null");
}

}  // namespace
}  // namespace ondrel::json
