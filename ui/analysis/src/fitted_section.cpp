/*
 * Draws a section heading whose title is cut with an ellipsis to fit beside its icon and trailing
 * items. Both public overloads go through fitted, which lays the title out in the width left over,
 * hands the cut text to the kit's section and shows the whole title on hover. The trailing width
 * is kept in the context's temporary storage under an id derived from the ui, so a change in it
 * reaches the title one pass later.
 */
#include "ondrel/analysis/fitted_section.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/context.hpp"

namespace ondrel::analysis {
namespace {

// The kit's heading: a 14-point icon box and 2 points of space before a
// 15.5-point title.
constexpr float kIconBox = 14.0F;
constexpr float kIconGap = 2.0F;
constexpr float kTitleSize = 15.5F;

constexpr std::string_view kTrailingMeasuredReason = "heading measured its trailing items";

using Trailing = gui::FunctionRef<void(gui::Ui&)>;

gui::Response fitted(gui::Ui& ui, ecomp::SectionOptions options, const Trailing* trailing) {
    // The trailing items' width is known once they are drawn: the title
    // leaves last frame's, and a frame that measures another asks for the
    // next one.
    const gui::Id width_id = ui.id().with("fitted-section-trailing");
    const float trailing_width =
        trailing == nullptr ? 0.0F : ui.ctx().get_temp<float>(width_id).value_or(0.0F);
    const float spacing = ui.item_spacing().x;
    float room = ui.available_width();
    if (options.icon != ecomp::ICON_NONE) room -= kIconBox + kIconGap + 2.0F * spacing;
    // With 200 points available, an icon, a spacing of 8 and trailing items 50 wide, the title
    // gets 200 - 32 - 58 = 110.
    if (trailing != nullptr) room -= trailing_width + spacing;
    const std::string_view whole = options.title;
    const gui::Galley galley = ui.ctx().layout(whole, ecomp::heading_font_id(ui, kTitleSize),
                                               gui::TextWrap::Elide, std::max(room, 0.0F));
    // Declared outside the branch because the title may point into this text until the section is
    // drawn.
    std::string shown;
    if (galley.elided && galley.row_count > 0) {
        shown = ui.ctx().row_text(ui.ctx().rows(galley).front());
        options.title = shown;
    }
    gui::Response response =
        trailing == nullptr
            ? ecomp::show_section(ui, options)
            : ecomp::show_section(ui, options, [&](gui::Ui& end) {
                  (*trailing)(end);
                  const float drawn = std::max(end.max_rect().max.x - end.min_rect().min.x, 0.0F);
                  // Half a point of tolerance: without it, tiny rounding differences could ask for
                  // a new pass again and again.
                  if (std::abs(drawn - trailing_width) <= 0.5F) return;
                  end.ctx().insert_temp(width_id, drawn);
                  end.ctx().request_discard(kTrailingMeasuredReason);
              });
    if (galley.elided) ui.on_hover_text(response, whole);
    return response;
}

}  // namespace

gui::Response show_fitted_section(gui::Ui& ui, ecomp::SectionOptions options) {
    return fitted(ui, options, nullptr);
}

gui::Response show_fitted_section(gui::Ui& ui, ecomp::SectionOptions options, Trailing trailing) {
    return fitted(ui, options, &trailing);
}

}  // namespace ondrel::analysis
