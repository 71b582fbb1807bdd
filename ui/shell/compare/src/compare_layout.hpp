#pragma once

// The dialog's sizes, in points, as functions of the width it is given.

#include <cstddef>

namespace ondrel::compare {

// Header row: Baseline A, the swap cell, Active B; all 78 high.
inline constexpr float kHeaderHeight = 78.0F;
inline constexpr float kSwapCellWidth = 42.0F;
struct HeaderColumns {
    float baseline = 0.0F;
    float swap = kSwapCellWidth;
    float active = 0.0F;
    bool operator==(const HeaderColumns&) const = default;
};
// Never narrower than 520 in all.
[[nodiscard]] HeaderColumns compare_header_columns(float width);
// A session card's content: its width less the margins, at least 120.
[[nodiscard]] float compare_card_content_width(float card_width);

// The table body: 21.5 per row and 4 more, within 96..230.
[[nodiscard]] float compare_table_body_height(std::size_t rows);

// The guide's two step cards side by side with a gap of 10.
struct StepWidths {
    float first = 0.0F;
    float second = 0.0F;
    bool operator==(const StepWidths&) const = default;
};
[[nodiscard]] StepWidths compare_step_widths(float width);
// The space before the guide's two buttons that centres them, on a 1/32
// point grid.
[[nodiscard]] float compare_buttons_lead(float width);

// The four KPI cards: three of one width and the last taking the rest, gaps
// of 8, the row never narrower than 520.
struct KpiWidths {
    float card = 0.0F;
    float last = 0.0F;
    bool operator==(const KpiWidths&) const = default;
};
[[nodiscard]] KpiWidths compare_kpi_widths(float width);
// A KPI card's content and its bar strip.
[[nodiscard]] float compare_kpi_content_width(float card_width);
[[nodiscard]] float compare_kpi_strip_width(float card_width);

}  // namespace ondrel::compare
