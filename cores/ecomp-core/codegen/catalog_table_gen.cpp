// Reads a catalog data file and writes its static tables: the English one and
// one per other language, all with the same keys in the same order. A line it
// cannot read fails the build with the line number.
//
// Data: one row per key, fields separated by tabs: key, English, then the
// texts for zh-CN, zh-Hant, ja, ko, de, fr, es, pt and ru. '#' starts a
// comment line. A catalog may hold English alone; once one row is translated,
// every row needs all nine texts, each naming the same placeholders as its
// English text, since a gap or a misspelt "{count}" would only show at run time.
//
// usage: catalog_table_gen <catalog.txt> <out.cpp> <namespace> <name> [<keys.hpp>]
//   defines <namespace>::<name>_entries() and <name>_translations(); with a
//   keys header, also one constant per key in <namespace>::keys ("tab.wall"
//   becomes keys::tab_wall), so code naming a key the data lacks fails to build.

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/ecomp/catalog_template.hpp"

namespace {

constexpr std::array<std::string_view, 9> kLanguages = {
    "ChineseSimplified", "ChineseTraditional", "Japanese", "Korean", "German", "French",
    "Spanish",           "Portuguese",         "Russian"};
// The same languages as the catalog header names them, for messages.
constexpr std::array<std::string_view, 9> kCodes = {"zh-CN", "zh-Hant", "ja", "ko", "de",
                                                    "fr",    "es",      "pt", "ru"};

struct Row {
    int line = 0;
    std::string key;
    std::vector<std::string> texts;  // English first; empty: no text
};

// The placeholder names of a text, sorted, each as often as it occurs.
std::vector<std::string_view> placeholder_names(std::string_view text) {
    std::vector<std::string_view> names;
    for (const auto& segment : ondrel::ecomp::parse_catalog_template(text)) {
        if (const auto* p = std::get_if<ondrel::ecomp::TemplatePlaceholder>(&segment)) {
            names.push_back(p->name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Why a translated row cannot be used, or empty when it can.
std::string translation_fault(const std::vector<std::string>& fields) {
    if (fields.size() != 2 + kLanguages.size()) return "a translated row needs all nine texts";
    const std::vector<std::string_view> english = placeholder_names(fields[1]);
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        const std::string& text = fields[2 + i];
        const std::string language(kCodes[i]);
        if (text.empty()) return "the " + language + " text is empty";
        if (placeholder_names(text) != english) {
            return "the " + language + " text's placeholders differ from the English ones";
        }
    }
    return {};
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

std::string literal(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// "status.live_badge" -> "status_live_badge"; false when the key cannot be a name.
bool key_identifier(const std::string& key, std::string& out) {
    out.clear();
    for (const char c : key) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || digit || c == '_') {
            if (out.empty() && digit) return false;
            out += c;
        } else if (c == '.' || c == '-') {
            out += '_';
        } else {
            return false;
        }
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr
            << "usage: catalog_table_gen <catalog.txt> <out.cpp> <namespace> <name> [<keys.hpp>]\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    std::vector<Row> rows;
    std::set<std::string> keys;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const auto fail = [&](const std::string& why) {
            std::cerr << argv[1] << ":" << number << ": " << why << "\n";
            return 1;
        };
        std::vector<std::string> fields = split_tabs(line);
        if (fields.size() < 2) return fail("a key and its English text are needed");
        if (fields.size() > 2 + kLanguages.size()) return fail("more fields than languages");
        if (fields[0].empty() || fields[0].find(' ') != std::string::npos)
            return fail("the key is empty or has a space");
        if (fields[1].empty()) return fail("the English text is empty");
        if (!keys.insert(fields[0]).second) return fail("the key '" + fields[0] + "' repeats");
        if (fields.size() > 2) {
            if (const std::string fault = translation_fault(fields); !fault.empty()) {
                return fail(fault);
            }
        }
        fields.resize(2 + kLanguages.size());
        rows.push_back({number, fields[0], {fields.begin() + 1, fields.end()}});
    }
    if (rows.empty()) {
        std::cerr << argv[1] << ": no rows\n";
        return 1;
    }
    const auto translated = [](const Row& row) { return !row.texts[1].empty(); };
    if (std::any_of(rows.begin(), rows.end(), translated)) {
        const auto bare = std::find_if_not(rows.begin(), rows.end(), translated);
        if (bare != rows.end()) {
            std::cerr << argv[1] << ":" << bare->line
                      << ": no translations, while other rows have them\n";
            return 1;
        }
    }

    std::ostringstream out;
    out << "// Written by catalog_table_gen from " << argv[1] << "; edit that file instead.\n"
        << "#include <array>\n\n#include \"ondrel/ecomp/catalog.hpp\"\n\n"
        << "namespace " << argv[3] << " {\n\nnamespace {\n\n"
        << "using ondrel::ecomp::CatalogEntry;\nusing ondrel::ecomp::CatalogTranslation;\n"
        << "using ondrel::ecomp::LanguageId;\n\n";
    for (std::size_t column = 0; column <= kLanguages.size(); ++column) {
        out << "constexpr std::array<CatalogEntry, " << rows.size() << "> k"
            << (column == 0 ? std::string_view("English") : kLanguages[column - 1]) << " = {{\n";
        for (const Row& row : rows) {
            const std::string& text = row.texts[column];
            out << "    {" << literal(row.key) << ", "
                << (text.empty() ? std::string("std::nullopt") : literal(text)) << "},\n";
        }
        out << "}};\n\n";
    }
    out << "constexpr std::array<CatalogTranslation, " << kLanguages.size()
        << "> kTranslations = {{\n";
    for (const std::string_view language : kLanguages) {
        out << "    {k" << language << ", LanguageId::" << language << "},\n";
    }
    out << "}};\n\n}  // namespace\n\n"
        << "std::span<const CatalogEntry> " << argv[4] << "_entries() { return kEnglish; }\n"
        << "std::span<const CatalogTranslation> " << argv[4]
        << "_translations() { return kTranslations; }\n\n}  // namespace " << argv[3] << "\n";

    std::ofstream file(argv[2]);
    file << out.str();
    if (!file) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    if (argc == 6) {
        std::ostringstream header_text;
        header_text << "// Written by catalog_table_gen from " << argv[1]
                    << "; edit that file instead.\n"
                    << "#pragma once\n\n#include <string_view>\n\nnamespace " << argv[3]
                    << "::keys {\n\n";
        std::set<std::string> names;
        std::string name;
        for (const Row& row : rows) {
            if (!key_identifier(row.key, name) || !names.insert(name).second) {
                std::cerr << argv[1] << ": the key '" << row.key << "' makes no distinct name\n";
                return 1;
            }
            header_text << "inline constexpr std::string_view " << name << " = " << literal(row.key)
                        << ";\n";
        }
        header_text << "\n}  // namespace " << argv[3] << "::keys\n";
        std::ofstream header(argv[5]);
        header << header_text.str();
        if (!header) {
            std::cerr << argv[5] << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
