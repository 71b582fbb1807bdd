#pragma once

#include <optional>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Straight-alpha mix of every channel, t clamped to 0..1, halves rounded away
// from zero.
[[nodiscard]] gui::Color32 mix_color(gui::Color32 a, gui::Color32 b, float t);
// Moves red, green and blue toward black or white; alpha is kept. t is not
// clamped, so values past 1 overshoot and saturate.
[[nodiscard]] gui::Color32 shade_color(gui::Color32 c, bool toward_black, float t);

// Keyboard focus decoration: a soft accent halo outside `rect` and, when
// `outline` is given, a thin inner outline in a faded form of it.
void paint_focus_ring(gui::Ui& ui, gui::Rect rect, gui::CornerRadius radius, gui::Color32 accent,
                      bool dark, bool halo, std::optional<gui::Color32> outline);
// The same in the tokens' accent and appearance.
void paint_focus_ring(gui::Ui& ui, gui::Rect rect, const ThemeTokens& tokens,
                      gui::CornerRadius radius, bool halo, std::optional<gui::Color32> outline);
// The ring of an open or focused select: halo outside, outline inside.
void paint_selection_ring(gui::Painter& painter, gui::Rect rect, gui::CornerRadius radius,
                          gui::Color32 colour);

}  // namespace ondrel::ecomp
