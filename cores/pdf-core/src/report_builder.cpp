/*
 * Collects the content of a report block by block and renders it to PDF bytes. The adding methods
 * pass their text through sanitize_report_text and append blocks in call order. render then
 * gathers the characters in use, loads fonts for just those, lays out pages, builds the PDF
 * objects, writes the document info and serializes the result. Fonts come before layout because
 * both layout and object building need them.
 */
#include <algorithm>
#include <set>

#include <ondrel/text/utf8.hpp>

#include "ondrel/pdf/info.hpp"
#include "ondrel/pdf/report/builder.hpp"
#include "ondrel/pdf/report/document_objects.hpp"
#include "ondrel/pdf/report/font.hpp"
#include "ondrel/pdf/report/text.hpp"
#include "report_renderer.hpp"

namespace ondrel::pdf {
namespace {

void add_characters(std::set<char32_t>& set, const std::string& text) {
    for (const char32_t c : text::decode_utf8_code_points(text)) set.insert(c);
}

// Must cover all text the report shows, since the fonts are loaded for this set alone. A new block
// kind needs a branch here: unlike a visitor, this chain still compiles without one, and the
// characters of that block would be left out.
std::set<char32_t> report_characters(const ReportBuilder& builder) {
    std::set<char32_t> set{U' '};
    add_characters(set, builder.title());
    for (const ReportBlock& block : builder.blocks()) {
        if (const auto* heading = std::get_if<ReportBlock::Heading>(&block.value)) {
            add_characters(set, heading->text);
        } else if (const auto* paragraph = std::get_if<ReportBlock::Paragraph>(&block.value)) {
            add_characters(set, paragraph->text);
        } else if (const auto* table = std::get_if<ReportBlock::Table>(&block.value)) {
            for (const auto& header : table->headers) add_characters(set, header);
            for (const auto& row : table->rows) {
                for (const auto& cell : row) add_characters(set, cell);
            }
        } else if (const auto* list = std::get_if<ReportBlock::KeyValues>(&block.value)) {
            for (const auto& [key, value] : list->pairs) {
                add_characters(set, key);
                add_characters(set, value);
            }
        }
    }
    // Newlines can occur in block text but are not requested from the font as characters.
    set.erase(U'\n');
    return set;
}

}  // namespace

// The title is cleaned once here, so the character set and the document info both use the same
// cleaned text.
ReportBuilder::ReportBuilder(std::string_view title) : title_(sanitize_report_text(title)) {}

ReportBuilder& ReportBuilder::heading(std::string_view text, std::uint8_t level) {
    // Out-of-range levels are moved to the nearest valid one: 0 becomes 1 and 9 becomes 6.
    const auto clamped = static_cast<std::uint8_t>(std::clamp<int>(level, 1, 6));
    blocks_.push_back({ReportBlock::Heading{sanitize_report_text(text), clamped}});
    return *this;
}

ReportBuilder& ReportBuilder::paragraph(std::string_view text) {
    blocks_.push_back({ReportBlock::Paragraph{sanitize_report_text(text)}});
    return *this;
}

ReportBuilder& ReportBuilder::key_values(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    ReportBlock::KeyValues list;
    list.pairs.reserve(pairs.size());
    for (const auto& [key, value] : pairs) {
        list.pairs.emplace_back(sanitize_report_text(key), sanitize_report_text(value));
    }
    blocks_.push_back({std::move(list)});
    return *this;
}

// The rows are taken by value, so their cells can be cleaned in place and moved into the block
// without another copy of the table.
ReportBuilder& ReportBuilder::table(const std::vector<std::string>& headers,
                                    std::vector<std::vector<std::string>> rows) {
    ReportBlock::Table table;
    table.headers.reserve(headers.size());
    for (const auto& header : headers) table.headers.push_back(sanitize_report_text(header));
    for (auto& row : rows) {
        for (auto& cell : row) cell = sanitize_report_text(cell);
    }
    table.rows = std::move(rows);
    blocks_.push_back({std::move(table)});
    return *this;
}

// Callable only on an rvalue, as in std::move(builder).render(), which marks it as the builder's
// last use. The first step that fails ends the rendering, and its error is returned.
tl::expected<std::vector<std::uint8_t>, PdfError> ReportBuilder::render() && {
    const auto fonts = load_report_font(report_characters(*this));
    if (!fonts) return tl::unexpected(fonts.error());
    const std::vector<PageOperations> pages = layout_report(*this, *fonts);

    auto document = build_pdf_objects(pages, *fonts);
    if (!document) return tl::unexpected(document.error());
    DocumentInfo info;
    info.title = title_;
    info.creator = "pdf-core";
    info.producer = "pdf-core report builder";
    // The info has to go in before finish_pdf, which takes the document over.
    if (auto written = write_info_dictionary(*document, info); !written) {
        return tl::unexpected(written.error());
    }
    return finish_pdf(std::move(*document));
}

}  // namespace ondrel::pdf
