#pragma once

#include <cstdint>

#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/gui/style.hpp"

namespace ondrel::gui {

enum class TextWrap : std::uint8_t {
    None,   // one line, as wide as it needs
    Elide,  // one line, cut at any character and ended with "…" when too wide
    Wrap,   // broken between words (inside a word when one word is too wide)
};

struct GalleyRow {
    PoolRange text;
    float y = 0.0F;
    float width = 0.0F;
};

// Laid-out text, valid until the end of the pass that made it.
struct Galley {
    Vec2 size;
    std::uint32_t first_row = 0;
    std::uint32_t row_count = 0;
    bool elided = false;
    float font_size = 0.0F;
    float row_height = 0.0F;
    FontFamily family = FontFamily::Proportional;
    std::uint16_t font_index = 0;
};

}  // namespace ondrel::gui
