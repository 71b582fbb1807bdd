/*
 * Draws a combo button and, while it is open, a popup with an optional search field and a
 * filtered, scrolling list of options. The choice lives with the caller as an index into items,
 * and the search text in the caller's string; the scroll offset is kept in the context under the
 * select's id. Each pass, select validates the index, handles the button and paints it, then runs
 * popup_body, which may change the index and reports back through PopupResult. The button is
 * painted first, so a new choice shows on it in the next pass.
 */
#include "ondrel/ecomp/select.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/gradient.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/search_field.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::ecomp {
namespace {

constexpr IconId icon_open = 4;
constexpr IconId icon_closed = 5;
constexpr IconId icon_check = 131;

// The request held by the Ui's width; a request that is no number takes it,
// and a width that is no number holds nothing.
float unfloored_width(std::optional<float> width, float available) {
    // A request of 300 in a width of 200 gives 200, and an infinite request there gives 200 too;
    // infinite on both sides gives 180. The result may still be tiny or negative, which callers
    // correct with their own floors.
    const float request = width.value_or(180.0F);
    const float w = std::isnan(available) || request <= available ? request : available;
    // Nothing finite from either side: the default.
    return std::isfinite(w) ? w : 180.0F;
}

gui::FontId font(float size) {
    return {size, gui::FontFamily::Proportional, {}};
}

// The query must already be in lower case, since only the option's texts are folded here: "re"
// finds "Green", "RE" would not. An empty query matches every option, which is also how a select
// without a search field lists them all.
bool matches(const SelectOption& option, std::string_view query) {
    if (query.empty()) return true;
    if (text::to_ascii_lower(option.label).find(query) != std::string::npos) return true;
    return option.detail && text::to_ascii_lower(*option.detail).find(query) != std::string::npos;
}

// The next enabled match from `current`, wrapping; from outside them the
// first (down) or last (up).
std::optional<std::size_t> step(std::span<const std::size_t> enabled,
                                std::optional<std::size_t> current, bool down) {
    // Null comes back only when nothing is enabled. A selection that the query hides, or that is
    // disabled, counts as outside the list.
    if (enabled.empty()) return std::nullopt;
    const auto it = current ? std::find(enabled.begin(), enabled.end(), *current) : enabled.end();
    if (it == enabled.end()) return down ? enabled.front() : enabled.back();
    const auto n = enabled.size();
    const auto i = static_cast<std::size_t>(it - enabled.begin());
    // With enabled options 1, 4 and 6, down from 6 gives (2 + 1) % 3 = 0, so option 1; up from 1
    // gives (0 + 3 - 1) % 3 = 2, so option 6. Adding n before subtracting keeps the unsigned
    // position from wrapping below zero.
    return enabled[down ? (i + 1) % n : (i + n - 1) % n];
}

// The popup's own frame, under the kit theme scoped to it.
std::shared_ptr<const gui::Style> popup_style(const gui::Style& outer, const ThemeTokens& tk) {
    using namespace gui;
    // A copy, so that the surrounding Ui's style stays as it is. The popup's own values are set
    // after write_style, so they win over whatever the theme writes.
    auto style = std::make_shared<Style>(outer);
    tk.write_style(*style);
    style->visuals.window_fill = tk.surface_raised;
    style->visuals.window_stroke = {1.0F, tk.border};
    style->visuals.menu_corner_radius = CornerRadius::same(5);
    style->spacing.menu_margin = Margin::same(10.0F);
    style->visuals.popup_shadow =
        tk.dark ? Shadow{{0.0F, 18.0F}, 44, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 168)}
                : Shadow{{0.0F, 14.0F}, 36, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 36)};
    return style;
}

// Two flags, because they come apart: an arrow key changes the selection and leaves the popup
// open, a click on the row already selected closes it without a change, and a click on another row
// does both.
struct PopupResult {
    bool changed = false;
    bool close = false;
};

// The order matters: the search field runs first, then the filter, then the keys, which step
// through the filtered options, and last the list, which scrolls to the stepped row. base must be
// the select's own id, as the field, the rows and the scroll offset are keyed by it.
PopupResult popup_body(gui::Ui& ui, const SelectOptions& o, std::span<const SelectOption> items,
                       std::optional<std::size_t>& selection, gui::Id base, bool opened_now,
                       float content_width) {
    using namespace gui;
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    Context& ctx = ui.ctx();
    const CatalogRef kit = kit_catalog(ctx);
    PopupResult result;
    // No automatic vertical spacing: the gaps here are added by hand, so that the heights add up
    // to what the scrolling expects.
    ui.set_item_spacing({ui.item_spacing().x, 0.0F});

    std::string query;
    if (o.search != nullptr) {
        ui.add_space(2.0F);
        UiBuilder row;
        row.max_rect =
            Rect{{ui.cursor().x + 2.0F, ui.cursor().y}, {ui.cursor().x + content_width, INFINITY}};
        row.layout = Layout::top_down(Align::Min);
        ui.child(std::move(row), [&](Ui& r) {
            SearchFieldOptions so;
            so.size = ControlSize::Small;
            // Leaves a margin inside the row: a content width of 206 gives a row of 204 and a
            // field of 200.
            so.width = std::max(r.available_width() - 4.0F, 72.0F);
            so.id = base.with("search");
            so.text = o.search;
            so.placeholder = o.search_placeholder;
            so.clear_label = o.clear_label.value_or(kit.lookup("search.clear"));
            // Focused before it is drawn, so that the editor is already
            // active when the next pass brings the first typed characters.
            if (opened_now) ctx.request_focus(search_field_input_id(r, so.id));
            (void)search_field(r, so);
        });
        ui.add_space(3.0F);
        const Rect line = ui.allocate_space({content_width, 1.0F});
        ui.painter().hline(line.min.x, line.max.x, line.center().y, Stroke{1.0F, tk.border});
        ui.add_space(2.0F);
        // Read after the field has run, so that an edit made in this pass filters the list at
        // once. The caller's text keeps its blanks; only the copy is trimmed, so a query of blanks
        // alone matches everything.
        query = text::to_ascii_lower(text::trim(*o.search));
    }

    // Both lists hold indexes into items, not positions on screen, so they compare directly with
    // selection. enabled is the part of shown that the arrow keys may reach.
    std::vector<std::size_t> shown;
    std::vector<std::size_t> enabled;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!matches(items[i], query)) continue;
        shown.push_back(i);
        if (items[i].enabled) enabled.push_back(i);
    }

    InputFrame& in = ctx.input();
    const bool down = in.consume_key(Modifiers::none(), Key::ArrowDown);
    // Up is left unconsumed when down was pressed in the same pass, so at most one step is taken.
    const bool up = !down && in.consume_key(Modifiers::none(), Key::ArrowUp);
    bool stepped = false;
    if (down || up) {
        const auto next = step(enabled, selection, down);
        // With a single enabled option that is already selected, the step wraps onto itself and
        // counts as no change.
        if (next && next != selection) {
            selection = next;
            result.changed = true;
            stepped = true;
        }
    }

    // No match means no enabled match either, so the keys above have changed nothing. The stored
    // scroll offset is left as it was.
    if (shown.empty()) {
        ui.add_space(8.0F);
        const std::string_view empty = o.empty_text.value_or(kit.lookup("select.empty"));
        const Galley g = ctx.layout(empty, font(12.0F), TextWrap::Wrap, content_width);
        const Rect r = ui.allocate_space({content_width, g.size.y});
        ui.painter().galley({r.center().x - g.size.x * 0.5F, r.min.y}, g, tk.text_muted);
        ui.add_space(8.0F);
        return result;
    }

    // The list, scrolled inside at most 256 points.
    constexpr float gap = 2.0F;
    // Height of all the rows, and where the selected one lies within it. Three plain rows make 3 *
    // 28 + 2 * 2 = 88, once the gap after the last is taken off. The row heights must agree with
    // those in the drawing loop, or scrolling would aim beside the row.
    float total = 0.0F;
    float selected_top = 0.0F;
    float selected_bottom = 0.0F;
    for (const std::size_t i : shown) {
        const float h = items[i].detail ? 40.0F : 28.0F;
        if (selection == i) {
            selected_top = total;
            selected_bottom = total + h;
        }
        total += h + gap;
    }
    total -= gap;
    const float visible = std::clamp(total, 64.0F, 256.0F);
    // A short list takes just its own height: one plain row gives 28. Twenty plain rows are 598
    // high and get 256.
    const Rect area = ui.allocate_space({content_width, std::min(total, visible)});
    const Id scroll_id = Id::from_text("options-scroll").with(base);
    float offset = ctx.get_temp<float>(scroll_id).value_or(0.0F);
    // The wheel is used up here when the pointer is over the list, so that nothing run later
    // scrolls by the same amount.
    if (const auto p = in.pointer_pos(); p && area.contains(*p) && in.pending_scroll().y != 0.0F) {
        offset -= in.pending_scroll().y;
        in.set_pending_scroll({});
    }
    if (stepped) {
        // A keyboard step keeps its row in view.
        offset = std::min(offset, selected_top);
        // With 256 in view at offset 0, the tenth plain row ends at 298, so the offset becomes 298
        // - 256 = 42. Only a step does this; otherwise the wheel could not move the selected row
        // out of view.
        offset = std::max(offset, selected_bottom - area.height());
    }
    // Needed even without scrolling, since a longer query can shorten the list below the old
    // offset. For 598 high rows in 256 the furthest offset is 342.
    offset = std::clamp(offset, 0.0F, std::max(total - area.height(), 0.0F));
    ctx.insert_temp<float>(scroll_id, offset);

    UiBuilder lb;
    lb.max_rect = area;
    lb.clip_rect = area;
    Ui list = ui.new_child(std::move(lb));
    float y = area.min.y - offset;
    for (const std::size_t i : shown) {
        const SelectOption& opt = items[i];
        const float h = opt.detail ? 40.0F : 28.0F;
        const Rect row{{area.min.x, y}, {area.min.x + content_width, y + h}};
        y += h + gap;
        // y has already moved on, so skipping a row here does not shift the ones below. Rows out
        // of view are neither laid out nor recorded.
        if (row.max.y < area.min.y || row.min.y > area.max.y) continue;
        const bool is_selected = selection == i;
        // Built from the index in items, so an option keeps its id while the filter moves it up or
        // down.
        const Id row_id = base.with("option").with(static_cast<std::uint64_t>(i));
        Response rr;
        // A disabled row gets no interaction, only the id and rectangle that the hover text below
        // needs.
        if (opt.enabled) {
            rr = list.interact(row, row_id, Sense::clickable());
        } else {
            rr.id = row_id;
            rr.rect = row;
            rr.enabled = false;
        }
        list.record(widget_info(row_id, Role::ListItem, opt.label, opt.enabled, row), is_selected);
        Painter p = list.painter();
        if (!opt.enabled) p.set_opacity(0.45F);
        const float cy = row.center().y;
        // Hover and focus come before selection, so a selected row under the pointer shows the
        // full highlight, without its bar.
        if (rr.hovered || rr.has_focus) {
            p.rect_filled(row, CornerRadius::same(6), tk.accent_subtle);
        } else if (is_selected) {
            p.rect_filled(row, CornerRadius::same(6), theme_scale(tk.accent_subtle, 0.55F));
            const float bar_h = std::max(h - 10.0F, 8.0F);
            p.rect_filled(Rect::from_center_size({row.min.x + 2.5F, cy}, {2.5F, bar_h}),
                          CornerRadius::same(2), tk.accent);
        }
        if (rr.has_focus) {
            p.rect_stroke(row.shrink(0.5F), CornerRadius::same(5), Stroke{1.0F, tk.accent},
                          StrokeKind::Inside);
        }
        const Color32 colour = is_selected ? tk.accent_strong : tk.text;
        const IconId icon = opt.icon != ICON_NONE ? opt.icon : o.icon;
        // The icon covers 8 to 23 from the row's left edge, so the text starts at 30 beside it and
        // at 8 without it.
        float text_x = row.min.x + 8.0F;
        if (icon != ICON_NONE) {
            paint_icon(icon, p, Rect::from_center_size({row.min.x + 15.5F, cy}, {15.0F, 15.0F}),
                       colour);
            text_x = row.min.x + 30.0F;
        }
        // The 24 points at the right are kept for the tick on every row, selected or not, so that
        // choosing an option does not change where its text is cut. A row of 206 with an icon
        // leaves 206 - 24 - 30 = 152.
        const float max_w = std::max(row.max.x - 24.0F - text_x, 8.0F);
        const Galley label = ctx.layout(opt.label, font(13.0F), TextWrap::Elide, max_w);
        bool cut = label.elided;
        if (opt.detail) {
            p.galley({text_x, row.min.y + 5.0F}, label, colour);
            const Galley detail = ctx.layout(*opt.detail, font(11.0F), TextWrap::Elide, max_w);
            cut = cut || detail.elided;
            p.galley({text_x, row.min.y + 22.0F}, detail, tk.text_muted);
        } else {
            p.galley({text_x, cy - label.size.y * 0.5F}, label, colour);
        }
        if (is_selected) {
            paint_icon(icon_check, p,
                       Rect::from_center_size({row.max.x - 13.0F, cy}, {14.5F, 14.5F}),
                       tk.accent_strong);
        }
        // If either line is cut, the hover text gives both in full.
        if (cut) {
            const std::string tip = opt.detail
                                        ? std::string(opt.label) + "\n" + std::string(*opt.detail)
                                        : std::string(opt.label);
            list.on_hover_text(rr, tip);
        }
        if (rr.clicked && opt.enabled) {
            if (selection != i) {
                selection = i;
                result.changed = true;
            }
            result.close = true;
        }
    }
    return result;
}

}  // namespace

// The floor comes after the fit to the available width, so in a space of 50 the button is still 72
// wide and runs over.
float select_button_width(std::optional<float> width, float available) {
    return std::max(unfloored_width(width, available), 72.0F);
}

// An explicit popup width replaces the button's width and the 220 minimum, but not the screen
// limit. A default button wants 220: a screen 200 wide cuts that to 176, and one 100 wide to 140,
// the least the limit goes to.
float select_popup_width(std::optional<float> width, std::optional<float> popup_width,
                         float available, float screen_width) {
    const float wanted = popup_width.value_or(std::max(unfloored_width(width, available), 220.0F));
    return std::min(std::max(screen_width - 24.0F, 140.0F), wanted);
}

// Returns the button's response, also marked as changed when the popup changed the selection, so
// the caller has one response to look at.
gui::Response select(gui::Ui& ui, const SelectOptions& o, std::span<const SelectOption> items,
                     std::optional<std::size_t>& selection) {
    using namespace gui;
    const ThemeTokens tk = ThemeTokens::resolve_for_ui(ui);
    Context& ctx = ui.ctx();
    const ControlMetrics metrics = control_metrics(o.size, tk.comfortable);
    const std::uint8_t radius_px = o.size == ControlSize::Large ? 6 : 5;
    const CornerRadius radius = CornerRadius::same(radius_px);
    const Id base = ui.id().with(o.id);
    const Id popup_id = base.with("popup");
    const bool enabled = ui.is_enabled();
    // A select disabled while open closes, and so does not spring open again once it is enabled.
    if (!enabled) ctx.close_popup(popup_id);
    // Must come before items is indexed: the list may have become shorter since the choice was
    // made. This reset is not marked as a change.
    if (selection && *selection >= items.size()) selection.reset();

    const float available = ui.available_width();
    const float width = select_button_width(o.width, available);
    const Rect rect = ui.allocate_space({width, metrics.height});
    Response resp = ui.interact(rect, base, Sense::clickable());

    const SelectOption* chosen = selection ? &items[*selection] : nullptr;
    const std::string_view shown_text =
        chosen != nullptr ? chosen->label
                          : o.placeholder.value_or(kit_catalog(ctx).lookup("select.prompt"));
    const IconId shown_icon =
        chosen != nullptr && chosen->icon != ICON_NONE ? chosen->icon : o.icon;
    const Color32 shown_colour = chosen != nullptr ? tk.text : tk.text_muted;
    ui.record({base, Role::ComboBox, shown_text, std::nullopt, enabled, false, false, {}, rect});

    // True just for the pass whose click opens the popup. The old search is cleared then, so the
    // list starts whole, and popup_body moves the focus to the field.
    bool opened_now = false;
    if (resp.clicked && enabled) {
        ctx.toggle_popup(popup_id);
        if (ctx.is_popup_open(popup_id)) {
            opened_now = true;
            if (o.search != nullptr) o.search->clear();
        }
    }
    // Read again after the toggle, so that this pass already draws the new state.
    const bool open = ctx.is_popup_open(popup_id);
    const float t =
        animate_transition(Easing::EaseOutCubic, ctx, base.with("hover"), tk.reduced_motion, false,
                           0.1F, enabled && (resp.hovered || open) ? 1.0F : 0.0F)
            .value;

    if (ui.is_rect_visible(rect)) {
        const Color32 surface =
            tk.dark ? mix_color(tk.surface_raised, tk.hover, 0.72F) : tk.surface_raised;
        const Color32 fill = mix_color(surface, tk.hover, 0.7F * t);
        const bool loud = resp.has_focus || open;
        const Stroke border =
            loud ? Stroke{1.5F, tk.accent}
                 : Stroke{1.0F, mix_color(surface, tk.border, tk.dark ? 0.36F : 0.48F)};
        // Eight points of room around the button let the shadow and the ring show, still within
        // the Ui's own clip.
        Painter p = ui.painter().with_clip_rect(ui.clip_rect().intersect(rect.expand(8.0F)));
        if (!enabled) p.set_opacity(0.45F);
        if (enabled && rect.width() > 1.0F && rect.height() > 1.0F) {
            const Shadow shadow =
                tk.dark ? Shadow{{0.0F, 1.0F}, 4, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 64)}
                        : Shadow{{0.0F, 1.0F}, 3, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 13)};
            p.shadow(rect, radius, shadow);
            if (loud) paint_selection_ring(p, rect, radius, tk.accent);
        }
        if (tk.dark) {
            paint_gradient_rect(p, rect, radius, fill, fill);
        } else {
            p.rect_filled(rect, radius, fill);
        }
        p.rect_stroke(rect, radius, border, StrokeKind::Inside);
        const float cy = rect.center().y;
        float x = rect.min.x + 10.0F;
        if (shown_icon != ICON_NONE) {
            paint_icon(shown_icon, p, Rect::from_center_size({x + 7.0F, cy}, {15.0F, 15.0F}),
                       shown_colour);
            x += 21.0F;
        }
        // Held at x or beyond, so the clip never turns inside out. At 72 wide with an icon, text
        // starts at 31 and is clipped at 48; it is cut off there without an ellipsis.
        const float clip_x = std::max(rect.max.x - 24.0F, x);
        Painter text_p =
            p.with_clip_rect(p.clip_rect().intersect(Rect{{x, rect.min.y}, {clip_x, rect.max.y}}));
        text_p.text({x, cy}, Align2::left_center(), shown_text, font(metrics.font_size),
                    shown_colour);
        paint_icon(open ? icon_open : icon_closed, p,
                   Rect::from_center_size({rect.max.x - 13.0F, cy}, {14.0F, 14.0F}), tk.text_muted);
    }

    // Outside the visibility test above, so an open popup keeps running when its button is
    // scrolled out of view.
    if (open) {
        const float popup_w =
            select_popup_width(o.width, o.popup_width, available, ctx.input().screen_size().x);
        const float content_w = std::max(popup_w - 14.0F, 80.0F);
        const auto style = popup_style(ui.style(), tk);
        UiBuilder scope;
        scope.id_salt = base.with("popup-scope");
        // The theme goes into the builder before new_child takes it, so that the popup's contents
        // can resolve the same tokens as the button.
        store_scoped_theme(scope, ThemeRecord{style, tk});
        Ui anchor = ui.new_child(std::move(scope));
        anchor.set_style(style);
        // The frame wraps the content's fixed width in its margins.
        const Margin m = style->spacing.menu_margin;
        // Filled from inside the callback; if the body does not run, both flags stay false and
        // nothing below happens.
        PopupResult result;
        (void)anchor.popup_below(popup_id, resp, content_w + m.left + m.right, [&](Ui& pu) {
            result = popup_body(pu, o, items, selection, base, opened_now, content_w);
        });
        if (result.changed) resp.mark_changed();
        if (result.close) ctx.close_popup(popup_id);
    }
    return resp;
}

}  // namespace ondrel::ecomp
