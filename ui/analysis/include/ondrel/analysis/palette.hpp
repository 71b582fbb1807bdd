#pragma once

#include <cstdint>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::analysis {

// The fixed chart colours of the analysis views, one set per theme.
struct AnalysisPalette {
    gui::Color32 amber;
    gui::Color32 sky;
    gui::Color32 violet;
    gui::Color32 emerald;
    gui::Color32 red;
    gui::Color32 yellow;
    gui::Color32 chart_background;
    gui::Color32 grid_line;
    bool operator==(const AnalysisPalette&) const = default;
};

// The dark set when `dark` (the theme tokens' flag), else the light one.
[[nodiscard]] AnalysisPalette analysis_palette(bool dark);

// An opaque colour at opacity `alpha` of 255, premultiplied.
[[nodiscard]] gui::Color32 with_alpha(gui::Color32 colour, std::uint8_t alpha);

// Solid, thin scroll bars that show only while the pointer is near.
[[nodiscard]] gui::ScrollStyle analysis_scroll_style();
// Gives `ui` its current style with the analysis scroll bars; nothing else
// of the style changes.
void use_analysis_scroll_style(gui::Ui& ui);

}  // namespace ondrel::analysis
