/*
 * Lays out a report title and its blocks as PDF drawing operations, page by page. The state that
 * drives it is y_, the top of the free space on the last page: it sinks as content is placed and
 * returns to the top at a page break. Text blocks break between lines, while tables wrap their
 * cells first, then move rows whole or slice them and repeat the header. Key-value lists go
 * through the same table path without a header. The drawing helpers do not check for room, so
 * callers must break the page before using them.
 */
#include "report_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <ondrel/text/utf8.hpp>

#include "ondrel/pdf/report/text.hpp"

namespace ondrel::pdf {
namespace {

constexpr float kBodyHeight = kReportTop - kReportBottom;  // 746
constexpr float kCellSize = 8.5f;
constexpr float kCellLeading = 12.5f;
constexpr float kCellPadding = 8;  // 4 above and below, 4 left and right
constexpr float kOneLineRow = kCellLeading + kCellPadding;
// Written out by hand, so it must be updated together with the page limits, the leading or the
// padding.
constexpr std::size_t kLinesOfFreshPage = 59;  // floor((746 - 8) / 12.5)

struct HeadingStyle {
    float size;
    float leading;
    float before;
};

// Levels other than 1 and 2, including 0, share the smallest style.
HeadingStyle heading_style(std::uint8_t level) {
    switch (level) {
        case 1:
            return {17, 21, 7};
        case 2:
            return {13.5f, 17, 5};
        default:
            return {11.5f, 15, 4};
    }
}

Object real(float value) {
    return Real::of(value);
}

Operation op(std::string name, std::vector<Object> operands = {}) {
    return Operation{std::move(name), std::move(operands)};
}

// Counts table lines that fit below y once the row padding is taken off. At 794 that is 738 /
// 12.5, so 59; at 68.5 exactly 1; at 60 none. Near the bottom the quotient turns negative, and the
// check keeps it from being cast to an unsigned size.
std::size_t lines_that_fit(float y) {
    const float fit = std::floor((y - kReportBottom - kCellPadding) / kCellLeading);
    return fit > 0 ? static_cast<std::size_t>(fit) : 0;
}

std::size_t line_count(const std::vector<std::vector<std::u32string>>& cells) {
    // Starting at 1 gives a row without cells the height of one line.
    std::size_t count = 1;
    for (const auto& cell : cells) count = std::max(count, cell.size());
    return count;
}

float row_height(std::size_t lines) {
    return static_cast<float>(lines) * kCellLeading + kCellPadding;
}

std::u32string code_points(const std::string& text) {
    return text::decode_utf8_code_points(text);
}

}  // namespace

// Keeps only a view of the fonts, which must outlive the renderer. Layout starts on a page that
// already exists, so drawing needs no prior page_break.
ReportRenderer::ReportRenderer(std::span<const EmbeddedReportFont> fonts)
    : fonts_(fonts), pages_(1) {}

// The reference points into pages_ and may dangle once page_break grows that vector, so fetch it
// again after any break.
PageOperations& ReportRenderer::page() {
    if (pages_.empty()) throw std::logic_error("renderer always has a page");
    return pages_.back();
}

void ReportRenderer::page_break() {
    pages_.emplace_back();
    y_ = kReportTop;
}

// The amount is also taken from the new page after a break: at y 50, taking 6 breaks and leaves y
// at 788.
void ReportRenderer::take(float amount) {
    if (y_ - amount < kReportBottom) page_break();
    y_ -= amount;
}

// On the first page a one-line title has its baseline at 774 and leaves y at 762, after 24 of
// leading and 8 of spacing.
void ReportRenderer::layout_title(std::u32string_view title) {
    layout_text_block(title, ReportTextStyle::Bold, 20, 24, 8);
}

void ReportRenderer::layout_block(const ReportBlock& block) {
    if (const auto* heading = std::get_if<ReportBlock::Heading>(&block.value)) {
        layout_heading(code_points(heading->text), heading->level);
    } else if (const auto* paragraph = std::get_if<ReportBlock::Paragraph>(&block.value)) {
        layout_text_block(code_points(paragraph->text), ReportTextStyle::Regular, 10.5f, 14, 6);
    } else if (const auto* table = std::get_if<ReportBlock::Table>(&block.value)) {
        std::vector<std::u32string> headers;
        for (const auto& header : table->headers) headers.push_back(code_points(header));
        std::vector<std::vector<std::u32string>> rows;
        for (const auto& row : table->rows) {
            auto& cells = rows.emplace_back();
            for (const auto& cell : row) cells.push_back(code_points(cell));
        }
        layout_table(headers, rows);
    } else if (const auto* list = std::get_if<ReportBlock::KeyValues>(&block.value)) {
        std::vector<std::pair<std::u32string, std::u32string>> pairs;
        for (const auto& [key, value] : list->pairs) {
            pairs.emplace_back(code_points(key), code_points(value));
        }
        layout_key_values(pairs);
    }
}

void ReportRenderer::layout_text_block(std::u32string_view text, ReportTextStyle style, float size,
                                       float leading, float after) {
    for (const auto& line : wrap_report_text(text, fonts_, size, kReportWidth)) {
        // Room is checked for each line, so a long block continues on the next page. The test uses
        // the full leading, although the baseline lies only size below y.
        if (y_ - leading < kReportBottom) page_break();
        draw_text_run(line, style, kReportLeft, y_ - size, size);
        y_ -= leading;
    }
    // Even after the last block: a report may end with an empty page.
    take(after);
}

void ReportRenderer::layout_heading(std::u32string_view text, std::uint8_t level) {
    const HeadingStyle style = heading_style(level);
    take(style.before);
    layout_text_block(text, ReportTextStyle::Bold, style.size, style.leading, 4);
}

void ReportRenderer::layout_key_values(
    const std::vector<std::pair<std::u32string, std::u32string>>& pairs) {
    // An empty list takes no space at all, unlike an empty table, which still takes its outer
    // spacing.
    if (pairs.empty()) return;
    take(2);
    std::vector<std::vector<std::u32string>> rows;
    rows.reserve(pairs.size());
    for (const auto& [key, value] : pairs) rows.push_back({key, value});
    const float fractions[] = {0.32f, 0.68f};
    // The columns come to 159.68 and 339.32 points. Empty headers mean that nothing is repeated
    // after a page break.
    layout_table_rows({}, rows, fractions);
}

// Columns are equal and as many as the longest row or the header needs. Three headers with one row
// of four cells give four columns of 124.75 points; the minimum of 1 keeps the division defined.
void ReportRenderer::layout_table(const std::vector<std::u32string>& headers,
                                  const std::vector<std::vector<std::u32string>>& rows) {
    std::size_t columns = std::max<std::size_t>(headers.size(), 1);
    for (const auto& row : rows) columns = std::max(columns, row.size());
    const std::vector<float> fractions(columns, 1.0f / static_cast<float>(columns));
    layout_table_rows(headers, rows, fractions);
}

// Returns exactly one cell per width: missing texts become empty cells and surplus texts are
// dropped. The 8 taken off is the 4-point padding on each side, and the floor of 1 keeps the limit
// positive in very narrow columns.
ReportRenderer::WrappedCells ReportRenderer::wrap_cells(const std::vector<std::u32string>& texts,
                                                        std::span<const float> widths) const {
    WrappedCells cells;
    cells.reserve(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::u32string_view cell = i < texts.size() ? std::u32string_view(texts[i]) : U"";
        cells.push_back(wrap_report_text(cell, fonts_, kCellSize, std::max(widths[i] - 8, 1.0f)));
    }
    return cells;
}

void ReportRenderer::layout_table_rows(const std::vector<std::u32string>& headers,
                                       const std::vector<std::vector<std::u32string>>& rows,
                                       std::span<const float> fractions) {
    float sum = 0;
    for (const float f : fractions) sum += f;
    // The fractions need not add up to 1, since each is divided by their sum: 1 and 3 give 124.75
    // and 374.25 points. The tiny lower bound avoids dividing by zero when all of them are zero.
    sum = std::max(sum, 0x1p-23f);
    std::vector<float> widths;
    for (const float f : fractions) widths.push_back(f / sum * kReportWidth);

    take(3);

    WrappedCells header_cells;
    std::size_t header_lines = 0;
    float header_height = 0;
    bool repeat_header = false;
    if (!headers.empty()) {
        header_cells = wrap_cells(headers, widths);
        header_lines = line_count(header_cells);
        header_height = row_height(header_lines);
        // A header is kept with the first row, and repeated on later pages
        // only when a line of body still fits below it.
        const float with_first_row = header_height + kOneLineRow;
        // A one-line header needs 20.5 points plus 20.5 for a body line, so the table moves to a
        // new page when y is below 89. A header too tall to leave room for a body line is sliced
        // like a tall row and never repeated.
        repeat_header = with_first_row <= kBodyHeight;
        if (repeat_header && y_ - with_first_row < kReportBottom) page_break();
    }

    // Draws lines [0, count) of a row, continuing on new pages as needed.
    const auto draw_in_slices = [&](const WrappedCells& cells, std::size_t count, bool header) {
        std::size_t first = 0;
        while (first < count) {
            std::size_t fit = lines_that_fit(y_);
            if (fit == 0) {
                page_break();
                // The header flag stops a header that is itself being sliced from drawing another
                // header. The repeated header goes first because it lowers y_, and only then can
                // the remaining lines be counted.
                if (!header && repeat_header) {
                    draw_table_row(header_cells, widths, true, 0, header_lines);
                    // At least one line is taken, so the loop advances even if rounding makes the
                    // count zero. Below a one-line header y is 773.5 and 57 lines fit, so a row of
                    // 100 lines started there is cut into 57 and 43.
                    fit = std::max<std::size_t>(lines_that_fit(y_), 1);
                } else {
                    fit = kLinesOfFreshPage;
                }
            }
            const std::size_t end = std::min(count, first + fit);
            draw_table_row(cells, widths, header, first, end);
            first = end;
        }
    };

    if (!headers.empty()) draw_in_slices(header_cells, header_lines, true);

    for (const auto& row : rows) {
        const WrappedCells cells = wrap_cells(row, widths);
        const std::size_t lines = line_count(cells);
        const float height = row_height(lines);
        // A row that fits on a fresh page is moved there whole; a taller one
        // starts where it is and is sliced.
        if (y_ - kReportBottom < height && kBodyHeight - header_height >= height) {
            page_break();
            if (repeat_header) draw_table_row(header_cells, widths, true, 0, header_lines);
        }
        draw_in_slices(cells, lines, false);
    }

    take(7);
}

// Draws lines first to end of a row as a closed box of its own, with full padding for each slice,
// and moves y_ to its bottom. It never breaks the page; the caller must have checked the height.
void ReportRenderer::draw_table_row(const WrappedCells& cells, std::span<const float> widths,
                                    bool header, std::size_t first, std::size_t end) {
    const float height = row_height(end - first);
    const float top = y_;
    const float bottom = y_ - height;
    PageOperations& ops = page();
    // The fill comes first because later operations paint over earlier ones; otherwise it would
    // hide the border and the text. The q and Q pair keeps its colour from leaking into them.
    if (header) {
        ops.push_back(op("q"));
        ops.push_back(op("rg", {real(0.93f), real(0.95f), real(0.98f)}));
        ops.push_back(
            op("re", {real(kReportLeft), real(bottom), real(kReportWidth), real(height)}));
        ops.push_back(op("f"));
        ops.push_back(op("Q"));
    }
    draw_rule(bottom, height);
    float x = kReportLeft;
    const ReportTextStyle style = header ? ReportTextStyle::Bold : ReportTextStyle::Regular;
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
        if (i > 0) {
            PageOperations& separator = page();
            separator.push_back(op("q"));
            separator.push_back(op("G", {real(0.82f)}));
            separator.push_back(op("w", {real(0.5f)}));
            separator.push_back(op("m", {real(x), real(bottom)}));
            separator.push_back(op("l", {real(x), real(top)}));
            separator.push_back(op("S"));
            separator.push_back(op("Q"));
        }
        const auto& lines = cells[i];
        // A cell with fewer lines than the row simply stops early. Subtracting first puts the
        // opening line of each slice 12.5 below the top of its box.
        for (std::size_t k = first; k < end && k < lines.size(); ++k) {
            const float baseline =
                top - kCellLeading - kCellLeading * static_cast<float>(k - first);
            draw_text_run(lines[k], style, x + 4, baseline, kCellSize);
        }
        x += widths[i];
    }
    y_ = bottom;
}

// Strokes the outline of a full-width box, not a single line, so adjoining rows overlap on their
// shared edge.
void ReportRenderer::draw_rule(float bottom, float height) {
    PageOperations& ops = page();
    ops.push_back(op("q"));
    ops.push_back(op("G", {real(0.74f)}));
    ops.push_back(op("w", {real(0.5f)}));
    ops.push_back(op("re", {real(kReportLeft), real(bottom), real(kReportWidth), real(height)}));
    ops.push_back(op("S"));
    ops.push_back(op("Q"));
}

// Bold is made by filling and also stroking the glyphs, so it needs no separate font. Advances
// stay the same, which lets wrapping measure both styles alike. An empty line still emits the text
// object, just without glyphs.
void ReportRenderer::draw_text_run(std::u32string_view line, ReportTextStyle style, float x,
                                   float baseline, float size) {
    PageOperations& ops = page();
    ops.push_back(op("q"));
    ops.push_back(op("rg", {0, 0, 0}));
    ops.push_back(op("RG", {0, 0, 0}));
    // 0.02 em, divided rather than multiplied so that 20 pt gives exactly 0.4.
    ops.push_back(op("w", {real(size / 50.0f)}));
    ops.push_back(op("BT"));
    ops.push_back(op("Tr", {style == ReportTextStyle::Bold ? 2 : 0}));
    ops.push_back(op("Td", {real(x), real(baseline)}));
    // Td is set once for the line, because each Tj advances the position to where the next run
    // starts. Tf must precede every Tj, as the codes have meaning only in their own font.
    for (auto& run : encode_text_runs(fonts_, line)) {
        ops.push_back(op("Tf", {name(run.key), real(size)}));
        ops.push_back(op("Tj", {hex(run.bytes)}));
    }
    ops.push_back(op("ET"));
    ops.push_back(op("Q"));
}

// The fonts must cover every character of the title and blocks, or measuring throws a logic_error.
// The pages are moved out at the end, so the renderer must not be used afterwards.
std::vector<PageOperations> layout_report(const ReportBuilder& builder,
                                          std::span<const EmbeddedReportFont> fonts) {
    ReportRenderer renderer(fonts);
    renderer.layout_title(code_points(builder.title()));
    for (const ReportBlock& block : builder.blocks()) renderer.layout_block(block);
    return std::move(renderer).take_pages();
}

}  // namespace ondrel::pdf
