/*
 * Checks how theme tokens are turned into a gui style and read back from one. write_style maps
 * tokens onto a style; derive_from_style works tokens out from a style alone; refresh_from_style
 * starts from known tokens and takes over the fields in which a style differs from the one built
 * from them. The apply tests put this on a context, which remembers the tokens with the style
 * object it was given, so style pointers are compared to tell a rebuild from reuse. What resolving
 * returns depends on what was applied or set before it, so the order of calls matters.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;

// Takes 0xRRGGBB and gives an opaque colour, so hex(0) is solid black and not transparent.
constexpr Color32 hex(std::uint32_t rgb) {
    return Color32::from_hex(rgb);
}

// Turns a colour into text so that a failed comparison shows its channels, alpha included. Eight
// digits and the terminator fit the buffer.
std::string show(Color32 c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

// Mixing rounds once, while scaling and painting over rounds both layers separately, so the two
// can differ by one. In blue, 30 · 0.86 + 240 · 0.14 = 59.4 gives 59 (3B) when mixed; painted
// over, the accent's 34 and the surface's 26 add up to 60 (3C). Swapping one function for the
// other therefore changes colours.
TEST(ThemeColour, TheThreeRoundings) {
    const ThemeTokens d = ThemeTokens::dark_preset();
    struct Case {
        const char* what;
        Color32 got;
        Color32 want;
    };
    const std::vector<Case> cases = {
        // accent_subtle as refreshing computes it, and as deriving does.
        {"mix subtle", theme_mix(d.surface, d.accent, 0.14F), hex(0x1D213B)},
        {"over subtle", theme_over(d.surface, theme_scale(d.accent, 0.14F)), hex(0x1D213C)},
        {"scale", theme_scale(d.accent, 0.14F), Color32::from_rgba_premultiplied(11, 13, 34, 36)},
        {"scale alpha", theme_scale(Color32::from_rgba_premultiplied(10, 20, 30, 40), 0.5F),
         Color32::from_rgba_premultiplied(5, 10, 15, 20)},
        {"scale clamps", theme_scale(hex(0x808080), 3.0F), Color32::from_rgb(255, 255, 255)},
        // Halves go away from zero: 0.5·1 + 0.5·2 = 1.5 → 2.
        {"mix half", theme_mix(hex(0x010101), hex(0x020202), 0.5F), hex(0x020202)},
        {"mix ends", theme_mix(hex(0x102030), hex(0xF0E0D0), 0.0F), hex(0x102030)},
        {"mix opaque", theme_mix(Color32::from_rgba_premultiplied(10, 10, 10, 10), hex(0), 0.0F),
         hex(0x0A0A0A)},
        {"over opaque top", theme_over(hex(0x123456), hex(0xABCDEF)), hex(0xABCDEF)},
        {"over clear top", theme_over(hex(0x123456), Color32::transparent()), hex(0x123456)},
        // (200·155 + 127) / 255 = 122, + 200 saturates.
        {"over saturates",
         theme_over(hex(0xC8C8C8), Color32::from_rgba_premultiplied(200, 0, 0, 100)),
         Color32::from_rgba_premultiplied(255, 122, 122, 255)},
    };
    for (const Case& c : cases) EXPECT_EQ(show(c.got), show(c.want)) << c.what;
}

// Starts from the stock dark style, so fields the mapping leaves alone can be compared with stock
// values.
gui::Style written(const ThemeTokens& tokens) {
    gui::Style style = gui::Style::dark();
    tokens.write_style(style);
    return style;
}

// Apart from one stock fill, the expected colours are written out and not computed from the
// tokens, so a change to the preset or to the mapping shows up here.
TEST(ThemeStyle, DarkPresetWidgetColours) {
    const gui::Style s = written(ThemeTokens::dark_preset());
    const gui::Widgets& w = s.visuals.widgets;
    struct Case {
        const char* what;
        Color32 got;
        Color32 want;
    };
    const std::vector<Case> cases = {
        {"inactive fill", w.inactive.bg_fill, hex(0x15171E)},
        {"inactive weak fill", w.inactive.weak_bg_fill, hex(0x1B1E26)},
        {"inactive stroke", w.inactive.bg_stroke.color, hex(0x222530)},
        {"inactive text", w.inactive.fg_stroke.color, hex(0xF4F5FA)},
        {"hovered fill", w.hovered.bg_fill, hex(0x1D213B)},
        {"hovered weak fill", w.hovered.weak_bg_fill, hex(0x242946)},
        {"hovered stroke", w.hovered.bg_stroke.color, hex(0x4049A0)},
        {"hovered text", w.hovered.fg_stroke.color, hex(0x94A3FF)},
        {"active fill", w.active.bg_fill, hex(0x1D213B)},
        {"open stroke", w.open.bg_stroke.color, hex(0x4F5DF0)},
        {"noninteractive stroke", w.noninteractive.bg_stroke.color, hex(0x2D313F)},
        {"noninteractive fill keeps the base", w.noninteractive.bg_fill,
         gui::Visuals::dark().widgets.noninteractive.bg_fill},
        {"window shadow", s.visuals.window_shadow.color,
         Color32::from_rgba_premultiplied(0, 0, 0, 150)},
        {"selection", s.visuals.selection.bg_fill, hex(0x4F5DF0)},
        {"cursor", s.visuals.text_cursor.stroke.color, hex(0x94A3FF)},
    };
    for (const Case& c : cases) EXPECT_EQ(show(c.got), show(c.want)) << c.what;

    EXPECT_EQ(w.inactive.fg_stroke.width, 1.25F);
    EXPECT_EQ(w.hovered.fg_stroke.width, 1.5F);
    EXPECT_EQ(w.inactive.corner_radius, gui::CornerRadius::same(6));
    // Inactive widgets keep the stock expansion, while the hovered one is set to 0, so it does not
    // add to a widget's size under the pointer.
    EXPECT_EQ(w.inactive.expansion, gui::Visuals::dark().widgets.inactive.expansion);
    EXPECT_EQ(w.hovered.expansion, 0.0F);
    EXPECT_EQ(s.visuals.window_shadow.offset, (gui::Vec2{0.0F, 10.0F}));
    EXPECT_EQ(s.visuals.popup_shadow.offset, (gui::Vec2{0.0F, 14.0F}));
    EXPECT_EQ(s.visuals.window_shadow.blur, 36);
    EXPECT_EQ(s.visuals.window_corner_radius, gui::CornerRadius::same(10));
    EXPECT_TRUE(s.visuals.slider_trailing_fill);
    EXPECT_TRUE(s.visuals.dark_mode);
    EXPECT_EQ(s.spacing.interact_size.y, 28.0F);
    EXPECT_EQ(s.spacing.item_spacing, (gui::Vec2{8.0F, 8.0F}));
    EXPECT_EQ(s.spacing.scroll.interact_handle_opacity, 0.6F);
    EXPECT_EQ(s.interaction.tooltip_delay, 0.45F);
    EXPECT_EQ(s.animation_time, 0.14F);
    EXPECT_EQ(s.scroll_animation, (gui::ScrollAnimation{1000.0F, 0.1F, 0.3F}));
}

TEST(ThemeStyle, LightCompactReducedMotion) {
    ThemeTokens t = ThemeTokens::light_preset();
    t.comfortable = false;
    t.reduced_motion = true;
    gui::Style incoming = gui::Style::dark();
    incoming.text_styles.clear();  // not the mapping's to touch
    gui::Style s = incoming;
    t.write_style(s);
    EXPECT_FALSE(s.visuals.dark_mode);
    EXPECT_TRUE(s.text_styles.empty());
    // The incoming style was dark, so finding the light stock fill shows that the visuals are
    // replaced from the matching stock set, not patched field by field.
    EXPECT_EQ(s.visuals.widgets.noninteractive.bg_fill,
              gui::Visuals::light().widgets.noninteractive.bg_fill);
    // The light theme tints more weakly: 6 % of accent over the surface, where the dark one uses
    // 14 %.
    EXPECT_EQ(show(s.visuals.widgets.hovered.bg_fill), show(theme_mix(t.surface, t.accent, 0.06F)));
    EXPECT_EQ(show(s.visuals.widgets.hovered.weak_bg_fill),
              show(theme_mix(t.surface_raised, t.accent, 0.07F)));
    EXPECT_EQ(s.visuals.popup_shadow.offset, (gui::Vec2{0.0F, 10.0F}));
    EXPECT_EQ(s.visuals.popup_shadow.blur, 30);
    EXPECT_EQ(s.visuals.popup_shadow.color.a, 38);
    EXPECT_EQ(s.spacing.interact_size.y, 24.0F);
    // Density sets the height; the width keeps whatever the incoming style had.
    EXPECT_EQ(s.spacing.interact_size.x, incoming.spacing.interact_size.x);
    EXPECT_EQ(s.spacing.button_padding, (gui::Vec2{8.0F, 3.0F}));
    EXPECT_EQ(s.spacing.icon_width, 14.0F);
    EXPECT_EQ(s.animation_time, 0.0F);
    // With reduced motion, infinite speed and a maximum duration of zero make scrolling jump to
    // its target.
    EXPECT_TRUE(std::isinf(s.scroll_animation.points_per_second));
    EXPECT_EQ(s.scroll_animation.max_duration, 0.0F);
}

// Writing tokens to a style and deriving them again is not an exact round trip: two tokens come
// back changed and the others must match. Keeping the original tokens takes refresh_from_style.
TEST(ThemeTokensDerive, FromWrittenAndDefaultStyles) {
    ThemeTokens want = ThemeTokens::dark_preset();
    want.accent_subtle = hex(0x1D213C);  // source-over of the scaled accent
    want.hover = hex(0x242946);          // the hovered weak fill, not the hover token
    EXPECT_EQ(ThemeTokens::derive_from_style(written(ThemeTokens::dark_preset())), want);

    const ThemeTokens plain = ThemeTokens::derive_from_style(gui::Style::dark());
    // The success colour goes by the style's mode, with one value for dark and another for light.
    // The stock dark style also counts as compact.
    EXPECT_EQ(plain.success, hex(0x34D399));
    EXPECT_FALSE(plain.comfortable);
    EXPECT_TRUE(plain.dark);
    EXPECT_FALSE(plain.reduced_motion);
    const ThemeTokens light = ThemeTokens::derive_from_style(gui::Style::light());
    EXPECT_EQ(light.success, hex(0x0A7248));
    EXPECT_FALSE(light.dark);

    gui::Style still = gui::Style::dark();
    // An animation time of zero is read as a wish for reduced motion.
    still.animation_time = 0.0F;
    EXPECT_TRUE(ThemeTokens::derive_from_style(still).reduced_motion);
}

TEST(ThemeTokensRefresh, FollowsChangedFields) {
    const ThemeTokens tokens = ThemeTokens::dark_preset();
    const gui::Style built = written(tokens);
    // An unchanged style returns the tokens exactly, including the two that deriving would alter.
    // The second call passes a copy, so equal content is enough and the object need not be the
    // same.
    EXPECT_EQ(ThemeTokens::refresh_from_style(tokens, built, built), tokens);
    EXPECT_EQ(ThemeTokens::refresh_from_style(tokens, built, gui::Style(built)), tokens);

    gui::Style changed = built;
    changed.visuals.selection.bg_fill = hex(0xFF0000);
    changed.visuals.hyperlink_color = hex(0x00FF00);
    changed.spacing.interact_size.y = 10.0F;  // comfortable is kept
    // The accent follows the selection fill and accent_strong the link colour. accent_subtle is
    // computed anew because the accent is one of its inputs, though no style field for it was
    // touched.
    ThemeTokens got = ThemeTokens::refresh_from_style(tokens, built, changed);
    EXPECT_EQ(got.accent, hex(0xFF0000));
    EXPECT_EQ(got.accent_subtle, theme_mix(tokens.surface, hex(0xFF0000), 0.14F));
    EXPECT_EQ(got.accent_strong, hex(0x00FF00));
    EXPECT_EQ(got.success, tokens.success);
    EXPECT_TRUE(got.comfortable);
    EXPECT_EQ(got.hover, tokens.hover);  // the hovered weak fill did not change

    // An opaque faint colour hides a changed panel; a translucent one shows it.
    gui::Style panel = built;
    panel.visuals.panel_fill = hex(0x000000);
    // The surface is the faint colour painted over the panel fill, and accent_subtle is mixed from
    // surface and accent. A new panel fill thus reaches accent_subtle only if the surface changes
    // on the way.
    got = ThemeTokens::refresh_from_style(tokens, built, panel);
    EXPECT_EQ(got.background, hex(0x000000));
    EXPECT_EQ(got.surface, tokens.surface);
    EXPECT_EQ(got.accent_subtle, tokens.accent_subtle);
    // Premultiplied 10 at alpha 10 over black gives an opaque 0A0A0A, so the surface changes now,
    // and accent_subtle with it.
    panel.visuals.faint_bg_color = Color32::from_rgba_premultiplied(10, 10, 10, 10);
    got = ThemeTokens::refresh_from_style(tokens, built, panel);
    EXPECT_EQ(got.surface, theme_over(hex(0x000000), panel.visuals.faint_bg_color));
    EXPECT_EQ(got.accent_subtle, theme_mix(got.surface, tokens.accent, 0.14F));

    gui::Style motion = built;
    // NaN differs from the built time but is not zero, so it must not switch reduced motion on.
    motion.animation_time = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ThemeTokens::refresh_from_style(tokens, built, motion).reduced_motion);
    motion.animation_time = 0.0F;
    EXPECT_TRUE(ThemeTokens::refresh_from_style(tokens, built, motion).reduced_motion);

    // Another dark-mode flag re-derives everything.
    gui::Style flipped = built;
    // The colours in this style are still the dark ones; the flag alone is enough to drop the
    // known tokens.
    flipped.visuals.dark_mode = false;
    EXPECT_EQ(ThemeTokens::refresh_from_style(tokens, built, flipped),
              ThemeTokens::derive_from_style(flipped));
}

// Takes one context through a row of states in which later steps build on earlier ones, so they
// cannot be reordered. first points to the last style built and is taken again after a rebuild
// that later checks refer to.
TEST(ThemeApply, RebuildsOnlyWhenSomethingChanged) {
    gui::testing::Harness h;
    // Nothing applied: tokens come from the style.
    h.frame([](gui::Ui& ui) {
        EXPECT_EQ(ThemeTokens::resolve_for_ui(ui), ThemeTokens::derive_from_style(ui.style()));
    });
    EXPECT_EQ(ThemeTokens::resolve_for_ctx(h.ctx), ThemeTokens::derive_from_style(*h.ctx.style()));
    EXPECT_FALSE(load_ctx_theme(h.ctx).has_value());

    const ThemeTokens dark = ThemeTokens::dark_preset();
    gui::TextOptions text;
    text.hinting = false;
    // Set for the dark theme alone; applying the tokens must carry it over to the light one, which
    // is checked after the frame.
    h.ctx.set_text_options(gui::Theme::Dark, text);
    std::shared_ptr<const gui::Style> first;
    h.frame([&](gui::Ui& ui) {
        apply_theme(dark, ui);
        first = h.ctx.style();
        EXPECT_EQ(ui.style_ptr(), first);  // the root draws with it in the same frame
        EXPECT_EQ(ThemeTokens::resolve_for_ui(ui), dark);
    });
    EXPECT_EQ(h.ctx.text_options(gui::Theme::Light), text);
    // The remembered style is the very object the context uses, not an equal copy.
    EXPECT_EQ(load_ctx_theme(h.ctx)->style, first);
    EXPECT_EQ(ThemeTokens::resolve_for_ctx(h.ctx), dark);

    apply_theme_to_ctx(dark, h.ctx);
    // Same tokens and same style object, so nothing is rebuilt and the pointer stays. Applying the
    // theme again and again therefore makes no new styles.
    EXPECT_EQ(h.ctx.style(), first);

    // Different tokens rebuild.
    ThemeTokens compact = dark;
    compact.comfortable = false;
    apply_theme_to_ctx(compact, h.ctx);
    EXPECT_NE(h.ctx.style(), first);
    EXPECT_EQ(h.ctx.style()->spacing.interact_size.y, 24.0F);
    // Going back to the dark tokens is a change as well, so first has to be read again before it
    // serves as the base of the next step.
    apply_theme_to_ctx(dark, h.ctx);
    first = h.ctx.style();

    // Someone else's style replaces ours: rebuilt, starting from theirs.
    auto theirs = std::make_shared<gui::Style>(*first);
    theirs->override_font_id = gui::FontId{20.0F, gui::FontFamily::Monospace, {}};
    h.ctx.set_style(theirs);
    apply_theme_to_ctx(dark, h.ctx);
    // The result is a new object that starts from the contents of theirs, so the font override
    // survives while the token-driven fields are written again.
    EXPECT_NE(h.ctx.style(), theirs);
    EXPECT_EQ(h.ctx.style()->override_font_id, theirs->override_font_id);
    first = h.ctx.style();

    // The system going light while the tokens say dark.
    h.ctx.set_theme_preference(gui::ThemePreference::System);
    // Following the system would now make the light style active. Applying dark tokens sets the
    // preference to Dark outright, so the system's choice no longer counts.
    h.ctx.set_system_theme(gui::Theme::Light);
    apply_theme_to_ctx(dark, h.ctx);
    EXPECT_EQ(h.ctx.theme_preference(), gui::ThemePreference::Dark);
    EXPECT_TRUE(h.ctx.style()->visuals.dark_mode);
    EXPECT_EQ(ThemeTokens::resolve_for_ctx(h.ctx), dark);

    // Light tokens make the light style the active one.
    apply_theme_to_ctx(ThemeTokens::light_preset(), h.ctx);
    EXPECT_EQ(h.ctx.theme_preference(), gui::ThemePreference::Light);
    EXPECT_FALSE(h.ctx.style()->visuals.dark_mode);
    EXPECT_EQ(ThemeTokens::resolve_for_ctx(h.ctx), ThemeTokens::light_preset());

    // A context whose style was taken away gets one again.
    h.ctx.set_style(nullptr);
    // Resolving has to work with no style set. It returns tokens with comfortable off, as deriving
    // from the stock dark style does.
    EXPECT_FALSE(ThemeTokens::resolve_for_ctx(h.ctx).comfortable);
    apply_theme_to_ctx(ThemeTokens::light_preset(), h.ctx);
    ASSERT_NE(h.ctx.style(), nullptr);
    EXPECT_EQ(ThemeTokens::resolve_for_ctx(h.ctx), ThemeTokens::light_preset());
}

// The edited style is compared with the one built when the theme was applied. The accent follows
// the edit and accent_subtle is mixed again, while success stays, and so does comfortable although
// the height is now 12.
TEST(ThemeApply, LaterStyleEditsShowInResolvedTokens) {
    gui::testing::Harness h;
    const ThemeTokens dark = ThemeTokens::dark_preset();
    apply_theme_to_ctx(dark, h.ctx);
    auto edited = std::make_shared<gui::Style>(*h.ctx.style());
    edited->visuals.selection.bg_fill = hex(0x00AA00);
    edited->spacing.interact_size.y = 12.0F;
    h.ctx.set_style(edited);
    const ThemeTokens got = ThemeTokens::resolve_for_ctx(h.ctx);
    EXPECT_EQ(got.accent, hex(0x00AA00));
    EXPECT_EQ(got.accent_subtle, theme_mix(dark.surface, hex(0x00AA00), 0.14F));
    EXPECT_EQ(got.success, dark.success);
    EXPECT_TRUE(got.comfortable);

    // Changes the object the context already holds, with no second set_style call. Resolving reads
    // the style anew, sees the flag and derives everything.
    edited->visuals.dark_mode = false;
    EXPECT_EQ(ThemeTokens::resolve_for_ctx(h.ctx), ThemeTokens::derive_from_style(*edited));
}

TEST(ThemeApply, ScopedThemeInsideOnly) {
    gui::testing::Harness h;
    const ThemeTokens dark = ThemeTokens::dark_preset();
    ThemeTokens scoped = ThemeTokens::light_preset();
    // A changed accent sets these tokens apart from the plain light preset, so a match inside the
    // scope proves that the given tokens arrived.
    scoped.accent = hex(0x123456);
    h.frame([&](gui::Ui& ui) {
        apply_theme(dark, ui);
        // The callback's return value comes back as shown.inner; the later call shows that a
        // callback returning nothing is accepted too.
        const auto shown = show_with_scoped_theme(ui, scoped, [&](gui::Ui& inner) {
            EXPECT_EQ(ThemeTokens::resolve_for_ui(inner), scoped);
            // Grandchildren see their ancestor's tag.
            inner.vertical(
                [&](gui::Ui& deeper) { EXPECT_EQ(ThemeTokens::resolve_for_ui(deeper), scoped); });
            return 7;
        });
        EXPECT_EQ(shown.inner, 7);
        show_with_scoped_theme(ui, scoped, [](gui::Ui&) {});
        // The scope ends with the call, so the parent and children made afterwards resolve to the
        // applied dark tokens again.
        EXPECT_EQ(ThemeTokens::resolve_for_ui(ui), dark);
        ui.vertical([&](gui::Ui& other) { EXPECT_EQ(ThemeTokens::resolve_for_ui(other), dark); });
    });
}

TEST(ThemeTokensAnimate, BoolTransition) {
    gui::testing::Harness h;
    ThemeTokens t = ThemeTokens::dark_preset();
    // The same id in all three frames ties the calls to one transition; a new id would start
    // another.
    const gui::Id id = gui::Id::from_text("card");
    h.frame(
        [&](gui::Ui&) { EXPECT_EQ(t.animate_bool(h.ctx, id, false, Easing::Linear, 0.2F), 0.0F); });
    h.frame([&](gui::Ui&) {
        // The target has just changed from false to true, so the value must not have arrived yet.
        // How far it has come depends on the frame's time step, so a range is checked.
        const float v = t.animate_bool(h.ctx, id, true, Easing::Linear, 0.2F);
        EXPECT_GE(v, 0.0F);
        EXPECT_LT(v, 1.0F);
    });
    // From here the 0.2 s duration is ignored and the target value comes back at once, even though
    // the transition was still under way.
    t.reduced_motion = true;
    h.frame(
        [&](gui::Ui&) { EXPECT_EQ(t.animate_bool(h.ctx, id, true, Easing::Linear, 0.2F), 1.0F); });
}

}  // namespace
}  // namespace ondrel::ecomp
