/*
 * Draws a single-line field that can mask its text, with a reveal toggle, prefix, suffix, leading
 * icon and a validation message below. SecretField::show turns the options into concrete sizes and
 * opens a child at the chosen origin; body does the rest inside it and hands the editor's response
 * back through a reference. Within body the widths of the side texts fix the text rect first, then
 * the editor runs, and the frame goes into a slot reserved beneath it once focus is known. Whether
 * the text is revealed lives in temporary memory, keyed by the field's id.
 */
#include "ondrel/ecomp/secret_field.hpp"

#include <algorithm>
#include <cmath>

#include "components/field_frame/field_frame.hpp"
#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"

namespace ondrel::ecomp {
namespace {

using Kind = FieldValidation::Kind;

constexpr IconId icon_check = 131;
constexpr IconId icon_warning = 133;
constexpr IconId icon_error = 134;
constexpr IconId icon_eye = 135;
constexpr IconId icon_eye_off = 136;

// The text area ends just before the eye's glyph (14.5 wide, centred 14 in
// from the right edge), so a placeholder is read to its last character.
constexpr float kEyeReserve = 22.0F;

gui::FontId side_font() {
    return {12.0F, gui::FontFamily::Proportional, {}};
}

struct Resolved {
    ThemeTokens tokens;
    float height = 0.0F;
    float font_size = 0.0F;
    std::uint8_t radius = 5;
    float width = 0.0F;
};

void body(gui::Ui& ui, const SecretFieldOptions& o, const Resolved& m, gui::Id base,
          gui::Response& out) {
    using namespace gui;
    const ThemeTokens& tk = m.tokens;
    Context& ctx = ui.ctx();
    ui.set_item_spacing({ui.item_spacing().x, 4.0F});
    const Rect field = ui.allocate_space({m.width, m.height});
    Painter painter = ui.painter();
    const ShapeSlot slot = painter.add_placeholder();
    const bool enabled = ui.is_enabled();
    // Only warnings and errors get a message row; text given with another kind is not shown.
    const bool has_message =
        (o.validation.kind == Kind::Warning || o.validation.kind == Kind::Error) &&
        !o.validation.message.empty();

    const Id reveal_id = base.with("reveal-secret");
    // A stored reveal state counts only while the field is masked, so an unmasked field does not
    // consult it.
    bool shown = o.masked && ctx.get_temp<bool>(reveal_id).value_or(false);

    auto side_width = [&](const std::optional<std::string_view>& s) {
        // Zero stands for both a missing and an empty text. The later tests for a width above zero
        // thus also guard the dereference of the optional.
        if (!s || s->empty()) return 0.0F;
        return ctx.layout(*s, side_font(), TextWrap::None, INFINITY).size.x;
    };
    const float prefix_w = side_width(o.prefix);
    const float suffix_w = side_width(o.suffix);
    const float prefix_part = prefix_w > 0.0F ? prefix_w + 3.0F : 0.0F;
    const float suffix_part = suffix_w > 0.0F ? suffix_w + 8.0F : 0.0F;
    // The right end holds either the eye or the success tick, and the eye wins when the field is
    // masked.
    const float trailing = o.masked                             ? kEyeReserve
                           : o.validation.kind == Kind::Success ? 20.0F
                                                                : 0.0F;
    const float inset = o.inset.value_or(10.0F);
    const float lead = o.leading_icon != ICON_NONE ? 26.0F : inset;
    const float left = std::min(field.max.x - 24.0F, field.min.x + lead + prefix_part);
    // A masked field 260 wide with inset 10 and no side texts has its text from 10 to 238. A
    // suffix 20 wide takes 28 more, which moves the right edge to 210. The text keeps 24 as long
    // as the field itself is that wide.
    const float right = std::min(
        field.max.x, std::max(field.max.x - std::max(inset, suffix_part + trailing), left + 24.0F));
    const Rect text_rect{{left, field.min.y}, {right, field.max.y}};

    // Editor.
    std::string no_text;
    // With no string supplied, the editor gets a local one that is dropped on return.
    std::string& text = o.text != nullptr ? *o.text : no_text;
    TextEditOptions edit;
    edit.label = o.label.value_or(o.placeholder);
    // `password` follows the toggle while `secret` does not, so the editor is still told that the
    // content is secret when the text is revealed.
    edit.password = o.masked && !shown;
    edit.secret = o.masked;
    edit.desired_width = text_rect.width();
    const float font_size = o.monospace ? m.font_size - 0.5F : m.font_size;
    edit.font =
        FontId{font_size, o.monospace ? FontFamily::Monospace : FontFamily::Proportional, {}};
    edit.text_color = tk.text;
    edit.hint_color = tk.text_muted;
    edit.margin = {0.0F, tk.comfortable ? 4.0F : 2.0F};
    edit.frame = false;
    edit.invalid = o.validation.kind == Kind::Error;
    // Passes the visible message to the editor as well, so it belongs to the field and is not
    // merely painted near it.
    if (has_message) edit.description = o.validation.message;
    const Id text_id = base.with("text");
    UiBuilder eb;
    eb.id_salt = base.with("field");
    eb.max_rect = text_rect;
    eb.layout = Layout::left_to_right(Align::Center);
    Ui edit_ui = ui.new_child(std::move(eb));
    out = edit_ui.text_edit_singleline(text, edit, text_id);
    paint_field_placeholder(painter, text_id, text,
                            {text_rect, o.placeholder, *edit.font, tk.text_muted});

    // Eye toggle.
    const float cy = field.center().y;
    if (o.masked) {
        const Rect eye = Rect::from_center_size({field.max.x - 14.0F, cy}, {22.0F, 22.0F});
        const Response er = ui.interact(eye, base.with("eye"), Sense::clickable());
        if (er.clicked && enabled) {
            // The editor has already run with the old state, so its text changes on the next run,
            // while the glyph and label below switch at once.
            shown = !shown;
            ctx.insert_temp<bool>(reveal_id, shown);
        }
        // The label names what a click will do, not the present state: while the text is shown it
        // offers to hide it.
        const std::string_view label = shown ? o.hide_label : o.show_label;
        ui.on_hover_text(er, label);
        ui.record({er.id, Role::Button, label, std::nullopt, enabled, false, false, {}, eye});
        if (ui.is_rect_visible(eye)) {
            if (er.hovered || er.has_focus)
                painter.rect_filled(eye, CornerRadius::same(4), tk.hover);
            paint_icon(shown ? icon_eye_off : icon_eye, painter,
                       Rect::from_center_size(eye.center(), {14.5F, 14.5F}),
                       er.hovered ? tk.text : tk.text_muted);
        }
    }

    // Frame.
    if (ui.is_rect_visible(field)) {
        // Asked after the editor has run, so a click that focused the field in this frame already
        // counts.
        const bool focused = ctx.has_focus(text_id);
        const float t = animate_transition(Easing::EaseOutCubic, ctx, base.with("focus"),
                                           tk.reduced_motion, false, 0.14F, focused ? 1.0F : 0.0F)
                            .value;
        const Color32 fill = field_fill(tk, enabled);
        const Color32 rest = mix_color(fill, tk.border, tk.dark ? 0.45F : 0.55F);
        Color32 border = rest;
        // Warning and error keep their colour with or without focus, so the problem stays visible
        // while typing. Success tints the border only during focus; at rest the tick, where there
        // is one, carries it.
        switch (o.validation.kind) {
            case Kind::None:
                if (focused) border = mix_color(tk.border, tk.accent, t);
                break;
            case Kind::Success:
                if (focused)
                    border = mix_color(mix_color(tk.border, tk.success, 0.55F), tk.accent, t);
                break;
            case Kind::Warning:
                border = tk.warning;
                break;
            case Kind::Error:
                border = tk.danger;
                break;
        }
        const bool loud = o.validation.kind == Kind::Warning || o.validation.kind == Kind::Error;
        FieldFrame frame;
        frame.rect = field;
        frame.radius = m.radius;
        frame.fill = fill;
        frame.border = border;
        frame.border_width = focused || loud ? 1.5F : 1.0F;
        if (enabled) {
            if (focused) {
                // The floor gives a newly focused field a clear halo at once: alpha starts at 32
                // (0.85 × 38, rounded) and rises to 38. An unfocused warning or error gets a
                // fainter 17.
                frame.halo_alpha =
                    static_cast<std::uint8_t>(std::lround(std::max(t, 0.85F) * 38.0F));
            } else if (loud) {
                frame.halo_alpha = 17;
            }
        }
        frame.dark_line = enabled && tk.dark;
        set_field_frame(painter, slot, frame);
    }

    // Decorations.
    if (o.leading_icon != ICON_NONE) {
        paint_icon(o.leading_icon, painter,
                   Rect::from_center_size({field.min.x + 14.0F, cy}, {14.5F, 14.5F}),
                   tk.text_muted);
    }
    if (prefix_w > 0.0F) {
        painter.text({field.min.x + lead, cy}, Align2::left_center(), *o.prefix, side_font(),
                     tk.text_muted);
    }
    if (suffix_w > 0.0F) {
        // Must equal `trailing` above, or the suffix would drift away from the space kept for it.
        const float slot_w = o.masked                             ? kEyeReserve
                             : o.validation.kind == Kind::Success ? 20.0F
                                                                  : 0.0F;
        // In a roomy field both values agree: 260 wide, masked, with a suffix of 20, gives 210
        // either way. In a narrow one the text's right edge wins, so the suffix does not start on
        // top of the text.
        const float x = std::max(right, field.max.x - slot_w - suffix_w - 8.0F);
        painter.text({x, cy}, Align2::left_center(), *o.suffix, side_font(), tk.text_muted);
    }
    // A masked field shows no tick, since the eye occupies that spot.
    if (o.validation.kind == Kind::Success && !o.masked) {
        paint_icon(icon_check, painter,
                   Rect::from_center_size({field.max.x - 12.0F, cy}, {13.5F, 13.5F}), tk.success);
    }

    // Message row.
    if (has_message) {
        const Color32 colour = o.validation.kind == Kind::Warning ? tk.warning : tk.danger;
        UiBuilder rb;
        // Bounded to the field's width so a long message is elided there, but open downwards
        // because the row's height is not known yet.
        rb.max_rect = Rect{{field.min.x, ui.cursor().y}, {field.max.x, INFINITY}};
        rb.layout = Layout::left_to_right(Align::Center);
        rb.id_salt = base.with("message");
        // Runs after the field's space was allocated, so the cursor is already below it and the
        // message adds to the child's height.
        ui.child(std::move(rb), [&](Ui& row) {
            row.set_item_spacing({5.0F, row.item_spacing().y});
            const Rect box = row.allocate_space({14.0F, 14.0F});
            Painter p = row.painter();
            paint_icon(o.validation.kind == Kind::Warning ? icon_warning : icon_error, p,
                       box.shrink(0.5F), colour);
            row.label_styled(o.validation.message, FontId{11.0F, FontFamily::Proportional, {}},
                             colour, TextWrap::Elide);
        });
    }
}

}  // namespace

gui::Response SecretField::show(gui::Ui& ui, const SecretFieldOptions& o) {
    using namespace gui;
    Resolved m;
    m.tokens = ThemeTokens::resolve_for_ui(ui);
    const ControlMetrics metrics = control_metrics(o.size, m.tokens.comfortable);
    // Explicit height and font size override the metrics of the chosen size independently; the
    // radius still follows the size alone.
    m.height = o.height.value_or(metrics.height);
    m.font_size = o.font_size.value_or(metrics.font_size);
    const bool large = o.size == ControlSize::Large;
    m.radius = large ? 6 : 5;
    m.width = resolve_field_width(o.width, 260.0F, 64.0F, ui.available_width());
    const Id base = ui.id().with(o.id);
    Response out;
    UiBuilder b;
    b.id_salt = o.id;
    // The origin is worked out from the field's own height, while the child's rect is open
    // downwards to leave room for a message row.
    b.max_rect = Rect::from_min_size(field_origin(ui, {m.width, m.height}), {m.width, INFINITY});
    b.layout = Layout::top_down(Align::Min);
    // `out` is the editor's response, not the child's, so callers see changes and focus of the
    // text itself.
    ui.child(std::move(b), [&](Ui& child) { body(child, o, m, base, out); });
    return out;
}

gui::Response secret_field(gui::Ui& ui, const SecretFieldOptions& options) {
    return SecretField::show(ui, options);
}

}  // namespace ondrel::ecomp
