/*
 * Checks that JSON text becomes a Value tree that can be searched, read by type and written back,
 * and that pick_members pulls chosen members from a text. The pick_members failure test uses
 * parse_value as its reference: a broken document has to give the same error from both. Where a
 * key is repeated, lookups and picks alike take its last occurrence.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ondrel/json/json.hpp"

namespace ondrel::json {
namespace {

TEST(ValueTest, LooksUpMembersByExactKey) {
    const auto value = parse_value(R"({
        "manifest": {"product": "first", "sessionId": 7, "product": "ondrel"},
        "Manifest": null,
        "list": [1, "two", false]
    })");
    // ASSERT ends the test on a failed parse, since the lines below dereference the result.
    ASSERT_TRUE(value) << value.error().text();
    const Value* manifest = value->find("manifest");
    ASSERT_NE(manifest, nullptr);
    ASSERT_NE(manifest->find("product"), nullptr);
    EXPECT_EQ(*manifest->find("product")->as_string(), "ondrel");  // last occurrence
    // Asking for the wrong type gives a null pointer, so the next line checks the type to show
    // that the member is there.
    EXPECT_EQ(manifest->find("sessionId")->as_string(), nullptr);
    EXPECT_EQ(manifest->find("sessionId")->type(), ValueType::Number);
    EXPECT_EQ(manifest->find("PRODUCT"), nullptr);
    EXPECT_TRUE(value->find("Manifest")->is_null());
    EXPECT_EQ(value->find("missing"), nullptr);
    const auto* list = value->find("list")->as_array();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[2].as_bool(), false);
    EXPECT_EQ((*list)[0].find("x"), nullptr);      // not an object
    EXPECT_EQ(manifest->as_object()->size(), 3u);  // duplicates are kept in order
}

TEST(ValueTest, NumbersKeepIntegerAndFloatApart) {
    struct Case {
        std::string text;
        bool integer;
        std::optional<std::uint64_t> u64;
        std::optional<std::int64_t> i64;
        double f64;
    };
    // The integer flag follows the spelling, not the value: 12.0 and 1e3 are whole but count as
    // floats. An integer outside a 64-bit range still parses, and that getter gives nullopt. So
    // 2^64-1 fits only u64, -2^63 only i64, and the 30-digit number neither, which leaves its text
    // and a rounded double.
    const Case cases[] = {
        {"0", true, 0, 0, 0.0},
        {"-0", true, 0, 0, -0.0},
        {"18446744073709551615", true, UINT64_MAX, std::nullopt, 18446744073709551615.0},
        {"-9223372036854775808", true, std::nullopt, INT64_MIN, -9223372036854775808.0},
        {"123456789012345678901234567890", true, std::nullopt, std::nullopt, 1.2345678901234568e29},
        {"12.0", false, std::nullopt, std::nullopt, 12.0},
        {"1e3", false, std::nullopt, std::nullopt, 1000.0},
        {"-1.5E-7", false, std::nullopt, std::nullopt, -1.5e-7},
    };
    for (const auto& c : cases) {
        const auto value = parse_value(c.text);
        ASSERT_TRUE(value) << c.text;
        const Number* number = value->as_number();
        ASSERT_NE(number, nullptr) << c.text;
        EXPECT_EQ(number->text, c.text);
        EXPECT_EQ(number->integer, c.integer) << c.text;
        EXPECT_EQ(number->as_u64(), c.u64) << c.text;
        EXPECT_EQ(number->as_i64(), c.i64) << c.text;
        EXPECT_EQ(number->as_f64(), c.f64) << c.text;
    }
}

TEST(ValueTest, WritesInThePrettyFormAndReadsBackEqual) {
    const std::string input =
        R"({"b":[1,2.50,1E16,-0.0,{},[]],"a":{"s":"t\u00e9\n","n":null,"t":true},"a":1})";
    const auto value = parse_value(input);
    ASSERT_TRUE(value);
    Writer writer;
    write_value(writer, *value);
    EXPECT_EQ(writer.text(),
              "{\n"
              "  \"b\": [\n"
              "    1,\n"
              "    2.5,\n"
              "    1e+16,\n"
              "    -0.0,\n"
              "    {},\n"
              "    []\n"
              "  ],\n"
              "  \"a\": {\n"
              "    \"s\": \"t\xc3\xa9\\n\",\n"
              "    \"n\": null,\n"
              "    \"t\": true\n"
              "  },\n"
              "  \"a\": 1\n"
              "}");
    const auto again = parse_value(writer.text());
    ASSERT_TRUE(again);
    // Writing the reparsed tree must give the same text again, so the pretty form is stable after
    // one pass.
    Writer second;
    write_value(second, *again);
    EXPECT_EQ(second.text(), writer.text());
}

TEST(ValueTest, ValueMembersOfRecordsReadAnything) {
    const auto list = from_json<std::vector<Value>>(R"([1, "x", [null], {"k": {}}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[3].find("k")->type(), ValueType::Object);
    EXPECT_EQ(to_json(*list), "[\n  1,\n  \"x\",\n  [\n    null\n  ],\n  {\n    \"k\": {}\n  }\n]");
}

TEST(PickMembersTest, KeepsTheValuesAtThePathsWithLastOccurrenceWinning) {
    constexpr std::string_view kProduct[] = {"manifest", "product"};
    constexpr std::string_view kId[] = {"manifest", "sessionId"};
    constexpr std::string_view kManifest[] = {"manifest"};
    // Results come back in the order of these paths: slot 0 product, 1 sessionId, 2 manifest. The
    // last path is a prefix of the other two, so one member can fill several slots.
    const MemberPath paths[] = {kProduct, kId, kManifest};
    struct Case {
        std::string input;
        std::optional<Value> product;
        std::optional<Value> id;
        std::optional<ValueType> manifest;
    };
    const Value ondrel(std::string("ondrel"));
    // Paths start at the root object, so a manifest inside x or inside a top-level array is not
    // picked. Value() stands for a member that is present and null, nullopt for one that is
    // absent. A picked container comes back without its contents: product {"deep": [1]} is
    // expected as an empty object.
    const Case cases[] = {
        {R"({"x": [1, {"manifest": 2}], "manifest": {"product": "ondrel", "sessionId": 7}})",
         ondrel, Value(Number{"7", true}), ValueType::Object},
        // A later member of the same key replaces all an earlier one held.
        {R"({"manifest": {"product": "ondrel"}, "manifest": 5})", std::nullopt, std::nullopt,
         ValueType::Number},
        {R"({"manifest": [1], "manifest": {"sessionId": "a", "sessionId": null}})", std::nullopt,
         Value(), ValueType::Object},
        {R"({"manifest": {"product": {"deep": [1]}}})", Value(Value::Object{}), std::nullopt,
         ValueType::Object},
        {R"([{"manifest": {"product": "ondrel"}}])", std::nullopt, std::nullopt, std::nullopt},
        {R"("manifest")", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto picked = pick_members(c.input, paths);
        ASSERT_TRUE(picked) << c.input << picked.error().text();
        EXPECT_EQ((*picked)[0], c.product) << c.input;
        EXPECT_EQ((*picked)[1], c.id) << c.input;
        EXPECT_EQ((*picked)[2] ? std::optional((*picked)[2]->type()) : std::nullopt, c.manifest)
            << c.input;
    }
}

TEST(PickMembersTest, ChecksTheWholeDocumentLikeParseValue) {
    constexpr std::string_view kProduct[] = {"manifest", "product"};
    const MemberPath paths[] = {kProduct};
    // The nesting sits in a member that no path asks for, so skipped parts must obey the depth
    // limit too.
    const std::string deep = "{\"a\": " + std::string(200, '[') + std::string(200, ']') + "}";
    // Two objects plus 127 arrays make 129 levels, one too many; just_deep_enough has 126 arrays,
    // so 128 levels, and passes.
    const std::string deep_inside =
        "{\"manifest\": {\"b\": " + std::string(127, '[') + std::string(127, ']') + "}}";
    // Some errors come after the wanted member, such as the missing last brace or the trailing x,
    // so finding product must not end the check early.
    const std::string bad[] = {"",
                               "{\"manifest\": {\"product\": \"ondrel\"}",
                               "{\"manifest\": {\"product\": \"ondrel\"}} x",
                               "{\"a\": [1,]}",
                               "[\"\xE9\"]",
                               deep,
                               deep_inside};
    for (const std::string& text : bad) {
        const auto picked = pick_members(text, paths);
        const auto parsed = parse_value(text);
        ASSERT_FALSE(picked) << text.substr(0, 40);
        ASSERT_FALSE(parsed) << text.substr(0, 40);
        EXPECT_EQ(picked.error().text(), parsed.error().text()) << text.substr(0, 40);
        EXPECT_EQ(picked.error().kind, parsed.error().kind) << text.substr(0, 40);
    }
    const std::string just_deep_enough =
        "{\"manifest\": {\"b\": " + std::string(126, '[') + std::string(126, ']') + "}}";
    EXPECT_TRUE(pick_members(just_deep_enough, paths));
    EXPECT_TRUE(parse_value(just_deep_enough));
}

}  // namespace
}  // namespace ondrel::json
