/*
 * Runs a scroll area whose content height is learned by drawing it. The height measured in one
 * pass is kept in temporary memory under the area's id and replaces the caller's estimate in the
 * next.
 */
#include <algorithm>
#include <cmath>

#include "ondrel/ecomp/layout.hpp"

namespace ondrel::ecomp {

gui::ScrollAreaOutput show_measured_scroll(gui::Ui& ui, const gui::ScrollAreaOptions& options,
                                           gui::FunctionRef<void(gui::Ui&, gui::Rect)> content) {
    const gui::Id memory = ui.id().with(options.id).with("measured-height");
    const std::optional<float> known = ui.ctx().get_temp<float>(memory);
    gui::ScrollAreaOptions laid_out = options;
    if (known) laid_out.content_height = *known;
    float used = 0.0F;
    const gui::ScrollAreaOutput out =
        gui::show_scroll_area(ui, laid_out, [&](gui::Ui& inner, gui::Rect visible) {
            const float top = inner.max_rect().min.y;
            content(inner, visible);
            used = std::max(inner.min_rect().max.y - top, 0.0F);
        });
    if (!known || std::abs(used - *known) > 0.5F) ui.ctx().insert_temp(memory, used);
    // Compares with the height actually laid out, so a first estimate within half a unit needs no
    // second pass.
    if (std::abs(used - laid_out.content_height) > 0.5F)
        ui.ctx().request_relayout(kScrollMeasuredReason);
    return out;
}

}  // namespace ondrel::ecomp
