/*
 * Lets a test paint an icon, or draw on a bare canvas, in a headless frame and then inspect the
 * recorded shapes. The drawing methods fill the harness's shape log, and the readers query it
 * afterwards. Path shapes refer to points held in that log, so resolve them through the same
 * Drawing.
 */
#pragma once

#include <functional>
#include <vector>

#include "icons/icon_canvas.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp::testing {

// Runs one headless frame and reads back what the icon code put down.
struct Drawing {
    gui::testing::Harness h;
    bool result = false;

    // Flattens the layers in order, so an index into the result follows layer order first.
    std::vector<gui::Shape> shapes() const {
        std::vector<gui::Shape> out;
        for (const auto& layer : h.ctx.shape_log().layers())
            for (const auto& c : layer.shapes) out.push_back(c.shape);
        return out;
    }
    std::vector<Vec2> points(const gui::PathShape& p) const {
        const auto span = h.ctx.shape_log().points(p.points);
        return {span.begin(), span.end()};
    }

    void icon(IconId id, gui::Rect rect, gui::Color32 colour) {
        h.frame([&](gui::Ui& ui) {
            gui::Painter p = ui.painter();
            result = paint_icon(id, p, rect, colour);
        });
    }
    // A canvas with its origin at (0, 0).
    void canvas(float unit, gui::Color32 colour, const std::function<void(IconCanvas&)>& draw,
                float stroke_width = -1.0F) {
        h.frame([&](gui::Ui& ui) {
            gui::Painter p = ui.painter();
            // A negative width selects 1.42 per unit, so unit 2 gives 2.84; an explicit zero is
            // kept.
            IconCanvas c{p,
                         {0, 0},
                         gui::Stroke{stroke_width < 0 ? unit * 1.42F : stroke_width, colour},
                         unit,
                         colour};
            draw(c);
        });
    }
};

inline constexpr gui::Color32 kOpaque = gui::Color32::from_rgb(20, 30, 40);
inline constexpr gui::Color32 kTranslucent = gui::Color32::from_rgba_premultiplied(10, 10, 10, 128);

}  // namespace ondrel::ecomp::testing
