/*
 * An integer slider: a rail with a handle, and the value as text beside it. The helpers count in
 * whole steps from the minimum, in unsigned arithmetic, on a Range that range_of has put in order;
 * the public snap and step functions use the same helpers. In a pass, show_slider clamps the
 * caller's value, lets the pointer place it, lets the keys move it from there, writes it back, and
 * then records and paints it.
 */
#include "ondrel/ecomp/slider.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kValueFontSize = 12.5F;
// Leaves a rail to drag on: with a handle radius of 7, a width of 24 still has 24 - 14 = 10 points
// of rail.
constexpr float kMinWidth = 24.0F;
// The kit's interaction heights by density.
constexpr float kComfortableHeight = 28.0F;
constexpr float kCompactHeight = 24.0F;
// Of the row height: 7 points at the comfortable 28, 6 at the compact 24.
constexpr float kHandleShare = 0.25F;
// Page Up and Page Down move by this share of the range, in whole steps.
constexpr std::uint64_t kPageDivisor = 10;

// After range_of, max is at least min and step at least 1; the helpers rely on both. The stops are
// min, min + step and so on, and max itself even when it is off that grid: 0 to 10 by 4 has the
// stops 0, 4, 8 and 10.
struct Range {
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::int64_t step = 1;
};

Range range_of(const SliderOptions& o) {
    // A reversed range such as 10 to 5 shrinks to the single value 10, and a step of 0 or less
    // becomes 1, which keeps the divisions below from dividing by zero.
    return {o.min, std::max(o.min, o.max), std::max<std::int64_t>(o.step, 1)};
}

// Steps from min to v, rounded down; v within the range. Unsigned, so that a
// range as wide as the type still counts.
std::uint64_t steps_below(const Range& r, std::int64_t v) {
    // Negative ends work too, as the wrapped unsigned difference is the true distance: from -5 to
    // 4 is 9, which by 3 makes 3 steps.
    return (static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(r.min)) /
           static_cast<std::uint64_t>(r.step);
}

// Any count past the last whole step gives max: for 0 to 10 by 4, span / step is 2, so 3 steps
// give 10. Testing by division first also keeps steps * step from overflowing.
std::int64_t stop(const Range& r, std::uint64_t steps) {
    const std::uint64_t span =
        static_cast<std::uint64_t>(r.max) - static_cast<std::uint64_t>(r.min);
    const std::uint64_t step = static_cast<std::uint64_t>(r.step);
    if (steps > span / step) return r.max;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(r.min) + steps * step);
}

std::int64_t clamp_to(const Range& r, std::int64_t v) {
    return std::clamp(v, r.min, r.max);
}

// A tenth of the steps, rounded up: 100 steps give 10 and 25 give 3. It is at least 1, even for a
// range of one value, because apply_keys divides by it.
std::uint64_t page_steps(const Range& r) {
    const std::uint64_t steps = steps_below(r, r.max);
    return std::max<std::uint64_t>(steps / kPageDivisor + (steps % kPageDivisor != 0 ? 1 : 0), 1);
}

// The stop nearest to a point of the rail, t in 0..1.
std::int64_t value_at(const Range& r, double t) {
    const double span =
        static_cast<double>(static_cast<std::uint64_t>(r.max) - static_cast<std::uint64_t>(r.min));
    // For 0 to 10 by 4, the middle is 5 / 4 = 1.25 steps, so 1 step and the value 4. The far end
    // is 2.5 steps, which rounds to 3, and stop turns that into 10.
    const double steps = std::round(std::clamp(t, 0.0, 1.0) * span / static_cast<double>(r.step));
    return stop(r, static_cast<std::uint64_t>(steps));
}

double fraction_of(const Range& r, std::int64_t v) {
    const auto span = static_cast<std::uint64_t>(r.max) - static_cast<std::uint64_t>(r.min);
    // A range of one value puts the handle at the left end instead of dividing by zero.
    if (span == 0) return 0.0;
    return static_cast<double>(static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(r.min)) /
           static_cast<double>(span);
}

// From 5 on 0 to 10 by 4 this gives 8, the next stop, not 9; from 8 it gives 10.
std::int64_t step_up(const Range& r, std::int64_t value) {
    const std::int64_t v = clamp_to(r, value);
    if (v == r.max) return v;
    return stop(r, steps_below(r, v) + 1);
}

// On 0 to 10 by 4, 10 goes to 8, 8 to 4, and 5 to 4. below - 1 cannot wrap: a value that is on a
// stop and above min has at least one step below it.
std::int64_t step_down(const Range& r, std::int64_t value) {
    const std::int64_t v = clamp_to(r, value);
    if (v == r.min) return v;
    const std::uint64_t below = steps_below(r, v);
    // On a stop: the one before; between stops (or on an off-grid max): the
    // stop below.
    return stop(r, stop(r, below) == v ? below - 1 : below);
}

// k stops up or down; the first move lands on a stop, the rest go by steps.
std::int64_t move_up(const Range& r, std::int64_t v, std::uint64_t k) {
    // No presses leave the value alone, even between stops.
    if (k == 0) return v;
    v = step_up(r, v);
    if (v == r.max) return v;
    const std::uint64_t below = steps_below(r, v);
    const std::uint64_t last = steps_below(r, r.max);
    // Jumps instead of looping, so a huge k costs nothing. On 0 to 10 by 4 from 0, three moves
    // step to 4 and then ask for 2 more where 1 is left, so the result is 10. Comparing with last
    // - below avoids an overflowing sum.
    return k - 1 > last - below ? r.max : stop(r, below + (k - 1));
}

std::int64_t move_down(const Range& r, std::int64_t v, std::uint64_t k) {
    if (k == 0) return v;
    v = step_down(r, v);
    const std::uint64_t below = steps_below(r, v);
    // From 10 on 0 to 10 by 4, two moves step to 8 and then to 4; a third reaches min. The test
    // keeps the unsigned subtraction from going below zero.
    return k - 1 >= below ? r.min : stop(r, below - (k - 1));
}

// All presses of a pass are applied in a fixed order, not as typed: Home, End, arrows up, arrows
// down, then pages. With both Home and End, End wins.
std::int64_t apply_keys(gui::Context& ctx, const Range& r, std::int64_t v) {
    gui::InputFrame& in = ctx.input();
    const auto none = gui::Modifiers::none();
    const auto count = [&](gui::Key key) {
        return static_cast<std::uint64_t>(in.count_and_consume_key(none, key));
    };
    if (in.consume_key(none, gui::Key::Home)) v = r.min;
    if (in.consume_key(none, gui::Key::End)) v = r.max;
    v = move_up(r, v, count(gui::Key::ArrowRight) + count(gui::Key::ArrowUp));
    v = move_down(r, v, count(gui::Key::ArrowLeft) + count(gui::Key::ArrowDown));
    const std::uint64_t page = page_steps(r);
    const auto pages = [&](gui::Key key) {
        const std::uint64_t n = count(key);
        // Stops at the largest count instead of wrapping round to a small one; the moves treat
        // such a count as going to the end of the range.
        return n > std::numeric_limits<std::uint64_t>::max() / page
                   ? std::numeric_limits<std::uint64_t>::max()
                   : n * page;
    };
    v = move_up(r, v, pages(gui::Key::PageUp));
    v = move_down(r, v, pages(gui::Key::PageDown));
    return v;
}

// The handle as the toolkit's own widgets look in the same state, from the
// tokens of the slider's region (a scoped theme included).
struct HandleLook {
    gui::Color32 fill;
    gui::Stroke stroke;
};

// Pressed is tested before hovered, as a pressed handle is usually hovered too. A disabled slider
// falls through to the resting look.
HandleLook handle_look(const ThemeTokens& t, const gui::Response& r) {
    if (r.enabled && r.is_pointer_button_down_on) {
        return {t.accent_subtle, gui::Stroke{1.5F, t.accent_strong}};
    }
    if (r.enabled && r.hovered) {
        return {mix_color(t.surface, t.accent, t.dark ? 0.14F : 0.06F),
                gui::Stroke{1.5F, t.accent_strong}};
    }
    return {t.surface, gui::Stroke{1.25F, t.text}};
}

}  // namespace

std::string slider_value_text(std::int64_t value, std::string_view suffix) {
    return fmt::format("{}{}", value, suffix);
}

// On 0 to 10 by 4, 6 lies 2 from both 4 and 8 and goes to 8, while 9 goes to 10, since max counts
// as a stop here.
std::int64_t slider_snap(std::int64_t value, const SliderOptions& options) {
    const Range r = range_of(options);
    const std::int64_t v = clamp_to(r, value);
    if (v == r.max) return v;
    const std::uint64_t below = steps_below(r, v);
    const std::int64_t lower = stop(r, below);
    const std::int64_t upper = stop(r, below + 1);
    // Halves go up, as a pointer halfway between two stops does.
    const auto to_lower = static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(lower);
    const auto to_upper = static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(v);
    return to_lower < to_upper ? lower : upper;
}

std::int64_t slider_step_up(std::int64_t value, const SliderOptions& options) {
    return step_up(range_of(options), value);
}

std::int64_t slider_step_down(std::int64_t value, const SliderOptions& options) {
    return step_down(range_of(options), value);
}

// The caller's value may be out of range; it comes back clamped, but it is not moved to a stop
// unless the pointer or a key acts.
gui::Response show_slider(gui::Ui& ui, std::int64_t& value, const SliderOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const gui::Style& style = ui.style();
    const Range r = range_of(options);
    gui::Context& ctx = ui.ctx();

    const gui::FontId font{kValueFontSize, gui::FontFamily::Proportional, {}};
    const auto one_line = [&](std::string_view text) {
        return ctx.layout(text, font, gui::TextWrap::None, std::numeric_limits<float>::infinity());
    };
    // Room for the widest value, so that the row does not move while sliding.
    const float value_width = std::max(one_line(slider_value_text(r.min, options.suffix)).size.x,
                                       one_line(slider_value_text(r.max, options.suffix)).size.x);
    const float height = tokens.comfortable ? kComfortableHeight : kCompactHeight;
    const float width = std::max(std::isfinite(options.width) ? options.width : 0.0F, kMinWidth);
    const float gap = ui.item_spacing().x;
    // The row includes the number and only senses hover; presses count in area alone, so a click
    // on the number does not move the handle.
    const gui::Response row =
        ui.allocate_exact_size({width + gap + value_width, height}, gui::Sense::hover());
    const gui::Rect area = gui::Rect::from_min_size(row.rect.min, {width, height});
    const float radius = std::round(height * kHandleShare);
    // The rail is set in by the handle's radius, so that the handle stays inside area at both
    // ends.
    const float rail_left = area.min.x + radius;
    const float rail_right = area.max.x - radius;

    const gui::Id id = ui.make_id(options.id);
    // Keys do not activate it, since a click counts as the pointer being on it below and would
    // send the handle to wherever the pointer rests.
    gui::Response response = ui.interact(
        area, id,
        gui::Sense{.click = true, .drag = true, .focusable = true, .activates_on_keys = false});

    // Taken before the clamp, so pulling 120 back to 100 counts as a change, even on a disabled
    // slider.
    const std::int64_t before = value;
    std::int64_t v = clamp_to(r, value);
    // A press and its release can arrive in one frame: the click (or the end
    // of a drag) still places the handle.
    const bool pointer_on =
        response.is_pointer_button_down_on || response.clicked || response.drag_stopped;
    if (response.enabled && pointer_on) {
        if (const auto pos = ctx.input().pointer_pos(); pos && rail_right > rail_left) {
            // With the rail from 107 to 293, a pointer at 200 is at 0.5. A drag past either end
            // needs no check here, as value_at clamps.
            v = value_at(r, (static_cast<double>(pos->x) - rail_left) / (rail_right - rail_left));
        }
    }
    // After the pointer, so keys move on from where it put the handle; without focus no keys are
    // consumed.
    if (response.enabled && response.has_focus) v = apply_keys(ctx, r, v);
    value = v;
    if (value != before) response.mark_changed();

    const std::string text = slider_value_text(value, options.suffix);
    gui::WidgetInfo info =
        gui::widget_info(id, gui::Role::Slider, options.label, response.enabled, area);
    info.value = text;
    ui.record(info);

    // By now the value is written and recorded, so a slider out of view loses only its painting.
    if (!ui.is_rect_visible(row.rect)) return response;
    gui::Painter painter = ui.widget_painter();
    const float cy = area.center().y;
    const float hx =
        rail_left + static_cast<float>(fraction_of(r, value)) * (rail_right - rail_left);
    const float rail_half = style.spacing.slider_rail_height / 2.0F;
    // Clamped before the cast, because converting a float outside 0 to 255 to this type is
    // undefined.
    const auto rail_radius =
        static_cast<std::uint8_t>(std::clamp(std::round(rail_half), 0.0F, 255.0F));
    painter.rect_filled(gui::Rect{{rail_left, cy - rail_half}, {rail_right, cy + rail_half}},
                        gui::CornerRadius::same(rail_radius), tokens.border);
    if (style.visuals.slider_trailing_fill && hx > rail_left) {
        painter.rect_filled(gui::Rect{{rail_left, cy - rail_half}, {hx, cy + rail_half}},
                            gui::CornerRadius::same(rail_radius), tokens.accent);
    }
    const gui::Vec2 centre{hx, cy};
    // Painted before the handle, so that the handle lies on top of the ring.
    if (response.has_focus) {
        const auto ring = static_cast<std::uint8_t>(radius);
        paint_focus_ring(ui, gui::Rect::from_center_size(centre, {2.0F * radius, 2.0F * radius}),
                         tokens, gui::CornerRadius::same(ring), true, std::nullopt);
    }
    const HandleLook look = handle_look(tokens, response);
    painter.circle(centre, radius, look.fill, look.stroke);

    const gui::Galley galley = one_line(text);
    painter.galley({area.max.x + gap, cy - galley.size.y / 2.0F}, galley, tokens.text);
    return response;
}

}  // namespace ondrel::ecomp
