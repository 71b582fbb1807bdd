/*
 * Measures, places and paints a text button with its optional dot, icons and shortcut hint.
 * show_button_inner resolves theme and colours, measures the content once, allocates the rect,
 * records the accessibility info and then paints from left to right, with x as the running pen
 * position. button_width goes through the same measuring code, so a caller can learn a button's
 * natural width without showing it. Hover fade, fill and focus ring come from the detail helpers
 * shared with the icon buttons.
 */
#include "ondrel/ecomp/button.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "button_surface.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/tone_color.hpp"
#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kIconGap = 6.0F;
// The dot's centre lies 3.5 into its slot with a radius of 3.2, so it covers 0.3 to 6.7 and leaves
// 6.3 of the 13 free before the next item.
constexpr float kDotSlot = 13.0F;
constexpr float kDotOffset = 3.5F;
constexpr float kDotRadius = 3.2F;
constexpr float kShortcutSize = 11.0F;
constexpr float kShortcutGap = 6.0F;
constexpr float kShortcutFade = 0.72F;
// The strong red a dark Danger button leans toward, so white text stays legible.
constexpr gui::Color32 kDarkDangerBase = gui::Color32::from_hex(0xCE183A);

// The larger of two candidates; a non-finite one gives way to the other.
float max_finite(float a, float b) {
    // If both are non-finite the result is b, so at least one argument has to be finite; callers
    // pass the control height as a.
    if (!std::isfinite(a)) return b;
    if (!std::isfinite(b)) return a;
    return std::max(a, b);
}

gui::Sense sense_of(std::uint8_t flags) {
    return {(flags & kSenseClick) != 0, (flags & kSenseDrag) != 0, (flags & kSenseFocusable) != 0};
}

gui::Shadow button_shadow(bool dark) {
    const std::uint8_t alpha = dark ? 64 : 13;
    return {{0.0F, 1.0F},
            static_cast<std::uint8_t>(dark ? 4 : 3),
            0,
            gui::Color32::from_rgba_unmultiplied(0, 0, 0, alpha)};
}

bool casts_shadow(ButtonVariant variant) {
    return variant == ButtonVariant::Primary || variant == ButtonVariant::Secondary ||
           variant == ButtonVariant::Danger;
}

// Takes the style's Button font if it has one, else a default FontId. The size is overwritten in
// both cases, so the control metrics decide it and not the style.
gui::FontId label_font(const gui::Style& style, float size) {
    gui::FontId font;
    if (const gui::FontId* button = style.text_style(gui::TextStyle::Button)) font = *button;
    font.size = size;
    return font;
}

gui::Galley one_line(const gui::Ui& ui, std::string_view text, const gui::FontId& font) {
    return ui.ctx().layout(text, font, gui::TextWrap::None, std::numeric_limits<float>::infinity());
}

// What a button holds side by side, measured once for its size and its paint.
struct ButtonContent {
    gui::Galley label;
    gui::Galley shortcut;
    float shortcut_slot = 0.0F;
    float leading_slot = 0.0F;
    float trailing_slot = 0.0F;
    float width = 0.0F;
};

// Lays out the label and the shortcut and adds up the slots. The width holds no outer padding;
// natural_width adds that.
ButtonContent measure_content(const gui::Ui& ui, const ButtonOptions& options,
                              const ControlMetrics& m) {
    ButtonContent c;
    c.label = one_line(ui, options.label, label_font(ui.style(), m.font_size));
    if (options.shortcut) {
        c.shortcut = one_line(ui, format_shortcut_text(*options.shortcut),
                              {kShortcutSize, gui::FontFamily::Proportional, {}});
        // The gap counts on both sides of the text: a shortcut 30 wide takes a slot of 42.
        c.shortcut_slot = c.shortcut.size.x + 2.0F * kShortcutGap;
    }
    // The gap only parts an icon from a label. Without a label the slot is just the icon, which
    // keeps a button with a single icon centred.
    const float icon_slot = options.label.empty() ? m.icon_size : m.icon_size + kIconGap;
    c.leading_slot = options.leading_icon != ICON_NONE ? icon_slot : 0.0F;
    c.trailing_slot = options.trailing_icon != ICON_NONE ? icon_slot : 0.0F;
    c.width = c.label.size.x + (options.dot != Tone::None ? kDotSlot : 0.0F) + c.leading_slot +
              c.shortcut_slot + c.trailing_slot;
    return c;
}

// The height is the lower bound, so a button is at least as wide as it is high: content of 10 with
// padding 8 gives 26, which a height of 28 raises to 28. A non-finite min_width is ignored.
float natural_width(const ButtonOptions& options, const ControlMetrics& m, float content_width) {
    return max_finite(m.height, max_finite(options.min_width, content_width + 2.0F * m.padding_x));
}

}  // namespace

ButtonColors button_colors(const ThemeTokens& t, ButtonVariant variant, bool selected) {
    // Only Secondary and Ghost show a selected state; the other variants ignore the flag. Idle and
    // hover fill are then the same colour, so hovering a selected button does not change it.
    const bool toggled =
        selected && (variant == ButtonVariant::Secondary || variant == ButtonVariant::Ghost);
    if (toggled) return {t.accent_subtle, t.accent_subtle, t.accent_strong};
    switch (variant) {
        case ButtonVariant::Primary:
            return {t.accent, shade_color(t.accent, true, t.dark ? 0.10F : 0.08F), t.on_accent};
        case ButtonVariant::Secondary:
            if (t.dark) {
                return {mix_color(t.surface_raised, t.hover, 0.72F),
                        mix_color(t.hover, t.text, 0.06F), t.text};
            }
            return {mix_color(t.surface, t.hover, 0.35F), t.hover, t.text};
        // Leaves the switch for the return at the end: no fill at rest, the plain hover colour
        // under the pointer.
        case ButtonVariant::Ghost:
            break;
        case ButtonVariant::DangerSubtle:
            return {mix_color(t.surface_raised, t.danger, t.dark ? 0.14F : 0.08F),
                    mix_color(t.surface_raised, t.danger, t.dark ? 0.22F : 0.14F), t.danger};
        case ButtonVariant::Danger: {
            const gui::Color32 base =
                t.dark ? mix_color(t.danger, kDarkDangerBase, 0.8F) : t.danger;
            return {base, shade_color(base, true, 0.08F), gui::Color32::from_hex(0xFFFFFF)};
        }
    }
    return {gui::Color32::transparent(), t.hover, t.text};
}

// A disabled Primary or Danger button swaps its light text for the muted colour. Other variants
// keep their text colour when disabled.
gui::Color32 label_color(const ThemeTokens& tokens, ButtonVariant variant, bool selected,
                         bool enabled) {
    if (!enabled && detail::is_strong_variant(variant)) return tokens.text_muted;
    return button_colors(tokens, variant, selected).text;
}

// Formats the shortcut, then swaps the key at its end for a symbol, with fixed arrows for the four
// arrow keys. Modifiers in front are left as gui::format_shortcut wrote them, since just the
// ending is replaced.
std::string format_shortcut_text(const gui::KeyboardShortcut& shortcut) {
    std::string text = gui::format_shortcut(shortcut);
    const std::string_view name = gui::key_name(shortcut.key);
    const std::optional<std::string_view> symbol = gui::key_symbol(shortcut.key);
    std::string_view preferred = symbol.value_or(name);
    switch (shortcut.key) {
        case gui::Key::ArrowDown:
            preferred = "\u2193";
            break;
        case gui::Key::ArrowLeft:
            preferred = "\u2190";
            break;
        case gui::Key::ArrowRight:
            preferred = "\u2192";
            break;
        case gui::Key::ArrowUp:
            preferred = "\u2191";
            break;
        default:
            break;
    }
    if (preferred == name) return text;
    const auto replace_ending = [&](std::string_view ending) {
        // Every string ends with the empty one, so without this test an empty name would append
        // the symbol instead of replacing anything.
        if (ending.empty() || !std::string_view(text).ends_with(ending)) return false;
        text.replace(text.size() - ending.size(), ending.size(), preferred);
        return true;
    };
    // The text may end in the key's name or already in its symbol. The name is tried first; the
    // symbol still matters for arrows, where the preferred sign can differ from it. If neither
    // matches, the text stays as it was.
    if (!replace_ending(name) && symbol) (void)replace_ending(*symbol);
    return text;
}

// Needs both focus and a click, so a click on a button without focus leaves the activation keys
// for others. Cards call this as well.
void consume_activation_on_click(gui::Ui& ui, const gui::Response& response) {
    if (response.has_focus && response.clicked) consume_activation_keys(ui.ctx());
}

ButtonAccessInfo button_widget_info(const ButtonOptions& options, bool enabled) {
    ButtonAccessInfo out;
    out.info.role = gui::Role::Button;
    out.info.enabled = enabled;
    out.info.label = options.label;
    // Set only when true: an unselected button reports no selected state at all, rather than a
    // false one.
    if (options.selected) out.selected = true;
    return out;
}

// Gives the width show_button_inner allocates when fill_width is off; fill_width itself is not
// looked at here.
float button_width(const gui::Ui& ui, const ButtonOptions& options) {
    const ControlMetrics m =
        control_metrics(options.size, ThemeTokens::resolve_for_ui(ui).comfortable);
    return natural_width(options, m, measure_content(ui, options, m).width);
}

gui::Response show_button(gui::Ui& ui, const ButtonOptions& options) {
    return show_button_inner(ui, options);
}

gui::Response show_button_inner(gui::Ui& ui, const ButtonOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const ControlMetrics m = control_metrics(options.size, tokens.comfortable);
    const bool enabled = ui.is_enabled();
    const ButtonColors colours = button_colors(tokens, options.variant, options.selected);
    const gui::Color32 text_colour =
        label_color(tokens, options.variant, options.selected, enabled);

    const ButtonContent measured = measure_content(ui, options, m);
    const gui::Galley& label = measured.label;
    const gui::Galley& shortcut = measured.shortcut;
    const float shortcut_slot = measured.shortcut_slot;
    const float leading_slot = measured.leading_slot;
    const float trailing_slot = measured.trailing_slot;
    const float content_width = measured.width;
    const bool has_label = !options.label.empty();
    const bool has_leading = options.leading_icon != ICON_NONE;
    const bool has_trailing = options.trailing_icon != ICON_NONE;
    const bool has_dot = options.dot != Tone::None;

    // A filling button takes the available width but at least its own height, and falls back to
    // the height if the available width is not finite.
    const float width = options.fill_width ? max_finite(m.height, ui.available_width())
                                           : natural_width(options, m, content_width);
    const gui::Response response =
        ui.allocate_exact_size({width, m.height}, sense_of(options.sense));
    ButtonAccessInfo access = button_widget_info(options, enabled);
    // The id and rect exist only after the allocation. Recording happens before the visibility
    // test, so a button scrolled out of view is still reported.
    access.info.id = response.id;
    access.info.rect = response.rect;
    ui.record(access.info, access.selected);

    const gui::Rect rect = response.rect;
    if (ui.is_rect_visible(rect)) {
        gui::Painter painter = ui.widget_painter();
        const float t = detail::hover_amount(ui, response, tokens);
        const gui::Color32 fill = detail::button_fill(colours, tokens, response, enabled, t);
        const auto radius = gui::CornerRadius::same(m.corner_radius);
        // A fully transparent fill, such as a Ghost button at rest, skips the shadow too;
        // otherwise a shadow would show with no button above it.
        if (fill.a != 0) {
            if (enabled && casts_shadow(options.variant) && rect.width() > 1.0F &&
                rect.height() > 1.0F) {
                painter.shadow(rect, radius, button_shadow(tokens.dark));
            }
            painter.rect_filled(rect, radius, fill);
        }

        // With the full width and something at the right end, the content starts at the left
        // padding. Otherwise it is centred: 80 of content in a button 200 wide starts at 60. The
        // max keeps content that is too wide from starting before the padding.
        const bool left_aligned = options.fill_width && (options.shortcut || has_trailing);
        float x = left_aligned
                      ? rect.min.x + m.padding_x
                      : std::max(rect.min.x + m.padding_x, rect.center().x - content_width / 2.0F);
        const float y = rect.center().y;
        const gui::Vec2 icon_box{m.icon_size, m.icon_size};
        if (has_dot) {
            // On a strong fill the dot takes the text colour and drops its tone, which might not
            // stand out there.
            const gui::Color32 dot = detail::is_strong_variant(options.variant)
                                         ? text_colour
                                         : tone_color(tokens, options.dot, AccentShade::Accent);
            painter.circle({x + kDotOffset, y}, kDotRadius, dot, {});
            x += kDotSlot;
        }
        if (has_leading) {
            (void)paint_icon(options.leading_icon, painter,
                             gui::Rect::from_center_size({x + m.icon_size / 2.0F, y}, icon_box),
                             text_colour);
            x += leading_slot;
        }
        float label_end = x;
        if (has_label) {
            // The label is clipped before the shortcut and trailing icon. In a button from 0 to
            // 100 with padding 10 and a trailing slot of 20, the band ends at 70. The max with x
            // keeps the band from turning inside out when the button is too narrow.
            const float right_limit =
                std::max(x, rect.max.x - m.padding_x - trailing_slot - shortcut_slot);
            const gui::Rect band{{x, rect.min.y}, {right_limit, rect.max.y}};
            gui::Painter clipped = painter.with_clip_rect(painter.clip_rect().intersect(band));
            clipped.galley({x, y - label.size.y / 2.0F}, label, text_colour);
            label_end = std::min(right_limit, x + std::min(content_width, right_limit - x));
        }
        float shortcut_right = rect.max.x - m.padding_x;
        if (has_trailing) {
            // A filling button pins the icon to the right padding. Any other one also keeps it
            // from starting before label_end, so it may pass the padding instead of covering the
            // label.
            const float cx = options.fill_width
                                 ? rect.max.x - m.padding_x - m.icon_size / 2.0F
                                 : std::max(label_end + m.icon_size / 2.0F,
                                            rect.max.x - m.padding_x - m.icon_size / 2.0F);
            const gui::Rect icon = gui::Rect::from_center_size({cx, y}, icon_box);
            (void)paint_icon(options.trailing_icon, painter, icon, text_colour);
            // The shortcut is placed from the right, so a trailing icon moves its end to 6 before
            // the icon.
            shortcut_right = icon.min.x - kShortcutGap;
        }
        if (options.shortcut) {
            // Right-aligned, but at least one gap after label_end; when space is short the hint
            // runs to the right rather than over the label.
            const float sx = std::max(label_end + kShortcutGap, shortcut_right - shortcut.size.x);
            painter.galley({sx, y - shortcut.size.y / 2.0F}, shortcut,
                           theme_scale(text_colour, kShortcutFade));
        }
        if (response.has_focus) {
            detail::paint_button_focus(painter, rect, m.corner_radius, tokens, options.variant);
        }
    }
    consume_activation_on_click(ui, response);
    return response;
}

}  // namespace ondrel::ecomp
