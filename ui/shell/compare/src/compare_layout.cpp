/*
 * Turns a given width or row count into column, card and table sizes. In the split rows the
 * leading columns are floored to whole points and the last takes the remainder, so parts and gaps
 * add up to the row's width. Those rows have a minimum width, which also stands in for NaN.
 */
#include "compare_layout.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::compare {

namespace {

constexpr float kMinRowWidth = 520.0F;
constexpr float kGuideMinWidth = 460.0F;
constexpr float kGuideButtonsWidth = 354.0F;  // two buttons of 172 and the gap
constexpr float kKpiGap = 8.0F;

// A width that is not a number lays out as the narrowest row.
float at_least(float width, float floor) {
    return std::isnan(width) ? floor : std::max(width, floor);
}

}  // namespace

// At 521 points, 479 are left beside the swap cell: the baseline gets 239 and the active card 240.
HeaderColumns compare_header_columns(float width) {
    const float s = at_least(width, kMinRowWidth) - kSwapCellWidth;
    const float a = std::floor(s / 2.0F);
    return {a, kSwapCellWidth, s - a};
}

float compare_card_content_width(float card_width) {
    return std::max(card_width - 26.0F, 120.0F);
}

// Four rows give 90 and are raised to 96; eleven give 240.5 and are cut to 230.
float compare_table_body_height(std::size_t rows) {
    return std::clamp(static_cast<float>(rows) * 21.5F + 4.0F, 96.0F, 230.0F);
}

StepWidths compare_step_widths(float width) {
    const float w = at_least(width, kGuideMinWidth) - 10.0F;
    const float first = std::floor(w / 2.0F);
    return {first, w - first};
}

float compare_buttons_lead(float width) {
    const float lead =
        std::isnan(width) ? 0.0F : std::max((width - kGuideButtonsWidth) / 2.0F, 0.0F);
    return std::round(lead * 32.0F) / 32.0F;
}

KpiWidths compare_kpi_widths(float width) {
    const float v = at_least(width, kMinRowWidth);
    const float card = std::floor((v - 3.0F * kKpiGap) / 4.0F);
    return {card, v - 3.0F * card - 3.0F * kKpiGap};
}

float compare_kpi_content_width(float card_width) {
    return std::max(card_width - 20.0F, 90.0F);
}

float compare_kpi_strip_width(float card_width) {
    return std::max(card_width - 22.0F, 60.0F);
}

}  // namespace ondrel::compare
