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
    ASSERT_TRUE(value) << value.error().text();
    const Value* manifest = value->find("manifest");
    ASSERT_NE(manifest, nullptr);
    ASSERT_NE(manifest->find("product"), nullptr);
    EXPECT_EQ(*manifest->find("product")->as_string(), "ondrel");  // last occurrence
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

}  // namespace
}  // namespace ondrel::json
