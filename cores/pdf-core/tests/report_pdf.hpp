/*
 * Builds a one-page test PDF from plain strings, writing the text operators by hand and leaving
 * fonts, objects and final bytes to the report code. The characters of the lines and the title are
 * gathered first, because the fonts are loaded for that set. The same fonts then encode each
 * line's runs and go into the document, so the encoded bytes and the embedded fonts belong
 * together.
 */
#pragma once

// Small documents drawn the way the report layout draws a line of text.
#include <string>
#include <vector>

#include "ondrel/pdf/info.hpp"
#include "ondrel/pdf/report/document_objects.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::pdf::testing {

inline std::set<char32_t> characters_of(const std::vector<std::string>& lines) {
    // Starts with the space, so the set is not empty even when there are no lines.
    std::set<char32_t> set = {U' '};
    for (const auto& line : lines) {
        for (const char32_t c : text::decode_utf8_code_points(line)) set.insert(c);
    }
    return set;
}

inline void draw_line(PageOperations& page, std::span<const EmbeddedReportFont> fonts,
                      const std::string& line, float y, float size) {
    page.push_back({"q", {}});
    page.push_back({"rg", {0, 0, 0}});
    page.push_back({"BT", {}});
    page.push_back({"Td", {Real{48}, Real::of(y)}});
    // Runs share one Td: each Tj moves the text position on, so the next run continues on the same
    // baseline.
    for (const auto& run : encode_text_runs(fonts, text::decode_utf8_code_points(line))) {
        page.push_back({"Tf", {name(run.key), Real::of(size)}});
        page.push_back({"Tj", {hex(run.bytes)}});
    }
    page.push_back({"ET", {}});
    page.push_back({"Q", {}});
}

// One line per entry on one page, with Title, Creator and Producer set.
inline std::vector<std::uint8_t> text_pdf(const std::vector<std::string>& lines,
                                          const std::string& title) {
    auto chars = characters_of(lines);
    for (const char32_t c : text::decode_utf8_code_points(title)) chars.insert(c);
    const auto fonts = load_report_font(chars).value();
    PageOperations page;
    float y = 780;
    for (const auto& line : lines) {
        draw_line(page, fonts, line, y, 14);
        // Baselines run 780, 760, 740 and so on; the 40th line lands at 0, and nothing here starts
        // a second page.
        y -= 20;
    }
    const std::vector<PageOperations> pages = {page};
    Document doc = build_pdf_objects(pages, fonts).value();
    DocumentInfo info;
    info.title = title;
    info.creator = "pdf-core";
    info.producer = "pdf-core report builder";
    if (!write_info_dictionary(doc, info)) return {};
    return finish_pdf(std::move(doc)).value();
}

}  // namespace ondrel::pdf::testing
