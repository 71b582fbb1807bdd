#pragma once

// Whether a pass painted a text, as a person would see it on the screen.
#include <cstdint>
#include <string_view>
#include <variant>

#include "ondrel/gui/shape.hpp"

namespace ondrel::gui::testing {

// True when a layer of that order holds a text shape reading exactly `text`
// (the dropdowns and popups lie in the foreground).
inline bool drawn_in(const ShapeLog& log, Order order, std::string_view text) {
    for (const std::uint32_t i : log.paint_order()) {
        const LayerShapes& layer = log.layers()[i];
        if (layer.layer.order != order) continue;
        for (const ClippedShape& s : layer.shapes) {
            const auto* t = std::get_if<TextShape>(&s.shape);
            if (t != nullptr && log.text(t->text) == text) return true;
        }
    }
    return false;
}

}  // namespace ondrel::gui::testing
