/*
 * Tests the brace rules of catalog templates from two sides. One table of cases runs
 * format_catalog_template and compares the finished string, the other runs parse_catalog_template
 * and compares the segments. Braces that form no valid placeholder come out as they went in, so a
 * malformed template still gives text, not an error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/catalog_template.hpp"

namespace ondrel::ecomp {
namespace {

TEST(CatalogTemplate, Formats) {
    struct Case {
        std::string_view text;
        std::vector<TemplateArg> args;
        std::string want;
    };
    // When a name is given twice the first argument wins. A value is inserted without being
    // expanded again: {a} with a = "{b}" stays "{b}" although b has a value too. Names match by
    // case and may start with an underscore, but not with a digit.
    const std::vector<Case> cases = {
        {"{count} results", {{"count", "3"}}, "3 results"},
        {"{{count}}", {{"count", "3"}}, "{count}"},
        {"{missing} left", {{"other", "x"}}, "{missing} left"},
        {"empty {} stays", {}, "empty {} stays"},
        {"{1a} stays", {{"1a", "x"}}, "{1a} stays"},
        {"{a b} stays", {{"a b", "x"}}, "{a b} stays"},
        {"{a{b}", {{"a", "A"}, {"b", "B"}}, "{aB"},
        {"lone } brace", {}, "lone } brace"},
        {"}}{{", {}, "}{"},
        {"{", {}, "{"},
        {"}", {}, "}"},
        {"open {tail", {{"tail", "x"}}, "open {tail"},
        {"{n}{n}", {{"n", "first"}, {"n", "second"}}, "firstfirst"},
        {"{_x9}", {{"_x9", "ok"}}, "ok"},
        {"{Count}", {{"count", "3"}}, "{Count}"},
        {"{a}", {{"a", "{b}"}, {"b", "no"}}, "{b}"},
        {"Select\u2026 {n}\u00d7", {{"n", "2"}}, "Select\u2026 2\u00d7"},
        {"", {{"a", "b"}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_catalog_template(c.text, c.args), c.want) << c.text;
    }
}

TEST(CatalogTemplate, ParsesIntoSegments) {
    struct Case {
        std::string_view text;
        std::vector<TemplateSegment> want;
    };
    // A new { turns an unclosed one before it into raw text, so "{a{b}" splits into raw "{a" and
    // placeholder b. The placeholder keeps its source "{b}", the form a missing argument leaves in
    // the output.
    const std::vector<Case> cases = {
        {"{a{b}", {TemplateRaw{"{a"}, TemplatePlaceholder{"b", "{b}"}}},
        {"x}}y}",
         {TemplateLiteral{"x"}, TemplateChar{'}'}, TemplateLiteral{"y"}, TemplateRaw{"}"}}},
        {"{{n}}", {TemplateChar{'{'}, TemplateLiteral{"n"}, TemplateChar{'}'}}},
        {"{1a} {ok}",
         {TemplateRaw{"{1a}"}, TemplateLiteral{" "}, TemplatePlaceholder{"ok", "{ok}"}}},
        {"{a}{", {TemplatePlaceholder{"a", "{a}"}, TemplateRaw{"{"}}},
        {"{x{{y}}",
         {TemplateRaw{"{x"}, TemplateChar{'{'}, TemplateLiteral{"y"}, TemplateChar{'}'}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_catalog_template(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace ondrel::ecomp
