#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct StatTileOptions {
    std::optional<float> width;   // whole tile, frame included
    std::optional<float> height;  // minimum whole tile height
    std::string_view delta_text;
    Tone delta_tone = Tone::None;  // None: no pill
    std::string_view label;
    std::string_view value;
    std::optional<std::string_view> footnote;
    std::optional<std::span<const float>> sparkline;  // oldest first
    IconId icon = ICON_NONE;
};

// The tile's body width for a whole-tile `width` and the width available
// inside the frame.
[[nodiscard]] float stat_tile_body_width(float width, float available);
// Success, Warning and Danger give their colours; every other tone the accent.
[[nodiscard]] gui::Color32 stat_tile_accent(const ThemeTokens& tokens, Tone tone);

// A display-only KPI tile: label and icon, value and delta pill, sparkline,
// footnote.
gui::Response show_stat_tile(gui::Ui& ui, const StatTileOptions& options);

// Line, area and end dot of recent values in `rect`; non-finite values are gaps.
void paint_sparkline(gui::Painter& painter, gui::Rect rect, std::span<const float> values,
                     gui::Color32 colour, bool dark);

}  // namespace ondrel::ecomp
