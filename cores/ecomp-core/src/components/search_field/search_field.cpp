/*
 * Draws a single-line search box with a lead glyph, a clear button and a shortcut hint. Keyboard
 * handling comes first, so Escape is dealt with before the editor can see it; then the text rect
 * is worked out, the editor runs, and the button and glyph area are hit-tested. The frame is
 * painted last into a slot reserved underneath, because its look depends on the focus left by
 * those steps. Escape and the clear button share one path, which keeps the old text to announce
 * the change.
 */
#include "ondrel/ecomp/search_field.hpp"

#include <algorithm>
#include <cmath>

#include "components/field_frame/field_frame.hpp"
#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/gui/text_edit.hpp"

namespace ondrel::ecomp {
namespace {

constexpr IconId icon_search = 1;
constexpr IconId icon_clear = 76;

gui::FontId hint_font() {
    return {10.5F, gui::FontFamily::Proportional, {}};
}

// Either event may move focus during this frame, so the caller then treats the field as unfocused
// and leaves Escape alone.
bool press_or_tab_arrived(const gui::InputFrame& in) {
    for (const auto& e : in.events()) {
        if (const auto* b = std::get_if<gui::PointerButtonEvent>(&e); b != nullptr && b->pressed)
            return true;
        if (const auto* k = std::get_if<gui::KeyEvent>(&e);
            k != nullptr && k->pressed && k->key == gui::Key::Tab)
            return true;
    }
    return false;
}

}  // namespace

// Built from the ui's own id, so callers must pass the same ui and id as to search_field to reach
// the same editor.
gui::Id search_field_input_id(const gui::Ui& ui, gui::Id id) {
    return ui.id().with(id).with("input");
}

void clear_search_text(gui::Ui& ui, gui::Id input_id, std::string& text) {
    gui::clear_text_with_undo(ui.ctx(), input_id, text);
}

void paint_shortcut_hint(gui::Painter& painter, const ThemeTokens& tokens, std::string_view hint,
                         float right_x, float center_y) {
    using namespace gui;
    const float text_w = painter.ctx().layout(hint, hint_font(), TextWrap::None, INFINITY).size.x;
    // The text gets 5 of padding on each side, with a minimum of 20 so that a single character
    // still gets a proper chip: text 24 wide gives 34, text 6 wide gives 20.
    const float w = std::max(text_w + 10.0F, 20.0F);
    const Rect chip{{right_x - w, center_y - 9.0F}, {right_x, center_y + 9.0F}};
    painter.rect_filled(chip, CornerRadius::same(5),
                        mix_color(tokens.surface, tokens.hover, 0.55F));
    painter.text(chip.center(), Align2::center_center(), hint, hint_font(), tokens.text_muted);
}

SearchFieldResponse search_field(gui::Ui& ui, const SearchFieldOptions& o) {
    using namespace gui;
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    const ControlMetrics metrics = control_metrics(o.size, tk.comfortable);
    const std::uint8_t radius = o.size == ControlSize::Large ? 6 : 5;
    const Id base = ui.id().with(o.id);
    const Id input_id = search_field_input_id(ui, o.id);
    Context& ctx = ui.ctx();
    InputFrame& in = ctx.input();
    const bool enabled = ui.is_enabled();
    std::string no_text;
    // With no string supplied the editor works on a local one, and what is typed is gone when the
    // function returns.
    std::string& text = o.text != nullptr ? *o.text : no_text;
    SearchFieldResponse out;
    std::string before_clear;

    const float width = resolve_field_width(o.width, 280.0F, 72.0F, ui.available_width());

    // Focus and the input method, before anything is drawn.
    const bool focused = ctx.has_focus(input_id) && !press_or_tab_arrived(in);
    const Id ime_id = input_id.with("ime-composition");
    bool composing = false;
    bool ime_active = false;
    if (focused) {
        composing = ctx.get_temp<bool>(ime_id).value_or(false);
        // Starts from the state stored last frame and stays true for the rest of this one, even if
        // an event below ends the composition. The Escape that ended it is then not mistaken for a
        // request to clear.
        ime_active = composing;
        for (const auto& e : in.events()) {
            if (const auto* ime = std::get_if<ImeEvent>(&e)) {
                ime_active = true;
                // The last event decides: a non-empty preedit means composing goes on, anything
                // else ends it.
                composing = ime->kind == ImeEvent::Kind::Preedit && !ime->text.empty();
            }
        }
    }
    // Also written when unfocused, so an unfinished composition is not remembered after focus has
    // left.
    ctx.insert_temp<bool>(ime_id, composing);
    if (focused && enabled) {
        if (ime_active) {
            // The input method ends its composition on Escape; the editor must
            // neither revert nor let go.
            if (in.key_pressed(Key::Escape)) {
                in.hide_from_editors(Key::Escape);
                ctx.request_focus(input_id);
            }
        } else if (in.consume_key(Modifiers::none(), Key::Escape)) {
            // Escape works in two stages: the first press empties the field and keeps focus, and a
            // press on an empty field gives focus up.
            if (!text.empty()) {
                before_clear = text;
                clear_search_text(ui, input_id, text);
                ctx.request_focus(input_id);
                out.cleared = true;
            } else {
                ctx.surrender_focus(input_id);
            }
        }
    }

    const Rect field = ui.allocate_space({width, metrics.height});
    const float cy = field.center().y;
    // Decided once, before the editor runs, so the inset and the button agree even if typing
    // changes the text in this frame.
    const bool clear_visible = !text.empty() && width >= 52.0F;
    float right_inset = 8.0F;
    if (clear_visible) {
        right_inset = 28.0F;
    } else if (o.shortcut_hint) {
        const float hint_w =
            ctx.layout(*o.shortcut_hint, hint_font(), TextWrap::None, INFINITY).size.x;
        // Chip width as in paint_shortcut_hint, plus 12 for the gaps around it; the two formulas
        // have to stay in step.
        right_inset = std::max(hint_w + 10.0F, 20.0F) + 12.0F;
    }
    const bool lead_glyph = width >= 64.0F;
    // The text starts just after the glyph (14.5 wide, centred 15 in).
    const float left_inset = lead_glyph ? 24.0F : 4.0F;
    // Aims for 24 of text width in narrow fields, even if the text then runs under the button. In
    // a field 72 wide with a clear button, left is 24 and right is max(44, 48) = 48.
    const float left = std::min(field.min.x + left_inset, field.max.x - 24.0F);
    const float right = std::min(field.max.x, std::max(field.max.x - right_inset, left + 24.0F));
    const Rect text_rect{{left, field.min.y}, {right, field.max.y}};

    Painter painter = ui.painter();
    // Reserved before the editor paints, so the frame filled in later still lies beneath the text.
    const ShapeSlot slot = painter.add_placeholder();

    TextEditOptions edit;
    edit.label = o.label.value_or(o.placeholder);
    edit.desired_width = text_rect.width();
    edit.font = FontId{metrics.font_size, FontFamily::Proportional, {}};
    edit.text_color = tk.text;
    edit.hint_color = tk.text_muted;
    edit.margin = {0.0F, 2.0F};
    edit.frame = false;
    UiBuilder eb;
    eb.id_salt = base.with("edit");
    eb.max_rect = text_rect;
    eb.layout = Layout::left_to_right(Align::Center);
    Ui edit_ui = ui.new_child(std::move(eb));
    out.response = edit_ui.text_edit_singleline(text, edit, input_id);
    paint_field_placeholder(painter, input_id, text,
                            {text_rect, o.placeholder, *edit.font, tk.text_muted});

    if (clear_visible) {
        const Rect square = Rect::from_center_size({field.max.x - 14.0F, cy}, {20.0F, 20.0F});
        const Response cr = ui.interact(square, base.with("clear"), Sense::clickable());
        if (cr.clicked && enabled) {
            // The old text is saved before clearing, because the announcement at the end needs
            // both versions.
            before_clear = text;
            clear_search_text(ui, input_id, text);
            ctx.request_focus(input_id);
            ctx.request_repaint();
            out.cleared = true;
        }
        ui.on_hover_text(cr, o.clear_label);
        ui.record(
            {cr.id, Role::Button, o.clear_label, std::nullopt, enabled, false, false, {}, square});
        if (ui.is_rect_visible(square)) {
            if (cr.hovered || cr.has_focus)
                painter.circle(square.center(), 8.5F, tk.hover, Stroke{});
            if (cr.has_focus)
                painter.circle(square.center(), 8.5F, Color32::transparent(),
                               Stroke{1.25F, tk.accent});
            paint_icon(icon_clear, painter, Rect::from_center_size(square.center(), {12.0F, 12.0F}),
                       cr.hovered ? tk.text : tk.text_muted);
        }
    }

    // Covers the strip left of the text, so a click on the glyph puts the cursor in the field as a
    // click on the text would.
    const Rect lead_rect{field.min, {text_rect.min.x, field.max.y}};
    const Response lead = ui.interact(lead_rect, base.with("lead"), Sense{true, false, false});
    if (lead.clicked && enabled) ctx.request_focus(input_id);

    if (ui.is_rect_visible(field)) {
        // Read afresh, since the editor, the clear button or the lead strip may have changed focus
        // after the test at the top.
        const bool has_focus = ctx.has_focus(input_id);
        const float t = animate_transition(Easing::EaseOutCubic, ctx, base.with("focus"),
                                           tk.reduced_motion, false, 0.14F, has_focus ? 1.0F : 0.0F)
                            .value;
        const Color32 fill = field_fill(tk, enabled);
        const Color32 border_base = mix_color(fill, tk.border, tk.dark ? 0.45F : 0.55F);
        FieldFrame frame;
        frame.rect = field;
        frame.radius = radius;
        frame.fill = fill;
        frame.border = mix_color(border_base, tk.accent, t);
        // The focus transition t drives the border's colour and width, the halo and the glyph
        // together. At t = 0.5 the border is 1.25 wide and the halo alpha is 19.
        frame.border_width = 1.0F + 0.5F * t;
        if (enabled && t > 0.02F)
            frame.halo_alpha = static_cast<std::uint8_t>(std::lround(38.0F * t));
        frame.dark_line = enabled && tk.dark;
        set_field_frame(painter, slot, frame);
        if (lead_glyph) {
            Color32 glyph = mix_color(tk.text_muted, tk.accent_strong, t);
            if (!enabled) glyph = theme_scale(glyph, 0.45F);
            paint_icon(icon_search, painter,
                       Rect::from_center_size({field.min.x + 15.0F, cy}, {14.5F, 14.5F}), glyph);
        }
        // The hint needs an empty, unfocused field of some width, so it does not collide with
        // typed text or the clear button.
        if (text.empty() && width >= 96.0F && o.shortcut_hint && !has_focus) {
            Painter clipped = painter.with_clip_rect(painter.clip_rect().intersect(field));
            paint_shortcut_hint(clipped, tk, *o.shortcut_hint, field.max.x - 6.0F, cy);
        }
    }

    if (out.cleared) {
        // The clearing happened outside the editor, so its response has to be marked by hand for
        // callers who watch for changes.
        out.response.mark_changed();
        ctx.announce_text_change(input_id, enabled, before_clear, text, o.placeholder);
    }
    if (enabled && ctx.has_focus(input_id)) ctx.set_focus_lock(input_id, FocusLock{true, true});
    return out;
}

}  // namespace ondrel::ecomp
