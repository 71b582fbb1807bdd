/*
 * Draws a chart without a window and hands back what it painted, for tests to compare. A test sets
 * tokens, origin or width, calls draw, then asks for shapes or texts; the readers go through the
 * context's shape log and so describe the last pass. Input sent between two draws is seen by the
 * second.
 */
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::analysis::testing {

// The views' texts in English, from the product catalog.
inline ecomp::CatalogRef texts() {
    return {i18n::product_catalog_entries(), i18n::product_catalog_translations(),
            ecomp::LanguageId::English};
}

// A headless context that draws `body` in a region at `origin`, `width` wide,
// in the chosen theme, and reads back what was painted.
struct ChartHarness : gui::testing::Harness {
    // Applied afresh in each draw, so a test can switch themes between two draws.
    ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    gui::Vec2 origin{20.0F, 30.0F};
    float width = 400.0F;

    void draw(const std::function<void(gui::Ui&)>& body) {
        (void)frame([&](gui::Ui& root) {
            ecomp::apply_theme(tokens, root);
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(origin, {width, 2000.0F});
            (void)root.child(std::move(b), [&](gui::Ui& ui) { body(ui); });
        });
    }
    void settle_on(const std::function<void(gui::Ui&)>& body) {
        // Two passes, so that the second runs with what the first left in the context; the GOP
        // chart tests call this before sending pointer input.
        draw(body);
        draw(body);
    }

    // Every shape of the last pass in paint order.
    [[nodiscard]] std::vector<gui::Shape> shapes() const {
        std::vector<gui::Shape> out;
        const gui::ShapeLog& log = ctx.shape_log();
        // Layers are visited in paint order, not in storage order, so tests may rely on front()
        // and on the order of the results.
        for (const std::uint32_t i : log.paint_order()) {
            for (const auto& s : log.layers()[i].shapes) out.push_back(s.shape);
        }
        return out;
    }
    template <class T>
    [[nodiscard]] std::vector<T> shapes_of() const {
        std::vector<T> out;
        for (const auto& s : shapes()) {
            if (const T* t = std::get_if<T>(&s)) out.push_back(*t);
        }
        return out;
    }
    [[nodiscard]] std::string text_of(const gui::TextShape& t) const {
        // A text shape holds a handle that is resolved in the present log, so read it before
        // drawing again.
        return std::string(ctx.shape_log().text(t.text));
    }
    [[nodiscard]] std::vector<std::string> texts_drawn() const {
        std::vector<std::string> out;
        for (const auto& t : shapes_of<gui::TextShape>()) out.push_back(text_of(t));
        return out;
    }
    [[nodiscard]] std::optional<gui::TextShape> find_text(std::string_view text) const {
        for (const auto& t : shapes_of<gui::TextShape>()) {
            if (ctx.shape_log().text(t.text) == text) return t;
        }
        return std::nullopt;
    }
    // The first text that starts with `prefix` (a title that may be cut with "…").
    [[nodiscard]] std::optional<gui::TextShape> find_text_starting(std::string_view prefix) const {
        for (const auto& t : shapes_of<gui::TextShape>()) {
            if (ctx.shape_log().text(t.text).starts_with(prefix)) return t;
        }
        return std::nullopt;
    }
    [[nodiscard]] std::vector<gui::RectShape> rects_filled(gui::Color32 fill) const {
        std::vector<gui::RectShape> out;
        for (const auto& r : shapes_of<gui::RectShape>()) {
            // The whole colour must match, alpha included: a red at alpha 22 is not found when
            // solid red is asked for.
            if (r.fill == fill) out.push_back(r);
        }
        return out;
    }
};

}  // namespace ondrel::analysis::testing
