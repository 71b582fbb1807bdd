// The hint of an empty field is read to its end or ends in "…" inside the
// room the field leaves it: never cut mid-word, never under the eye toggle or
// the key-hint chip.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ondrel/ecomp/search_field.hpp"
#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/test_support/layout_check.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Id;
using gui::Rect;
using gui::Ui;
using gui::testing::Harness;

// A piece of text as drawn. The string is a copy, so it does not depend on the log after it has
// been collected.
struct Drawn {
    std::string text;
    Rect rect;
};

// The texts of the frame, with the rect each one covers.
std::vector<Drawn> texts(const gui::ShapeLog& log) {
    // Filled in paint order, from the lowest layer up. The height of a rect is the font size, so
    // it is nominal, while the width is the one recorded for the text.
    std::vector<Drawn> out;
    for (const auto index : log.paint_order()) {
        for (const auto& c : log.layers()[index].shapes) {
            if (const auto* t = std::get_if<gui::TextShape>(&c.shape)) {
                out.push_back({std::string(log.text(t->text)),
                               Rect::from_min_size(t->pos, {t->width, t->font_size})});
            }
        }
    }
    return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
    // The length is compared first, because the unsigned subtraction would wrap round for a text
    // shorter than the tail.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

TEST(FieldPlaceholder, TooLongEndsInEllipsisLeftOfTheFieldsButtons) {
    struct Case {
        std::string_view name;
        std::string_view placeholder;
        float width;
        // How far in from the field's right edge the hint must end.
        float right_room;
        std::function<gui::Response(Ui&, std::string_view, float)> draw;
        bool elided;
    };
    // Shared by the fields of every case and captured by reference, so it must outlive the
    // closures that draw them.
    std::string text;
    auto secret = [&](Ui& ui, std::string_view hint, float width) {
        SecretFieldOptions o;
        o.id = Id::from_text("pw");
        o.text = &text;
        o.placeholder = hint;
        o.show_label = "Show secret";
        o.hide_label = "Hide secret";
        o.masked = true;
        o.width = width;
        return secret_field(ui, o);
    };
    auto search_field_with = [&](std::optional<std::string_view> chip) {
        // The chip is captured by value, because the returned closure is called after this one's
        // parameter is gone.
        return [&text, chip](Ui& ui, std::string_view hint, float width) {
            SearchFieldOptions o;
            o.id = Id::from_text("filter");
            o.text = &text;
            o.placeholder = hint;
            o.clear_label = "Clear search";
            o.shortcut_hint = chip;
            o.width = width;
            return search_field(ui, o).response;
        };
    };
    const auto search = search_field_with(std::nullopt);
    const auto search_with_chip = search_field_with("Ctrl+F");
    const std::vector<Case> cases = {
        {"secret, eye at the right", "Password (memory-only, never persisted)", 150, 22, secret,
         true},
        {"secret, short hint whole", "Password", 150, 22, secret, false},
        {"search", "Фильтр: seq, SSRC, PT, предупреждение...", 180, 8, search, true},
        {"search, short hint whole", "Filter", 180, 8, search, false},
        {"search left of its key hint", "Filtrer seq, SSRC, PT, alerte...", 200, 48,
         search_with_chip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        Harness h;
        apply_theme_to_ctx(ThemeTokens::dark_preset(), h.ctx);
        // The hint is drawn for an empty field, so the shared text is emptied before each case.
        text.clear();
        gui::Response r;
        for (int i = 0; i < 2; ++i)
            h.frame([&](Ui& ui) { r = c.draw(ui, c.placeholder, c.width); });
        // The field is the one widget in the frame and starts at the origin, so its rect can be
        // built from the width and a height of 28.
        const Rect field = Rect::from_min_size({0, 0}, {c.width, 28});
        std::optional<Drawn> hint;
        for (const Drawn& d : texts(h.ctx.shape_log())) {
            // An elided hint keeps just its beginning, so three bytes are compared. In the
            // Cyrillic hint that is one letter and half of the next, which still works because
            // bytes are compared, not letters.
            if (d.text.substr(0, 3) == c.placeholder.substr(0, 3)) hint = d;
        }
        ASSERT_TRUE(hint.has_value()) << "no hint drawn";
        EXPECT_EQ(ends_with(hint->text, "…"), c.elided) << hint->text;
        if (!c.elided) {
            // A hint that fits must be drawn unchanged, not merely without an ellipsis.
            EXPECT_EQ(hint->text, c.placeholder);
        }
        // With a width of 150 and 22 kept free, the hint has to end by 128; beside the key hint it
        // is 200 less 48, so 152. The 0.01 absorbs rounding.
        EXPECT_LE(hint->rect.max.x, field.max.x - c.right_room + 0.01F) << hint->text;
        EXPECT_TRUE(gui::testing::layout_offences(h.ctx.shape_log()).empty());
        // The whole hint stays the field's accessible name.
        const auto* node = h.ctx.accessibility().find(r.id);
        // Stops the test here when the field has no node, since the next line reads through the
        // pointer.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(h.ctx.accessibility().text(node->label), c.placeholder);
    }
}

}  // namespace
}  // namespace ondrel::ecomp
