/*
 * Holds the values that decide how the toolkit looks, as plain data compared by value. Style
 * gathers the rest: fonts by text style, Spacing, Interaction, Visuals and the animation settings.
 * Visuals in turn nests the per-state widget looks, built from small pieces such as Stroke,
 * CornerRadius and Shadow that painters also take directly. A Ui shares its Style through a
 * pointer to const, so a change means altering a copy and handing that to set_style.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"

namespace ondrel::gui {

struct Stroke {
    float width = 0.0F;
    Color32 color;

    // Either test is enough: a stroke of width 2 with alpha 0 is empty, and so is a default one,
    // whose width is 0.
    [[nodiscard]] constexpr bool is_empty() const { return width <= 0.0F || color.a == 0; }
    // Compares the fields, not what shows: a red and a blue stroke of width 0 are both empty yet
    // unequal.
    constexpr bool operator==(const Stroke&) const = default;
};

// Per-corner radii in points.
struct CornerRadius {
    // The order is left to right, top row first, not clockwise, so {4, 4, 0, 0} rounds the two top
    // corners. Radii are whole points from 0 to 255.
    std::uint8_t nw = 0;
    std::uint8_t ne = 0;
    std::uint8_t sw = 0;
    std::uint8_t se = 0;

    [[nodiscard]] static constexpr CornerRadius same(std::uint8_t r) { return {r, r, r, r}; }
    constexpr bool operator==(const CornerRadius&) const = default;
};

struct Shadow {
    Vec2 offset;
    std::uint8_t blur = 0;
    std::uint8_t spread = 0;
    Color32 color;
    constexpr bool operator==(const Shadow&) const = default;
};

enum class FontFamily : std::uint8_t { Proportional, Monospace, Named };

struct FontId {
    float size = 13.0F;
    FontFamily family = FontFamily::Proportional;
    std::string name;  // the family's name when `family` is Named
    // The name counts even when the family is not Named, so a leftover name makes two otherwise
    // equal proportional fonts differ.
    bool operator==(const FontId&) const = default;
};

enum class TextStyle : std::uint8_t { Small, Body, Monospace, Button, Heading };

struct WidgetVisuals {
    Color32 bg_fill;
    Color32 weak_bg_fill;
    Stroke bg_stroke;
    Stroke fg_stroke;
    CornerRadius corner_radius;
    float expansion = 0.0F;
    bool operator==(const WidgetVisuals&) const = default;
};

struct Widgets {
    // Its fg_stroke also colours ordinary text while no override is set, so a change here reaches
    // beyond widget outlines.
    WidgetVisuals noninteractive;
    WidgetVisuals inactive;
    WidgetVisuals hovered;
    WidgetVisuals active;
    WidgetVisuals open;
    bool operator==(const Widgets&) const = default;
};

struct Selection {
    Color32 bg_fill;
    Stroke stroke;
    bool operator==(const Selection&) const = default;
};

struct TextCursorStyle {
    Stroke stroke;
    bool operator==(const TextCursorStyle&) const = default;
};

enum class HandleShape : std::uint8_t { Circle, Rect };

// The box of a hover tooltip; its fill and stroke are the window's.
struct TooltipVisuals {
    CornerRadius corner_radius = CornerRadius::same(6);
    Vec2 margin{8.0F, 5.0F};
    std::optional<FontId> font;  // absent: the body text
    bool operator==(const TooltipVisuals&) const = default;
};

struct Visuals {
    bool dark_mode = true;
    std::optional<Color32> override_text_color;
    std::optional<Color32> weak_text_color;
    Widgets widgets;
    Selection selection;
    Color32 hyperlink_color;
    Color32 faint_bg_color;
    Color32 extreme_bg_color;
    Color32 text_edit_bg_color;
    Color32 code_bg_color;
    Color32 warn_fg_color;
    Color32 error_fg_color;
    CornerRadius window_corner_radius;
    Shadow window_shadow;
    Color32 window_fill;
    Stroke window_stroke;
    CornerRadius menu_corner_radius;
    Color32 panel_fill;
    Shadow popup_shadow;
    TooltipVisuals tooltip;
    TextCursorStyle text_cursor;
    std::pair<Stroke, Stroke> text_selection_strokes;  // primary, secondary
    HandleShape handle_shape = HandleShape::Circle;
    bool slider_trailing_fill = false;

    // A plain Visuals{} has dark_mode set, but its strokes all have width 0 and so count as empty.
    [[nodiscard]] static Visuals dark();
    [[nodiscard]] static Visuals light();
    // The colour of ordinary text: the override when set, else the
    // non-interactive foreground stroke.
    [[nodiscard]] Color32 text_color() const;
    [[nodiscard]] Color32 weak_text_color_or_default() const;
    bool operator==(const Visuals&) const = default;
};

struct Margin {
    // Braces fill left, right, top, bottom: {8, 8, 2, 2} gives 8 at the sides and 2 above and
    // below.
    float left = 0.0F;
    float right = 0.0F;
    float top = 0.0F;
    float bottom = 0.0F;
    [[nodiscard]] static constexpr Margin same(float v) { return {v, v, v, v}; }
    bool operator==(const Margin&) const = default;
};

struct ScrollStyle {
    bool floating = true;
    float bar_width = 10.0F;
    float handle_min_length = 12.0F;
    float bar_inner_margin = 4.0F;
    float bar_outer_margin = 0.0F;
    float floating_width = 2.0F;
    float floating_allocated_width = 6.0F;
    bool foreground_color = false;
    // Background and handle each have three opacities. By default both are 0 when dormant and rise
    // from there, the handle to 0.6 and then 1.
    float dormant_background_opacity = 0.0F;
    float active_background_opacity = 0.4F;
    float interact_background_opacity = 0.7F;
    float dormant_handle_opacity = 0.0F;
    float active_handle_opacity = 0.6F;
    float interact_handle_opacity = 1.0F;
    bool operator==(const ScrollStyle&) const = default;
};

struct Spacing {
    // Ui::item_spacing returns the Ui's own field, and set_item_spacing changes only that, so one
    // region can differ without a new Style.
    Vec2 item_spacing{8.0F, 3.0F};
    Vec2 button_padding{4.0F, 1.0F};
    Vec2 interact_size{40.0F, 18.0F};  // minimum size of an interactive widget
    float icon_width = 14.0F;
    float icon_width_inner = 8.0F;
    float icon_spacing = 4.0F;
    Margin menu_margin = Margin::same(6.0F);
    float slider_rail_height = 8.0F;
    ScrollStyle scroll;
    bool operator==(const Spacing&) const = default;
};

struct Interaction {
    float tooltip_delay = 0.5F;
    bool operator==(const Interaction&) const = default;
};

struct ScrollAnimation {
    float points_per_second = 1000.0F;
    float min_duration = 0.1F;
    float max_duration = 0.3F;
    bool operator==(const ScrollAnimation&) const = default;
};

struct Style {
    std::optional<FontId> override_font_id;
    // Text styles in use; a style may lack some.
    std::vector<std::pair<TextStyle, FontId>> text_styles;
    Spacing spacing;
    Interaction interaction;
    Visuals visuals;
    float animation_time = 1.0F / 12.0F;
    ScrollAnimation scroll_animation;

    [[nodiscard]] static Style dark();
    [[nodiscard]] static Style light();
    // Check the result for null, since text_styles need not hold each TextStyle; font_for returns
    // a value instead.
    [[nodiscard]] const FontId* text_style(TextStyle s) const;
    // Growing text_styles invalidates pointers to its entries, so don't keep one across an
    // insertion.
    FontId* text_style_mut(TextStyle s);
    // The font for a text style, falling back to the body text.
    [[nodiscard]] FontId font_for(TextStyle s) const;
    // The order of text_styles matters: the same pairs listed differently compare unequal.
    bool operator==(const Style&) const = default;
};

enum class Theme : std::uint8_t { Dark, Light };
// System has no counterpart in Theme, so it must be resolved to Dark or Light first; a cast would
// give a value that Theme does not name.
enum class ThemePreference : std::uint8_t { Dark, Light, System };

// Options of the text rasteriser, carried as a whole between styles.
struct TextOptions {
    float coverage_gamma = 1.0F;
    std::uint32_t max_texture_side = 2048;
    bool hinting = true;
    bool operator==(const TextOptions&) const = default;
};

}  // namespace ondrel::gui
