#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ondrel/pdf/report/builder.hpp"
#include "ondrel/pdf/report/document_objects.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {

// Page geometry of every report: A4 portrait in points, origin bottom-left.
inline constexpr float kReportLeft = 48;
inline constexpr float kReportWidth = 499;
inline constexpr float kReportTop = 794;
inline constexpr float kReportBottom = 48;

// Lays blocks out on A4 pages. Starts with one empty page at the top of the
// body; only ever appends pages and operations.
class ReportRenderer {
  public:
    explicit ReportRenderer(std::span<const EmbeddedReportFont> fonts);

    void layout_title(std::u32string_view title);
    void layout_block(const ReportBlock& block);

    void layout_text_block(std::u32string_view text, ReportTextStyle style, float size,
                           float leading, float after);
    void layout_heading(std::u32string_view text, std::uint8_t level);
    void layout_key_values(const std::vector<std::pair<std::u32string, std::u32string>>& pairs);
    void layout_table(const std::vector<std::u32string>& headers,
                      const std::vector<std::vector<std::u32string>>& rows);
    void layout_table_rows(const std::vector<std::u32string>& headers,
                           const std::vector<std::vector<std::u32string>>& rows,
                           std::span<const float> fractions);

    void draw_text_run(std::u32string_view line, ReportTextStyle style, float x, float baseline,
                       float size);
    void draw_rule(float bottom, float height);
    void page_break();

    [[nodiscard]] float y() const { return y_; }
    [[nodiscard]] const std::vector<PageOperations>& pages() const { return pages_; }
    [[nodiscard]] std::vector<PageOperations> take_pages() && { return std::move(pages_); }

  private:
    using WrappedCells = std::vector<std::vector<std::u32string>>;

    WrappedCells wrap_cells(const std::vector<std::u32string>& texts,
                            std::span<const float> widths) const;
    void draw_table_row(const WrappedCells& cells, std::span<const float> widths, bool header,
                        std::size_t first, std::size_t end);
    // Breaks first when `amount` no longer fits above the bottom limit.
    void take(float amount);
    PageOperations& page();

    std::span<const EmbeddedReportFont> fonts_;
    std::vector<PageOperations> pages_;
    float y_ = kReportTop;
};

// The pages of a report laid out with the given fonts.
[[nodiscard]] std::vector<PageOperations> layout_report(const ReportBuilder& builder,
                                                        std::span<const EmbeddedReportFont> fonts);

}  // namespace ondrel::pdf
