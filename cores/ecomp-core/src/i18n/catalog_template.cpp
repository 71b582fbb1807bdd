/*
 * Fills named placeholders in catalog text. The parser cuts the text into literals, escaped
 * braces, placeholders and raw pieces, and the formatter joins them again in order, swapping
 * placeholders for arguments. Malformed input is not an error: it comes through as raw text,
 * unchanged.
 */
#include "ondrel/ecomp/catalog_template.hpp"

#include <algorithm>

namespace ondrel::ecomp {

namespace {

bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Accepts ASCII letters, digits and underscores with no leading digit: "count_2" passes, while
// "2nd" and the empty name do not.
bool is_placeholder_name(std::string_view s) {
    if (s.empty() || !is_name_start(s.front())) return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [](char c) { return is_name_start(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

std::vector<TemplateSegment> parse_catalog_template(std::string_view text) {
    std::vector<TemplateSegment> out;
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Each branch moves i forward by at least one character, which is what ends the loop.
    while (i < n) {
        const char c = text[i];
        if (c != '{' && c != '}') {
            const std::size_t end = std::min(text.find_first_of("{}", i), n);
            out.emplace_back(TemplateLiteral{text.substr(i, end - i)});
            i = end;
        } else if (i + 1 < n && text[i + 1] == c) {
            // A doubled brace stands for one: "{{name}}" comes out as "{name}" and is not treated
            // as a placeholder.
            out.emplace_back(TemplateChar{c});
            i += 2;
        } else if (c == '}') {
            out.emplace_back(TemplateRaw{text.substr(i, 1)});
            i += 1;
        } else {
            const std::size_t next = text.find_first_of("{}", i + 1);
            if (next == std::string_view::npos) {
                // No brace follows, so nothing can close this one and the rest of the text is kept
                // as it is.
                out.emplace_back(TemplateRaw{text.substr(i)});
                i = n;
            } else if (text[next] == '}') {
                const std::string_view whole = text.substr(i, next + 1 - i);
                const std::string_view name = text.substr(i + 1, next - i - 1);
                if (is_placeholder_name(name)) {
                    out.emplace_back(TemplatePlaceholder{name, whole});
                } else {
                    out.emplace_back(TemplateRaw{whole});
                }
                i = next + 1;
            } else {
                // A second "{" before any "}": the first brace opened nothing.
                out.emplace_back(TemplateRaw{text.substr(i, next - i)});
                // The second brace is left unread so that it can open something itself: "{a{b}"
                // gives raw "{a" and then placeholder b.
                i = next;
            }
        }
    }
    return out;
}

std::string format_catalog_template(std::string_view text, std::span<const TemplateArg> args) {
    std::string out;
    out.reserve(text.size());
    for (const TemplateSegment& segment : parse_catalog_template(text)) {
        if (const auto* lit = std::get_if<TemplateLiteral>(&segment)) {
            out += lit->text;
        } else if (const auto* ch = std::get_if<TemplateChar>(&segment)) {
            out += ch->ch;
        } else if (const auto* raw = std::get_if<TemplateRaw>(&segment)) {
            out += raw->text;
        } else {
            const auto& ph = std::get<TemplatePlaceholder>(segment);
            const auto it = std::find_if(args.begin(), args.end(),
                                         [&](const TemplateArg& a) { return a.first == ph.name; });
            // A placeholder without an argument keeps its braces in the output. With duplicate
            // names the first argument wins, and inserted values are not parsed again.
            out += it != args.end() ? it->second : ph.raw;
        }
    }
    return out;
}

}  // namespace ondrel::ecomp
