/*
 * Pins down what the reader accepts and how it refuses the rest. Whole documents go through
 * `parse_value`; single integers, doubles and skipped values drive a `Reader` directly, followed
 * by `finish` to prove that the input was used up. Several tests loop over a table and stream the
 * input into the checks, so that a failure names its row. Message texts are compared exactly in
 * many places, so rewording one in the reader breaks these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "ondrel/json/json.hpp"

namespace ondrel::json {
namespace {

// Puts `depth` brackets on either side of `inner`: a depth of 2 with "1" gives [[1]]. Without
// `inner` the innermost list is empty, yet it still counts as a level.
std::string nested_arrays(std::size_t depth, std::string_view inner = "") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(ReaderTest, MalformedInputFailsWithKindAndMessage) {
    struct Case {
        std::string input;
        ErrorKind kind;
        std::string message;
    };
    // Input that merely stops too early is `Eof`, while a wrong character is `Syntax`: "nul"
    // against "nulx", or "1." against "1.e5". A leading minus makes it a number, so "-Infinity" is
    // an invalid number but "Infinity" no value at all. The last row is one level over the default
    // limit of 128.
    const Case cases[] = {
        {"", ErrorKind::Eof, "EOF while parsing a value"},
        {"   ", ErrorKind::Eof, "EOF while parsing a value"},
        {"[1, 2", ErrorKind::Eof, "EOF while parsing a list"},
        {"{\"a\": 1", ErrorKind::Eof, "EOF while parsing an object"},
        {"{\"a\"", ErrorKind::Eof, "EOF while parsing an object"},
        {"\"abc", ErrorKind::Eof, "EOF while parsing a string"},
        {"\"ab\\u12", ErrorKind::Eof, "EOF while parsing a string"},
        {"tru", ErrorKind::Eof, "EOF while parsing a value"},
        {"-", ErrorKind::Eof, "EOF while parsing a number"},
        {"1.", ErrorKind::Eof, "EOF while parsing a number"},
        {"[1,]", ErrorKind::Syntax, "trailing comma"},
        {"{\"a\": 1,}", ErrorKind::Syntax, "trailing comma"},
        {"[1 2]", ErrorKind::Syntax, "expected `,` or `]`"},
        {"{\"a\": 1 \"b\": 2}", ErrorKind::Syntax, "expected `,` or `}`"},
        {"{\"a\" 1}", ErrorKind::Syntax, "expected `:`"},
        {"{a: 1}", ErrorKind::Syntax, "key must be a string"},
        {"{1: 1}", ErrorKind::Syntax, "key must be a string"},
        {"// c\n1", ErrorKind::Syntax, "expected value"},
        {"NaN", ErrorKind::Syntax, "expected value"},
        {"Infinity", ErrorKind::Syntax, "expected value"},
        {"-Infinity", ErrorKind::Syntax, "invalid number"},
        {"nul", ErrorKind::Eof, "EOF while parsing a value"},
        {"nulx", ErrorKind::Syntax, "expected value"},
        {"+1", ErrorKind::Syntax, "expected value"},
        {"01", ErrorKind::Syntax, "invalid number"},
        {".5", ErrorKind::Syntax, "expected value"},
        {"1.e5", ErrorKind::Syntax, "invalid number"},
        {"1e", ErrorKind::Eof, "EOF while parsing a number"},
        {"1e+x", ErrorKind::Syntax, "invalid number"},
        {"'a'", ErrorKind::Syntax, "expected value"},
        {"\"a\\x\"", ErrorKind::Syntax, "invalid escape"},
        {"\"a\\u12g4\"", ErrorKind::Syntax, "invalid escape"},
        {"\"a\tb\"", ErrorKind::Syntax,
         "control character (\\u0000-\\u001F) found while parsing a string"},
        {"\"\\ud800\"", ErrorKind::Syntax, "lone leading surrogate in hex escape"},
        {"\"\\ud800\\u0041\"", ErrorKind::Syntax, "lone leading surrogate in hex escape"},
        {"\"\\udc00\"", ErrorKind::Syntax, "lone trailing surrogate in hex escape"},
        {"\"\xc3\"", ErrorKind::Syntax, "invalid UTF-8 in string"},
        {"\"\xc0\xaf\"", ErrorKind::Syntax, "invalid UTF-8 in string"},          // overlong
        {"\"\xed\xa0\x80\"", ErrorKind::Syntax, "invalid UTF-8 in string"},      // surrogate
        {"\"\xf4\x90\x80\x80\"", ErrorKind::Syntax, "invalid UTF-8 in string"},  // > U+10FFFF
        {"\"\xff\"", ErrorKind::Syntax, "invalid UTF-8 in string"},
        {"1 2", ErrorKind::TrailingCharacters, "trailing characters"},
        {"{} x", ErrorKind::TrailingCharacters, "trailing characters"},
        {"1e400", ErrorKind::OutOfRange, "number out of range"},
        {nested_arrays(129), ErrorKind::DepthLimit, "recursion limit exceeded"},
    };
    for (const auto& c : cases) {
        const auto value = parse_value(c.input);
        // Ends the test on an unexpected success, because the next lines ask for an error that
        // would not exist.
        ASSERT_FALSE(value) << c.input;
        EXPECT_EQ(value.error().kind, c.kind) << c.input;
        EXPECT_EQ(value.error().message, c.message) << c.input;
    }
}

TEST(ReaderTest, ErrorTextCarriesLineAndColumn) {
    const auto value = parse_value("{\n  \"a\": [1,\n    2,]\n}");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().text(), "trailing comma at line 3 column 7");
    EXPECT_EQ(value.error().line, 3u);
    EXPECT_EQ(value.error().column, 7u);
}

TEST(ReaderTest, AcceptsStrictJson) {
    // Edge cases that must pass: the four whitespace characters around tokens, negative zero, an
    // escaped slash, a raw 0x7F, which JSON does not count among the control characters to escape,
    // and nesting exactly at the default limit.
    const std::string inputs[] = {
        " \t\r\n{\"a\" : [ 1 , -0 , 0.5e-3 , 1E+2 , true , false , null , \"\" ] } \n",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\ud83d\\ude00\"",
        "\"\xc3\xa9\xe2\x80\x94\xf0\x9f\x98\x80\x7f\"",
        "-0",
        "[]",
        "{}",
        nested_arrays(128),
    };
    for (const auto& input : inputs) {
        const auto value = parse_value(input);
        // The streamed operands are evaluated just when the check fails, so `error()` is not
        // called on a good result.
        EXPECT_TRUE(value) << input << ": " << value.error().text();
    }
}

TEST(ReaderTest, DecodesEscapes) {
    const auto value =
        parse_value("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\ud83d\\ude00\\u0000x\"");
    ASSERT_TRUE(value);
    // The length is given because the text holds a zero byte, where a plain literal would end. The
    // pair D83D DE00 combines to U+1F600, four bytes in UTF-8, which brings the total to 17.
    EXPECT_EQ(*value->as_string(), std::string("\"\\/\b\f\n\r\tA\xc3\xa9\xf0\x9f\x98\x80\0x", 17));
}

// The rows sit at the edges of the integer types: 255 fits u8, 256 does not. An integer that does
// not fit is an invalid value, whereas a fraction, an exponent form or another JSON type is an
// invalid type, even if the number is whole, as in 12.0.
TEST(ReaderTest, IntegersAreCheckedPerWidth) {
    struct Case {
        std::string input;
        bool ok;
        std::string message;  // for failures
    };
    // The first argument is there for its type alone. The result is returned for the success rows
    // to compare; the failure rows ignore it.
    auto check = [](auto type_tag, const Case& c) {
        using Int = decltype(type_tag);
        Reader reader(c.input);
        Int value{};
        const bool ok = reader.read_integer(value) && reader.finish();
        EXPECT_EQ(ok, c.ok) << c.input;
        // The message is compared only when the failure was expected, since after a success there
        // is no error to look at.
        if (!ok && !c.ok) {
            EXPECT_EQ(reader.error().message, c.message) << c.input;
        }
        return value;
    };
    EXPECT_EQ(check(std::uint8_t{}, {"255", true, ""}), 255);
    check(std::uint8_t{}, {"256", false, "invalid value: integer `256`, expected u8"});
    EXPECT_EQ(check(std::uint16_t{}, {"65535", true, ""}), 65535);
    check(std::uint16_t{}, {"65536", false, "invalid value: integer `65536`, expected u16"});
    EXPECT_EQ(check(std::uint32_t{}, {"4294967295", true, ""}), 4294967295u);
    check(std::uint32_t{},
          {"4294967296", false, "invalid value: integer `4294967296`, expected u32"});
    EXPECT_EQ(check(std::uint64_t{}, {"18446744073709551615", true, ""}), UINT64_MAX);
    check(std::uint64_t{}, {"18446744073709551616", false,
                            "invalid value: integer `18446744073709551616`, expected u64"});
    check(std::uint64_t{}, {"-1", false, "invalid value: integer `-1`, expected u64"});
    // Negative zero counts as zero even for an unsigned type, unlike -1 above.
    EXPECT_EQ(check(std::uint64_t{}, {"-0", true, ""}), 0u);
    check(std::uint64_t{}, {"12.0", false, "invalid type: floating point `12.0`, expected u64"});
    check(std::uint64_t{}, {"1e3", false, "invalid type: floating point `1e3`, expected u64"});
    check(std::uint64_t{}, {"\"12\"", false, "invalid type: string \"12\", expected u64"});
    check(std::uint64_t{}, {"null", false, "invalid type: null, expected u64"});
    check(std::uint64_t{}, {"true", false, "invalid type: boolean `true`, expected u64"});
    check(std::uint64_t{}, {"[1]", false, "invalid type: sequence, expected u64"});
    check(std::uint64_t{}, {"{}", false, "invalid type: map, expected u64"});
    EXPECT_EQ(check(std::int8_t{}, {"-128", true, ""}), -128);
    check(std::int8_t{}, {"-129", false, "invalid value: integer `-129`, expected i8"});
    check(std::int8_t{}, {"128", false, "invalid value: integer `128`, expected i8"});
    EXPECT_EQ(check(std::int64_t{}, {"-9223372036854775808", true, ""}), INT64_MIN);
    EXPECT_EQ(check(std::int64_t{}, {"9223372036854775807", true, ""}), INT64_MAX);
    check(std::int64_t{}, {"9223372036854775808", false,
                           "invalid value: integer `9223372036854775808`, expected i64"});
    check(std::int64_t{}, {"-9223372036854775809", false,
                           "invalid value: integer `-9223372036854775809`, expected i64"});
}

TEST(ReaderTest, F64AcceptsEveryNumber) {
    struct Case {
        std::string input;
        double value;
    };
    // 1e-400 underflows to a zero that keeps the sign, and an integer too large for 64 bits, here
    // 2 to the power 64, is accepted as a double.
    const Case cases[] = {
        {"4000", 4000.0},
        {"-0", -0.0},
        {"0.5", 0.5},
        {"1.5e-5", 1.5e-5},
        {"1E16", 1e16},
        {"-2.5e+3", -2500},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"5e-324", 5e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        Reader reader(c.input);
        // Starts at a value that no row expects, so a read that succeeds without storing a result
        // shows up.
        double value = 1;
        ASSERT_TRUE(reader.read_f64(value) && reader.finish()) << c.input;
        EXPECT_EQ(value, c.value) << c.input;
        // Zero and negative zero compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.input;
    }
    // Overflow is an error rather than infinity, also for a plain integer of 401 digits, and it is
    // reported at the start of the number.
    for (const std::string& too_big :
         {std::string("1.8e308"), std::string("-1e309"), std::string("1").append(400, '0')}) {
        Reader reader(too_big);
        double value = 0;
        EXPECT_FALSE(reader.read_f64(value)) << too_big;
        EXPECT_EQ(reader.error().kind, ErrorKind::OutOfRange) << too_big;
        EXPECT_EQ(reader.error().column, 1u) << too_big;
    }
}

TEST(ReaderTest, SkipsDeepValuesWithoutRecursionOrDepthLimit) {
    // 100000 levels lie far beyond the default limit of 128 and would strain the call stack if
    // skipping recursed.
    const std::string deep = nested_arrays(100000, "{\"k\": [1, \"s\", null, {}]}");
    Reader reader(deep);
    ASSERT_TRUE(reader.skip_value() && reader.finish()) << reader.error().text();
    Reader numbers("[-0, 0, 12, -7, 3.5e2, 1E1, 0.5, 99999999999999999999999]");
    ASSERT_TRUE(numbers.skip_value() && numbers.finish()) << numbers.error().text();

    struct Case {
        std::string input;
        ErrorKind kind;
    };
    // Skipping still checks the grammar. "[-]" and "[1.]" are syntax errors since a bracket
    // follows where a digit is due; "[12" simply ends. The second row hides its trailing comma
    // 50000 levels down.
    const Case bad[] = {
        {std::string(100000, '['), ErrorKind::Eof},
        {std::string(50000, '[') + "1," + std::string(50000, ']'), ErrorKind::Syntax},
        {"[{\"a\" 1}]", ErrorKind::Syntax},
        {"[{\"a\": 1]", ErrorKind::Syntax},
        {"[1}", ErrorKind::Syntax},
        {"{\"a\": [1,]}", ErrorKind::Syntax},
        {"[\"\\q\"]", ErrorKind::Syntax},
        {"[tx]", ErrorKind::Syntax},
        {"[01]", ErrorKind::Syntax},
        {"[-]", ErrorKind::Syntax},
        {"[1e]", ErrorKind::Syntax},
        {"[1.]", ErrorKind::Syntax},
        {"[12", ErrorKind::Eof},
    };
    for (const auto& c : bad) {
        Reader r(c.input);
        EXPECT_FALSE(r.skip_value() && r.finish()) << c.input.substr(0, 20);
        EXPECT_EQ(r.error().kind, c.kind) << c.input.substr(0, 20);
    }
}

TEST(ReaderTest, DepthCountsFromTheTopAndHonoursTheOption) {
    // The limit is inclusive: 128 passes and 129 fails until the option raises it to 200.
    EXPECT_TRUE(parse_value(nested_arrays(128)));
    EXPECT_FALSE(parse_value(nested_arrays(129)));
    EXPECT_TRUE(parse_value(nested_arrays(129), ReadOptions{.max_depth = 200}));
    // 129 objects, one inside the other, around the number 1: objects count toward the limit just
    // like lists.
    const std::string objects = [] {
        std::string s;
        for (int i = 0; i < 129; ++i) {
            s += "{\"a\":";
        }
        s += "1";
        s += std::string(129, '}');
        return s;
    }();
    const auto value = parse_value(objects);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().kind, ErrorKind::DepthLimit);
}

}  // namespace
}  // namespace ondrel::json
