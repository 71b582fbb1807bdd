/*
 * Pins down the exact text that PDF objects and content streams are written as. Objects are
 * serialized into a string and compared with the expected syntax, including number formatting,
 * name and string escapes and dictionary order. Other cases hold values that the syntax cannot
 * express and expect an error instead of output.
 */
#include "ondrel/pdf/object.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ondrel/pdf/content.hpp"

namespace ondrel::pdf {
namespace {

// Serializes one object. A failure is recorded without ending the test, and the text written so
// far is returned for comparison.
std::string written(const Object& object) {
    std::string out;
    const auto r = write_object(out, object);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    return out;
}

TEST(PdfObject, WritesEachKind) {
    Dictionary page;
    page.set("Type", name("Page"));
    page.set("Parent", Reference{3});
    page.set("MediaBox", Array{0, 0, Real{595}, Real{842}});
    // Numbers have no exponent, no needless fraction and no negative zero. Values made from a
    // float use its short decimal form: 0.93f is written as 0.93, although as a double it is about
    // 0.930000007. In names, bytes that are not regular characters become # and two hex digits, so
    // a space is #20 and # itself is #23.
    const struct {
        Object object;
        std::string text;
    } cases[] = {
        {Null{}, "null"},
        {true, "true"},
        {std::int64_t{-42}, "-42"},
        {Real{968.75}, "968.75"},
        {Real{-241.2109375}, "-241.2109375"},
        {Real{1e21}, "1000000000000000000000"},  // never an exponent
        {Real{0.5e-6}, "0.0000005"},
        {Real{-0.0}, "0"},
        {Real::of(0.93f), "0.93"},
        {Real::of(8.5f * 0.02f), "0.17"},
        {name("FontDescriptor"), "/FontDescriptor"},
        {name("Report Encoding#1"), "/Report#20Encoding#231"},
        {name("A/B(c)\xC3\xA9"), "/A#2FB#28c#29#C3#A9"},
        {name(""), "/"},
        {literal("pdf-core"), "(pdf-core)"},
        {hex(std::string("\x00\x02\xFE", 3)), "<0002FE>"},
        {Reference{12}, "12 0 R"},
        {Array{}, "[]"},
        {Array{1, Array{Real{0.5}}, name("X")}, "[1 [0.5] /X]"},
        {Dictionary{}, "<<>>"},
        {page, "<</Type /Page /Parent 3 0 R /MediaBox [0 0 595 842] >>"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.object), c.text);
}

TEST(PdfObject, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Dictionary d;
    d.set("Zeta", 1);
    d.set("Alpha", 2);
    d.set("Mid", 3);
    // Setting a key again keeps its place: Alpha stays second, between Zeta and Mid.
    d.set("Alpha", name("Replaced"));
    EXPECT_EQ(written(d), "<</Zeta 1 /Alpha /Replaced /Mid 3 >>");
    ASSERT_NE(d.find("Mid"), nullptr);
    EXPECT_EQ(*d.find("Mid"), Object{3});
    // Keys are case-sensitive.
    EXPECT_EQ(d.find("mid"), nullptr);
}

TEST(PdfObject, EscapesLiteralStrings) {
    // Parentheses are escaped even when balanced. Control bytes without a short escape use three
    // octal digits; with fewer, a following digit would be read as part of the code. That is why
    // NUL and then 1 gives \0001.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"a(b)c", "a\\(b\\)c"},
        {"back\\slash", "back\\\\slash"},
        {"unbalanced ((", "unbalanced \\(\\("},
        {"\n\r\t\b\f", "\\n\\r\\t\\b\\f"},
        {std::string("\x00"
                     "1\x1F\x7F",
                     4),
         "\\0001\\037\\177"},      // digit after NUL stays apart
        {"\xC3\xA9", "\xC3\xA9"},  // other bytes pass raw
    };
    for (const auto& c : cases) EXPECT_EQ(escape_literal(c.in), c.out) << c.in;
}

TEST(PdfObject, RefusesWhatThePdfSyntaxCannotHold) {
    std::string out;
    // The explicit length keeps the NUL inside the name; a plain literal would end at it.
    EXPECT_FALSE(write_object(out, name(std::string("a\0b", 3))));
    EXPECT_FALSE(write_object(out, Real{std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_FALSE(write_object(out, Real{std::numeric_limits<double>::infinity()}));
    EXPECT_FALSE(write_object(out, Array{Stream{}}));  // streams only as indirect objects
}

TEST(PdfObject, TextStringsAreAsciiLiteralsOrUtf16WithByteOrderMark) {
    EXPECT_EQ(text_string("pdf-core report builder"), literal("pdf-core report builder"));
    EXPECT_EQ(text_string(""), literal(""));
    // Em dash, then U+1F600 as a surrogate pair.
    const String s = text_string("A\xE2\x80\x94\xF0\x9F\x98\x80");
    EXPECT_EQ(s.form, String::Form::hex);
    // After the mark FEFF come 0041 for A and 2014 for the dash. U+1F600 less 0x10000 is F600,
    // whose upper and lower ten bits give D83D and DE00.
    EXPECT_EQ(written(s), "<FEFF00412014D83DDE00>");
}

TEST(PdfContent, EncodesOperandsThenOperatorPerLine) {
    const std::vector<Operation> ops = {
        {"q", {}},
        {"rg", {0, 0, 0}},
        {"w", {Real::of(0.4f)}},
        {"Tf", {name("Latin"), Real{13.5}}},
        {"Tj", {hex(std::string("\x00\x02", 2))}},
        {"re", {48, Real{739.5}, 499, Real{20.5}}},
        {"Q", {}},
    };
    const auto bytes = encode_content(ops);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
              "q\n0 0 0 rg\n0.4 w\n/Latin 13.5 Tf\n<0002> Tj\n48 739.5 499 20.5 re\nQ\n");
    // No operations give an empty stream, not an error.
    EXPECT_TRUE(encode_content({}).value().empty());
}

TEST(PdfContent, RefusesBadOperatorsAndIndirectOperands) {
    // The first three have an operator that is empty or holds a space or parentheses. The others
    // have operands that are not allowed in a content stream: a reference, a stream nested in an
    // array, and a name with a NUL byte.
    for (const Operation& bad :
         {Operation{"", {}}, Operation{"T j", {}}, Operation{"(x)", {}},
          Operation{"Do", {Reference{1}}}, Operation{"BI", {Array{Stream{}}}},
          Operation{"Tf", {name(std::string(1, '\0'))}}}) {
        const std::vector<Operation> ops = {bad};
        EXPECT_FALSE(encode_content(ops)) << bad.op;
    }
}

}  // namespace
}  // namespace ondrel::pdf
