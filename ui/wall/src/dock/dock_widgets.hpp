#pragma once

// Small drawing pieces the dock's cards share.

#include <optional>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/live/watch_status.hpp"

namespace ondrel::wall {

// A card's title at 12.5 points with an optional badge at the row's end.
struct TitleBadge {
    std::string_view text;
    ecomp::Tone tone = ecomp::Tone::Neutral;
};
void show_dock_title_row(gui::Ui& ui, std::string_view title, std::optional<TitleBadge> badge);

// A filled, outlined box across the available width around a row; the
// outline is 1 point inside the box.
struct RowBoxLook {
    gui::Color32 fill;
    gui::Color32 outline;
};
gui::Response show_row_box(gui::Ui& ui, const RowBoxLook& look,
                           gui::FunctionRef<void(gui::Ui&)> body);

// One line across the available width, cut with "…" when too long.
void show_elided_line(gui::Ui& ui, std::string_view text, const gui::FontId& font,
                      gui::Color32 colour);

// Two lines, 1 point apart, centred vertically in `rect` and cut to its width.
struct ColumnLine {
    std::string_view text;
    gui::FontId font;
    gui::Color32 colour;
};
void paint_two_line_column(gui::Ui& ui, gui::Rect rect, const ColumnLine& first,
                           const ColumnLine& second);

// A row of controls of the kit's Small height, `gap` apart.
void show_control_row(gui::Ui& ui, float gap, gui::FunctionRef<void(gui::Ui&)> body);

// Runs `body` in a region that is disabled unless `enabled`.
void with_enabled(gui::Ui& ui, bool enabled, gui::FunctionRef<void(gui::Ui&)> body);

// The dot of a saved camera in the list, by its watch status.
[[nodiscard]] gui::Color32 status_dot_colour(live::WatchStatus status,
                                             const ecomp::ThemeTokens& tokens);

}  // namespace ondrel::wall
