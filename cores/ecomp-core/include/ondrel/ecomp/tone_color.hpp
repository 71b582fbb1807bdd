#pragma once

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"

namespace ondrel::ecomp {

// Which accent a tone uses: text on a wash reads better in the strong one.
enum class AccentShade : std::uint8_t { Accent, Strong };

// The theme colour of a tone; anything that is not a tone (None included)
// reads as Neutral.
[[nodiscard]] gui::Color32 tone_color(const ThemeTokens& tokens, Tone tone, AccentShade accent);

}  // namespace ondrel::ecomp
