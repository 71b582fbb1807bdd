/*
 * Defines the dark and light themes and answers which colour or font a widget should use. The
 * light theme starts as a copy of the dark one and replaces fields, so whatever it leaves alone is
 * shared by both. Lookups go from the most specific setting to the most general: an override
 * first, then the theme's own value or table entry, then a fallback.
 */
#include "ondrel/gui/style.hpp"

#include <algorithm>

namespace ondrel::gui {

namespace {

Color32 gray(std::uint8_t v) {
    return Color32::from_rgb(v, v, v);
}

// A plain list searched from the front, so the first entry for a style wins. Keep a Body entry,
// because font_for() falls back to it for styles that are missing.
std::vector<std::pair<TextStyle, FontId>> default_text_styles() {
    return {{TextStyle::Small, {9.0F, FontFamily::Proportional, {}}},
            {TextStyle::Body, {12.5F, FontFamily::Proportional, {}}},
            {TextStyle::Monospace, {12.0F, FontFamily::Monospace, {}}},
            {TextStyle::Button, {12.5F, FontFamily::Proportional, {}}},
            {TextStyle::Heading, {18.0F, FontFamily::Proportional, {}}}};
}

}  // namespace

// Fields not assigned here keep the defaults of Visuals. A change here can also reach light(),
// which builds on this result.
Visuals Visuals::dark() {
    Visuals v;
    v.dark_mode = true;
    // Values are matched by position. The two fills share a type, as do the two strokes, so
    // swapping a pair still compiles and silently changes the look.
    v.widgets.noninteractive = {
        gray(27), gray(27), {1.0F, gray(60)}, {1.0F, gray(140)}, CornerRadius::same(2), 0.0F};
    v.widgets.inactive = {gray(60), gray(60), {}, {1.0F, gray(180)}, CornerRadius::same(2), 0.0F};
    v.widgets.hovered = {
        gray(70), gray(70), {1.0F, gray(150)}, {1.5F, gray(240)}, CornerRadius::same(3), 1.0F};
    v.widgets.active = {
        gray(55), gray(55), {1.0F, gray(255)}, {2.0F, gray(255)}, CornerRadius::same(2), 1.0F};
    v.widgets.open = {
        gray(45), gray(27), {1.0F, gray(60)}, {1.0F, gray(210)}, CornerRadius::same(2), 0.0F};
    v.selection = {Color32::from_rgb(0, 92, 128), {1.0F, Color32::from_rgb(192, 222, 255)}};
    v.hyperlink_color = Color32::from_rgb(90, 170, 255);
    v.faint_bg_color = Color32::from_rgba_premultiplied(5, 5, 5, 0);
    v.extreme_bg_color = gray(10);
    v.text_edit_bg_color = gray(10);
    v.code_bg_color = gray(64);
    v.warn_fg_color = Color32::from_rgb(255, 143, 0);
    v.error_fg_color = Color32::from_rgb(255, 0, 0);
    v.window_corner_radius = CornerRadius::same(6);
    // The offset moves the shadow 10 right and 20 down. The blur of 15 is drawn by the tessellator
    // as seven stacked rectangles.
    v.window_shadow = {{10.0F, 20.0F}, 15, 0, Color32::from_rgba_premultiplied(0, 0, 0, 96)};
    v.window_fill = gray(27);
    v.window_stroke = {1.0F, gray(60)};
    v.menu_corner_radius = CornerRadius::same(6);
    v.panel_fill = gray(27);
    v.popup_shadow = {{6.0F, 10.0F}, 8, 0, Color32::from_rgba_premultiplied(0, 0, 0, 96)};
    v.text_cursor = {{2.0F, Color32::from_rgb(192, 222, 255)}};
    v.text_selection_strokes = {{2.0F, Color32::from_rgb(192, 222, 255)}, {1.0F, gray(140)}};
    return v;
}

Visuals Visuals::light() {
    // The window and menu corner radii are not set below and so come from dark(). A new field
    // assigned there needs a line here if the light theme should differ.
    Visuals v = dark();
    v.dark_mode = false;
    v.widgets.noninteractive = {
        gray(248), gray(248), {1.0F, gray(190)}, {1.0F, gray(80)}, CornerRadius::same(2), 0.0F};
    v.widgets.inactive = {gray(230), gray(230), {}, {1.0F, gray(60)}, CornerRadius::same(2), 0.0F};
    v.widgets.hovered = {
        gray(220), gray(220), {1.0F, gray(105)}, {1.5F, gray(0)}, CornerRadius::same(3), 1.0F};
    v.widgets.active = {
        gray(165), gray(165), {1.0F, gray(0)}, {2.0F, gray(0)}, CornerRadius::same(2), 1.0F};
    v.widgets.open = {
        gray(220), gray(220), {1.0F, gray(160)}, {1.0F, gray(0)}, CornerRadius::same(2), 0.0F};
    v.selection = {Color32::from_rgb(144, 209, 255), {1.0F, Color32::from_rgb(0, 83, 125)}};
    v.hyperlink_color = Color32::from_rgb(0, 155, 255);
    v.faint_bg_color = Color32::from_rgba_premultiplied(5, 5, 5, 0);
    v.extreme_bg_color = gray(255);
    v.text_edit_bg_color = gray(255);
    v.code_bg_color = gray(230);
    v.warn_fg_color = Color32::from_rgb(255, 100, 0);
    v.error_fg_color = Color32::from_rgb(255, 0, 0);
    // Same geometry as the dark theme, but alpha falls from 96 to 25, about a tenth of full
    // opacity.
    v.window_shadow = {{10.0F, 20.0F}, 15, 0, Color32::from_rgba_premultiplied(0, 0, 0, 25)};
    v.window_fill = gray(248);
    v.window_stroke = {1.0F, gray(190)};
    v.panel_fill = gray(248);
    v.popup_shadow = {{6.0F, 10.0F}, 8, 0, Color32::from_rgba_premultiplied(0, 0, 0, 25)};
    v.text_cursor = {{2.0F, Color32::from_rgb(0, 83, 125)}};
    v.text_selection_strokes = {{2.0F, Color32::from_rgb(0, 83, 125)}, {1.0F, gray(80)}};
    return v;
}

// Without an override, ordinary text takes the foreground stroke colour of noninteractive widgets,
// so changing that stroke also recolours text.
Color32 Visuals::text_color() const {
    return override_text_color.value_or(widgets.noninteractive.fg_stroke.color);
}

// An explicit weak colour is used as it stands and beats even override_text_color. Otherwise the
// result derives from text_color(), so it follows an override.
Color32 Visuals::weak_text_color_or_default() const {
    if (weak_text_color) return *weak_text_color;
    // Ordinary text at the weak-text alpha.
    return text_color().gamma_multiply(0.6F);
}

Style Style::dark() {
    Style s;
    s.text_styles = default_text_styles();
    s.visuals = Visuals::dark();
    return s;
}

Style Style::light() {
    Style s = dark();
    // Replaces the visuals as a whole; text styles and other settings remain those of dark().
    s.visuals = Visuals::light();
    return s;
}

// Returns null when the style has no entry. The pointer refers into text_styles, so do not keep it
// across changes to that table.
const FontId* Style::text_style(TextStyle style) const {
    const auto it = std::find_if(text_styles.begin(), text_styles.end(),
                                 [style](const auto& entry) { return entry.first == style; });
    return it == text_styles.end() ? nullptr : &it->second;
}

FontId* Style::text_style_mut(TextStyle style) {
    // Sharing the const lookup keeps both versions in agreement. Dropping const is valid because
    // this method runs on a non-const object, so the entry it finds is mutable too.
    return const_cast<FontId*>(std::as_const(*this).text_style(style));
}

// Yields a font for whatever style is asked. An override applies to all styles, Monospace
// included. If Heading has no entry, Body's font is returned, and if Body is missing too, a
// default FontId.
FontId Style::font_for(TextStyle style) const {
    if (override_font_id) return *override_font_id;
    if (const auto* f = text_style(style)) return *f;
    if (const auto* body = text_style(TextStyle::Body)) return *body;
    return FontId{};
}

}  // namespace ondrel::gui
