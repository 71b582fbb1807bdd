/*
 * Gives component tests a harness that draws with theme tokens, and ways to read back what was
 * painted. A test runs its widgets through ThemedHarness::frame, then reads the shape log of the
 * same context, either as typed shapes or as text lines. icon_shapes and contains_run work
 * together: the first records the lines an icon paints alone, the second looks for those lines
 * within a component's output.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp::testing {

// A harness whose every frame first applies the given tokens.
struct ThemedHarness {
    gui::testing::Harness h;
    ThemeTokens tokens = ThemeTokens::dark_preset();

    gui::FrameOutput frame(const std::function<void(gui::Ui&)>& body) {
        return h.frame([&](gui::Ui& ui) {
            apply_theme(tokens, ui);
            body(ui);
        });
    }
    // Repeats the same body so that what one frame stores, such as sizes or responses, is there
    // for the next. The frame outputs are dropped.
    void settle(const std::function<void(gui::Ui&)>& body, int frames = 2) {
        for (int i = 0; i < frames; ++i) frame(body);
    }
    [[nodiscard]] std::vector<std::string> shapes() const { return h.ctx.shape_log().describe(); }
    // Every logged shape of one kind, in paint order.
    template <class T>
    [[nodiscard]] std::vector<T> all() const {
        std::vector<T> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        // The paint order lists layer indices, so the result goes layer by layer and keeps the
        // order of the shapes within each. Shapes are copied out and do not depend on the log
        // afterwards.
        for (const auto index : log.paint_order()) {
            for (const auto& clipped : log.layers()[index].shapes) {
                if (const T* s = std::get_if<T>(&clipped.shape)) out.push_back(*s);
            }
        }
        return out;
    }
    template <class T>
    [[nodiscard]] std::vector<std::pair<gui::Rect, T>> all_clipped() const {
        // Like all(), but each shape is paired with its clip rectangle, for tests of what is cut
        // off.
        std::vector<std::pair<gui::Rect, T>> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const auto index : log.paint_order()) {
            for (const auto& clipped : log.layers()[index].shapes) {
                if (const T* s = std::get_if<T>(&clipped.shape)) out.emplace_back(clipped.clip, *s);
            }
        }
        return out;
    }
    [[nodiscard]] std::string_view text_of(const gui::TextShape& s) const {
        // A text shape holds only a handle that the log resolves, so pass shapes taken from this
        // same harness.
        return h.ctx.shape_log().text(s.text);
    }
    // The one-line width the toolkit gives a text: the measure the widgets
    // lay out with.
    [[nodiscard]] float width_of(std::string_view text, const gui::FontId& font) {
        float w = 0.0F;
        // Measuring takes a frame of its own, run without applying the tokens. The call therefore
        // advances the harness and is not a pure query.
        h.frame([&](gui::Ui& ui) {
            w = ui.ctx()
                    .layout(text, font, gui::TextWrap::None, std::numeric_limits<float>::infinity())
                    .size.x;
        });
        return w;
    }
};

// The shapes an icon leaves when painted on its own into `rect`.
inline std::vector<std::string> icon_shapes(std::uint8_t icon, gui::Rect rect,
                                            gui::Color32 colour) {
    // A fresh harness keeps other widgets' shapes out of the result. To match a component's lines,
    // the rect and colour must equal those the component paints with.
    gui::testing::Harness h;
    h.frame([&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        (void)paint_icon(icon, p, rect, colour);
    });
    return h.ctx.shape_log().describe();
}

// Whether `run` appears in `all` as consecutive lines.
inline bool contains_run(const std::vector<std::string>& all, const std::vector<std::string>& run) {
    if (run.empty()) return true;
    // Written as a sum because all.size() - run.size() would wrap around for a run longer than the
    // list. With sizes 2 and 3, 0 + 3 <= 2 fails at once and the answer is false.
    for (std::size_t i = 0; i + run.size() <= all.size(); ++i) {
        if (std::equal(run.begin(), run.end(), all.begin() + static_cast<std::ptrdiff_t>(i))) {
            return true;
        }
    }
    return false;
}

constexpr gui::Color32 hex(std::uint32_t v) {
    return gui::Color32::from_hex(v);
}

// The channels must already be scaled by alpha: half-transparent white is (128, 128, 128, 128),
// not (255, 255, 255, 128).
constexpr gui::Color32 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return gui::Color32::from_rgba_premultiplied(r, g, b, a);
}

}  // namespace ondrel::ecomp::testing
