/*
 * Pins how wide the secret field, the search field, the select button and the select popup come
 * out for a given request and free space. The first and last tests call the width functions
 * directly with numbers, infinity and NaN. The middle test draws real fields in a harness with the
 * kit's fonts and theme, then reads the rectangles back from the accessibility log. It compares
 * those rectangles with the measured width of the placeholder, so it also depends on font metrics
 * and control sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/field_frame/field_frame.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/search_field.hpp"
#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/ecomp/select.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(FieldWidths, OneTableForTheThreeWidgets) {
    struct Case {
        float available;
        std::optional<float> request;
        float secret;
        float search;
        float select_button;
    };
    // The request is raised to the widget's floor first and cut to the free width second: 30
    // becomes 64 with 500 free, but 50 with 50 free. The two fields stop shrinking at 24, the
    // select button at 72. A NaN or infinite request takes all of a finite width, while an
    // infinite or NaN free width sets no cap, so 900 stays 900.
    const std::vector<Case> cases = {
        {500, std::nullopt, 260, 280, 180},
        {200, std::nullopt, 200, 200, 180},
        {500, 10.0F, 64, 72, 72},
        {500, 30.0F, 64, 72, 72},
        {50, 30.0F, 50, 50, 72},
        {10, 30.0F, 24, 24, 72},
        {0, std::nullopt, 24, 24, 72},
        {500, 900.0F, 500, 500, 500},
        {500, nan, 500, 500, 500},
        {500, inf, 500, 500, 500},
        {inf, std::nullopt, 260, 280, 180},
        {inf, 10.0F, 64, 72, 72},
        {inf, 900.0F, 900, 900, 900},
        {inf, nan, 240, 240, 180},
        {nan, std::nullopt, 260, 280, 180},
        {nan, 10.0F, 64, 72, 72},
        {nan, 900.0F, 900, 900, 900},
        {nan, nan, 240, 240, 180},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.available) + " / " +
                                 (c.request ? std::to_string(*c.request) : std::string("none"));
        // The numbers passed are the width without a request and the floor: 260 and 64 here, 280
        // and 72 for search. The select button takes neither as an argument. Exact comparison also
        // catches a NaN that slips through, since NaN equals nothing.
        EXPECT_EQ(resolve_field_width(c.request, 260.0F, 64.0F, c.available), c.secret) << name;
        EXPECT_EQ(resolve_field_width(c.request, 280.0F, 72.0F, c.available), c.search) << name;
        EXPECT_EQ(select_button_width(c.request, c.available), c.select_button) << name;
    }
}

// The product's placeholders are read whole: a field's text area ends
// before its icons (the reveal eye, the search glyph) and still holds them.
TEST(FieldWidths, PlaceholdersFitBetweenTheIcons) {
    struct Case {
        std::string_view placeholder;
        float width;
        ControlSize size;
        bool search;
        bool comfortable;
    };
    const Case cases[] = {
        {"Password (memory-only, never persisted)", 230.0F, ControlSize::Small, false, true},
        {"Filter seq, SSRC, PT, warning...", 190.0F, ControlSize::Auto, true, true},
        {"Filter seq, SSRC, PT, warning...", 190.0F, ControlSize::Auto, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placeholder) + (c.comfortable ? " comfortable" : " compact"));
        gui::testing::Harness h;
        // Fonts and theme go in before the first frame, because both the field's layout and the
        // measurement below depend on them.
        install_fonts(h.ctx);
        ThemeTokens tokens = ThemeTokens::dark_preset();
        tokens.comfortable = c.comfortable;
        apply_theme_to_ctx(tokens, h.ctx);
        // The options keep a pointer to this string, so it has to outlive both frames.
        std::string text;
        const auto body = [&](gui::Ui& ui) {
            if (c.search) {
                SearchFieldOptions o;
                o.id = gui::Id::from_text("search");
                o.text = &text;
                o.width = c.width;
                o.size = c.size;
                o.placeholder = c.placeholder;
                o.clear_label = "Clear search";
                (void)search_field(ui, o);
            } else {
                SecretFieldOptions o;
                o.id = gui::Id::from_text("pass");
                o.text = &text;
                o.masked = true;
                o.width = c.width;
                o.size = c.size;
                o.placeholder = c.placeholder;
                o.show_label = "Show secret";
                o.hide_label = "Hide secret";
                (void)secret_field(ui, o);
            }
        };
        h.frame(body);
        h.frame(body);
        const gui::AccessibilityLog& log = h.ctx.accessibility();
        std::optional<gui::Rect> area;
        std::optional<gui::Rect> eye;
        // The eye is found by the label it carries while the text is masked. A search field has no
        // such node, so an empty `eye` later selects the check for the search glyph.
        for (const gui::AccessNode& n : log.nodes()) {
            if (n.role == gui::Role::TextInput) area = n.rect;
            if (log.text(n.label) == "Show secret") eye = n.rect;
        }
        ASSERT_TRUE(area);
        // The field is taken to start at x = 0, so the search text may begin no further left than
        // 15 + 7.25 = 22.25.
        const float field_left = 0.0F;
        // The size comes from the same metrics for this control size and density; measuring at
        // another size would make the comparison meaningless.
        const float font = control_metrics(c.size, c.comfortable).font_size;
        const float needed = h.ctx
                                 .layout(c.placeholder, {font, gui::FontFamily::Proportional, {}},
                                         gui::TextWrap::None, 0.0F)
                                 .size.x;
        EXPECT_LE(needed, area->width());
        if (eye) {
            // The eye's own 14.5-point glyph, centred in its button.
            EXPECT_LE(area->max.x, eye->center().x - 7.25F);
        } else {
            // The search glyph: 14.5 points centred 15 from the left edge.
            EXPECT_GE(area->min.x, field_left + 15.0F + 7.25F);
        }
    }
}

// Arguments are the requested button width, the popup width, the free width and the screen width.
TEST(FieldWidths, SelectPopup) {
    // Popup: min(max(screen - 24, 140), popup_width or max(button before the floor, 220)).
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 800), 220.0F);
    EXPECT_EQ(select_popup_width(std::nullopt, std::nullopt, 100, 800), 220.0F);
    // The request of 400 is cut to the 300 free before it is compared with 220.
    EXPECT_EQ(select_popup_width(400.0F, std::nullopt, 300, 800), 300.0F);
    EXPECT_EQ(select_popup_width(400.0F, std::nullopt, 800, 300), 276.0F);
    // The screen limit beats an explicit popup width: 500 becomes 200 - 24 = 176, below the usual
    // 220.
    EXPECT_EQ(select_popup_width(30.0F, 500.0F, 800, 200), 176.0F);
    // 50 - 24 leaves 26, which is raised to 140, so the popup may be wider than the screen.
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 50), 140.0F);
}

}  // namespace
}  // namespace ondrel::ecomp
