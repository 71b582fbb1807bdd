/*
 * Converts between theme tokens and the toolkit's style in both directions. write_style spreads
 * tokens over a style, derive_from_style reads a full set back, and refresh_from_style updates
 * known tokens from the fields that differ between two styles. All three must agree on which style
 * field carries which token, for example accent in the selection fill and accent_strong in the
 * hyperlink colour. Reading back is not exact, since success has no style field and the hovered
 * fill is written as a blend, so a derived set can differ from the one written.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "ondrel/ecomp/theme.hpp"

namespace ondrel::ecomp {

namespace {

using gui::Color32;

// The toolkit style has no success colour; these are the presets' own.
constexpr Color32 kDarkSuccess = Color32::from_hex(0x34D399);
constexpr Color32 kLightSuccess = Color32::from_hex(0x0A7248);

std::uint8_t round_half_away(float v) {
    // Converting a float that is not a number, or one outside the target's range, to an integer is
    // undefined, so both cases are dealt with before the cast. Halves go up here: 127.5 becomes
    // 128.
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0F, 255.0F));
}

// Share of the accent that goes into accent_subtle. Deriving and refreshing both use it, and the
// presets' hand-written accent_subtle values agree with it.
float subtle_amount(bool dark) {
    return dark ? 0.14F : 0.08F;
}

gui::Shadow black_shadow(gui::Vec2 offset, std::uint8_t blur, std::uint8_t alpha) {
    // Premultiplied black has zero in its colour channels at any alpha, so the alpha alone sets
    // the strength.
    return {offset, blur, 0, Color32::from_rgba_premultiplied(0, 0, 0, alpha)};
}

void write_visuals(const ThemeTokens& t, gui::Visuals& v) {
    // Replaces the whole struct, so it must stay first: anything set on the visuals earlier is
    // lost, and fields not named below take the toolkit's defaults for this mode.
    v = t.dark ? gui::Visuals::dark() : gui::Visuals::light();
    v.override_text_color = t.text;
    v.weak_text_color = t.text_muted;
    v.text_edit_bg_color = t.surface_raised;
    v.extreme_bg_color = t.surface_raised;
    v.faint_bg_color = t.surface;
    v.panel_fill = t.background;
    v.window_fill = t.surface_raised;
    v.window_stroke = {1.0F, t.border};
    v.window_corner_radius = gui::CornerRadius::same(10);
    v.menu_corner_radius = gui::CornerRadius::same(10);
    const std::uint8_t blur = t.dark ? 36 : 30;
    const std::uint8_t shade = t.dark ? 150 : 38;
    v.window_shadow = black_shadow({0.0F, 10.0F}, blur, shade);
    v.popup_shadow = black_shadow({0.0F, t.dark ? 14.0F : 10.0F}, blur, shade);
    v.selection = {t.accent, {1.0F, t.on_accent}};
    v.hyperlink_color = t.accent_strong;
    v.warn_fg_color = t.warning;
    v.error_fg_color = t.danger;
    v.text_cursor = {{1.5F, t.accent_strong}};
    v.text_selection_strokes = {{1.5F, t.accent_strong}, {1.0F, t.text_muted}};
    v.handle_shape = gui::HandleShape::Circle;
    v.slider_trailing_fill = true;

    const auto radius = gui::CornerRadius::same(6);
    gui::Widgets& w = v.widgets;
    w.noninteractive.bg_stroke = {1.0F, t.border};
    w.noninteractive.fg_stroke = {1.0F, t.text};

    w.inactive.bg_fill = t.surface;
    // In the dark preset the red channel mixes 21 with 38 at 0.35: 13.65 + 13.3 = 26.95, stored as
    // 27.
    w.inactive.weak_bg_fill = theme_mix(t.surface, t.hover, 0.35F);
    w.inactive.bg_stroke = {1.0F, theme_mix(t.surface, t.border, 0.55F)};
    w.inactive.fg_stroke = {1.25F, t.text};
    w.inactive.corner_radius = radius;

    w.hovered.bg_fill = theme_mix(t.surface, t.accent, t.dark ? 0.14F : 0.06F);
    w.hovered.weak_bg_fill = theme_mix(t.surface_raised, t.accent, t.dark ? 0.14F : 0.07F);
    w.hovered.bg_stroke = {1.0F, theme_mix(t.border, t.accent, 0.55F)};
    w.hovered.fg_stroke = {1.5F, t.accent_strong};
    w.hovered.corner_radius = radius;
    w.hovered.expansion = 0.0F;

    // Pressed and open widgets share one look. The loop goes over pointers so that it writes into
    // the style itself and not into copies.
    for (gui::WidgetVisuals* pressed : {&w.active, &w.open}) {
        pressed->bg_fill = t.accent_subtle;
        pressed->weak_bg_fill = t.accent_subtle;
        pressed->bg_stroke = {1.0F, t.accent};
        pressed->fg_stroke = {1.5F, t.accent_strong};
        pressed->corner_radius = radius;
        pressed->expansion = 0.0F;
    }
}

// Changes only the fields it names, so other spacing keeps the value the incoming style had,
// unlike write_visuals.
void write_spacing(const ThemeTokens& t, gui::Spacing& s) {
    const bool c = t.comfortable;
    s.item_spacing = c ? gui::Vec2{8.0F, 8.0F} : gui::Vec2{6.0F, 4.0F};
    s.button_padding = c ? gui::Vec2{10.0F, 5.0F} : gui::Vec2{8.0F, 3.0F};
    // derive_from_style reads the density back from this height, with 28 as its threshold. Change
    // the two together, or a comfortable style would read back as a compact one.
    s.interact_size.y = c ? 28.0F : 24.0F;
    s.icon_width = c ? 16.0F : 14.0F;
    s.icon_width_inner = c ? 10.0F : 8.0F;
    s.icon_spacing = c ? 8.0F : 6.0F;
    s.menu_margin = gui::Margin::same(5.0F);
    s.slider_rail_height = 3.0F;

    gui::ScrollStyle& bar = s.scroll;
    bar.floating = true;
    bar.bar_width = 10.0F;
    bar.handle_min_length = 12.0F;
    bar.bar_inner_margin = 4.0F;
    bar.bar_outer_margin = 0.0F;
    bar.floating_width = 2.0F;
    bar.floating_allocated_width = 6.0F;
    bar.dormant_background_opacity = 1.0F;
    bar.active_background_opacity = 1.0F;
    bar.interact_background_opacity = 0.6F;
    bar.dormant_handle_opacity = 1.0F;
    bar.active_handle_opacity = 1.0F;
    bar.interact_handle_opacity = 0.6F;
    bar.foreground_color = false;
}

}  // namespace

// Linear blend from a at t = 0 to b at t = 1. The alpha of both inputs is ignored and the result
// is opaque. A t outside 0 to 1 extrapolates, and each channel is then clamped to a byte.
Color32 theme_mix(Color32 a, Color32 b, float t) {
    const auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return round_half_away(static_cast<float>(x) * (1.0F - t) + static_cast<float>(y) * t);
    };
    return Color32::from_rgb(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
}

Color32 theme_scale(Color32 c, float f) {
    // The toolkit's own alpha scaling is exactly this rounding.
    return c.gamma_multiply(f);
}

// Source-over for premultiplied colours: the base is scaled by what the top's alpha leaves, then
// the top is added as it is. An opaque base stays opaque.
Color32 theme_over(Color32 base, Color32 top) {
    const unsigned keep = 255U - top.a;
    const auto channel = [keep](std::uint8_t b, std::uint8_t t) {
        // Adding 127 makes the integer division round to nearest. With base 100 and a top channel
        // of 30 at alpha 128, keep is 127, 12827 / 255 gives 50, and the result is 80. The cap
        // below is needed because a top channel larger than its own alpha can push the sum past
        // 255.
        const unsigned v = (b * keep + 127U) / 255U + t;
        return static_cast<std::uint8_t>(std::min(v, 255U));
    };
    return Color32::from_rgba_premultiplied(channel(base.r, top.r), channel(base.g, top.g),
                                            channel(base.b, top.b), channel(base.a, top.a));
}

ThemeTokens ThemeTokens::dark_preset() {
    ThemeTokens t;
    t.background = Color32::from_hex(0x0E0F14);
    t.surface = Color32::from_hex(0x15171E);
    t.surface_raised = Color32::from_hex(0x1D202A);
    t.text = Color32::from_hex(0xF4F5FA);
    t.text_muted = Color32::from_hex(0x9CA2B2);
    t.border = Color32::from_hex(0x2D313F);
    t.accent = Color32::from_hex(0x4F5DF0);
    t.accent_strong = Color32::from_hex(0x94A3FF);
    t.on_accent = Color32::from_hex(0xFFFFFF);
    // Equals the surface mixed with 0.14 of the accent. For red that is 21 * 0.86 + 79 * 0.14 =
    // 29.12, or 0x1D. Work it out again when either colour changes.
    t.accent_subtle = Color32::from_hex(0x1D213B);
    t.hover = Color32::from_hex(0x262A36);
    t.danger = Color32::from_hex(0xFB7185);
    t.success = kDarkSuccess;
    t.warning = Color32::from_hex(0xFBBF24);
    t.reduced_motion = false;
    t.dark = true;
    t.comfortable = true;
    return t;
}

ThemeTokens ThemeTokens::light_preset() {
    ThemeTokens t;
    t.background = Color32::from_hex(0xF8F9FC);
    t.surface = Color32::from_hex(0xF0F2F7);
    t.surface_raised = Color32::from_hex(0xFFFFFF);
    t.text = Color32::from_hex(0x17191F);
    t.text_muted = Color32::from_hex(0x5C616E);
    t.border = Color32::from_hex(0xDFE3EC);
    t.accent = Color32::from_hex(0x4353FF);
    t.accent_strong = Color32::from_hex(0x3442D4);
    t.on_accent = Color32::from_hex(0xFFFFFF);
    // The same mix at the light share of 0.08: red is 240 * 0.92 + 67 * 0.08 = 226.16, or 0xE2.
    t.accent_subtle = Color32::from_hex(0xE2E5F8);
    t.hover = Color32::from_hex(0xE8EBF3);
    t.danger = Color32::from_hex(0xC41A38);
    t.success = kLightSuccess;
    t.warning = Color32::from_hex(0xA44800);
    t.reduced_motion = false;
    t.dark = false;
    t.comfortable = true;
    return t;
}

ThemeTokens ThemeTokens::derive_from_style(const gui::Style& style) {
    const gui::Visuals& v = style.visuals;
    ThemeTokens t;
    t.dark = v.dark_mode;
    t.background = v.panel_fill;
    // The faint colour may be translucent, so it is flattened onto the panel to give the colour
    // actually seen. An opaque one comes through unchanged.
    t.surface = theme_over(v.panel_fill, v.faint_bg_color);
    t.surface_raised = v.window_fill;
    t.text = v.text_color();
    t.text_muted = v.weak_text_color_or_default();
    t.border = v.widgets.noninteractive.bg_stroke.color;
    t.accent = v.selection.bg_fill;
    t.accent_strong = v.hyperlink_color;
    t.on_accent = v.selection.stroke.color;
    t.hover = v.widgets.hovered.weak_bg_fill;
    t.danger = v.error_fg_color;
    t.warning = v.warn_fg_color;
    // Needs surface, accent and dark, so it has to come after them.
    t.accent_subtle = theme_over(t.surface, theme_scale(t.accent, subtle_amount(t.dark)));
    t.success = t.dark ? kDarkSuccess : kLightSuccess;
    // Zero and negative times both mean reduced motion, which matches the 0 that write_style
    // stores. A time that is not a number compares false and leaves motion on.
    t.reduced_motion = style.animation_time <= 0.0F;
    t.comfortable = style.spacing.interact_size.y >= 28.0F;
    return t;
}

// `built` is the style recorded with the tokens and `current` the one now in force. A token moves
// only when its style field differs between the two, so an edit to one colour leaves unrelated
// tokens exact. Success and comfortable are not compared and carry over from `tokens`.
ThemeTokens ThemeTokens::refresh_from_style(const ThemeTokens& tokens, const gui::Style& built,
                                            const gui::Style& current) {
    if (&built == &current) return tokens;
    const gui::Visuals& b = built.visuals;
    const gui::Visuals& c = current.visuals;
    // After a switch between dark and light the old tokens no longer fit, so the whole set is
    // derived anew, success and comfortable included.
    if (b.dark_mode != c.dark_mode) return derive_from_style(current);

    ThemeTokens t = tokens;
    // Compares style with style, never token with style. That matters for hover, whose field is
    // written as a blend: comparing it with the token would report a change on an untouched style.
    const auto follow = [](Color32& token, Color32 was, Color32 now) {
        if (was != now) token = now;
    };
    follow(t.background, b.panel_fill, c.panel_fill);
    follow(t.surface_raised, b.window_fill, c.window_fill);
    follow(t.text, b.text_color(), c.text_color());
    follow(t.text_muted, b.weak_text_color_or_default(), c.weak_text_color_or_default());
    follow(t.border, b.widgets.noninteractive.bg_stroke.color,
           c.widgets.noninteractive.bg_stroke.color);
    follow(t.accent_strong, b.hyperlink_color, c.hyperlink_color);
    follow(t.on_accent, b.selection.stroke.color, c.selection.stroke.color);
    follow(t.hover, b.widgets.hovered.weak_bg_fill, c.widgets.hovered.weak_bg_fill);
    follow(t.danger, b.error_fg_color, c.error_fg_color);
    follow(t.warning, b.warn_fg_color, c.warn_fg_color);

    const bool faint_changed = b.faint_bg_color != c.faint_bg_color;
    // An opaque faint colour hides the panel under it.
    const bool panel_shows = b.panel_fill != c.panel_fill && !c.faint_bg_color.is_opaque();
    if (faint_changed || panel_shows) t.surface = theme_over(c.panel_fill, c.faint_bg_color);
    // accent_subtle depends on both the surface and the accent, so a change to either one
    // recomputes it. When neither moved, the token keeps its exact value.
    if (faint_changed || panel_shows || b.selection.bg_fill != c.selection.bg_fill) {
        t.accent = c.selection.bg_fill;
        t.accent_subtle = theme_mix(t.surface, t.accent, subtle_amount(t.dark));
    }
    // `!=` also holds when either time is not a number.
    if (built.animation_time != current.animation_time) {
        t.reduced_motion = current.animation_time <= 0.0F;
    }
    return t;
}

// The visuals must be written before the tooltip fields, because write_visuals assigns the whole
// struct and would wipe them.
void ThemeTokens::write_style(gui::Style& style) const {
    write_visuals(*this, style.visuals);
    write_spacing(*this, style.spacing);
    style.interaction.tooltip_delay = 0.45F;
    style.visuals.tooltip = {gui::CornerRadius::same(5),
                             {6.0F, 4.0F},
                             gui::FontId{12.0F, gui::FontFamily::Proportional, {}}};
    if (reduced_motion) {
        // The zero is also the mark by which derive_from_style and refresh_from_style recognise
        // reduced motion.
        style.animation_time = 0.0F;
        style.scroll_animation = {std::numeric_limits<float>::infinity(), 0.0F, 0.0F};
    } else {
        style.animation_time = 0.14F;
        style.scroll_animation = {1000.0F, 0.1F, 0.3F};
    }
}

// Turns the flag into a target of 0 or 1 and returns the eased value on the way there. Call it
// each frame with the same id, since the leg's progress is kept under that id. With reduced motion
// the value jumps straight to its target.
float ThemeTokens::animate_bool(gui::Context& ctx, gui::Id id, bool target, Easing easing,
                                float duration) const {
    return animate_transition(easing, ctx, id, reduced_motion, false, duration,
                              target ? 1.0F : 0.0F)
        .value;
}

}  // namespace ondrel::ecomp
