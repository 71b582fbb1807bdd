#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::ecomp {

// Pieces of a catalog text; every view points into the parsed template.
struct TemplateLiteral {
    std::string_view text;
    bool operator==(const TemplateLiteral&) const = default;
};
// One brace written doubled ("{{" or "}}").
struct TemplateChar {
    char ch = '{';
    bool operator==(const TemplateChar&) const = default;
};
struct TemplatePlaceholder {
    std::string_view name;
    std::string_view raw;  // "{name}", written out when no value is given
    bool operator==(const TemplatePlaceholder&) const = default;
};
// Brace text that is no placeholder, copied as it stands.
struct TemplateRaw {
    std::string_view text;
    bool operator==(const TemplateRaw&) const = default;
};
using TemplateSegment =
    std::variant<TemplateLiteral, TemplateChar, TemplatePlaceholder, TemplateRaw>;

// A (name, value) pair for a placeholder.
using TemplateArg = std::pair<std::string_view, std::string_view>;

[[nodiscard]] std::vector<TemplateSegment> parse_catalog_template(std::string_view text);
// Fills each placeholder with the first pair of its name; values go in as
// they are, and a placeholder without a pair keeps its braces.
[[nodiscard]] std::string format_catalog_template(std::string_view text,
                                                  std::span<const TemplateArg> args);

}  // namespace ondrel::ecomp
