/*
 * Shows a modal dialog with a header, a scrolling body and an optional footer over a dimmed
 * screen, and reports whether the user asked to dismiss it; the caller has to stop showing it.
 * Sizes are settled over several passes: the heights of body and footer are measured, kept in
 * temporary memory and used by the next pass, and a relayout is requested when one differs by more
 * than half a point. The frame's background goes into a slot reserved before the content, since
 * its height is known only at the end. Escape and scrim clicks are handled after the modal has
 * been drawn.
 */
#include "ondrel/ecomp/dialog.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/tone_color.hpp"
#include "ondrel/ecomp/widget_state.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/gui/modal.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/scroll_area.hpp"

namespace ondrel::ecomp {

namespace {

// Footer height assumed before the first measurement, and also the least height that is stored.
constexpr float kDefaultFooter = 64.0F;
constexpr std::uint8_t kFrameRadius = 12;
constexpr IconId kCloseIcon = 76;
constexpr float kCloseWidth = 36.0F;
constexpr float kBadgeSize = 32.0F;
constexpr float kBadgeGap = 6.0F;

gui::Rect content_rect(const gui::Context& ctx) {
    return gui::Rect::from_min_size({0.0F, 0.0F}, ctx.input().screen_size());
}

// Neutral has no colour of its own here and shares the accent's. The header draws no badge for a
// tone of None, so that value does not arrive here.
gui::Color32 badge_colour(const ThemeTokens& tokens, Tone tone) {
    if (tone == Tone::Neutral || tone == Tone::Accent) return tokens.accent_strong;
    return tone_color(tokens, tone, AccentShade::Strong);
}

// A strip as wide as the dialog with a 1-point line across its middle.
void separator(gui::Ui& ui, float width, gui::Color32 colour) {
    const gui::Rect strip = ui.allocate_space({width, 1.0F});
    // The space is taken before this test, so the layout does not depend on visibility.
    if (!ui.is_rect_visible(strip)) return;
    ui.painter().hline(strip.min.x, strip.min.x + width, strip.center().y,
                       gui::Stroke{1.0F, colour});
}

gui::Id body_height_id(gui::Id id_salt) {
    return id_salt.with("modal-body").with("content-height");
}

// The scrolling body; takes its content height from the last pass and
// leaves room for all of it (up to `max_height`) even on the pass that
// first measures it.
void show_body(gui::Ui& ui, const DialogOptions& options, gui::Vec2 spacing, float inner_width,
               float max_height, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Context& ctx = ui.ctx();
    // Zero on the first pass, when nothing has been measured yet.
    const float stored = load_temp_f32(ctx, body_height_id(options.id_salt)).value_or(0.0F);
    gui::ScrollAreaOptions scroll;
    scroll.id = options.id_salt.with("modal-body");
    scroll.max_height = max_height;
    scroll.min_height = 0.0F;
    scroll.content_height = stored;
    scroll.shrink_to_content = true;
    scroll.no_gutter_when_fits = true;
    float measured = 0.0F;
    const float top = ui.cursor().y;
    (void)gui::show_scroll_area(ui, scroll, [&](gui::Ui& inner, gui::Rect) {
        inner.set_item_spacing(spacing);
        // A rectangle without height makes the content at least this wide, so a short text does
        // not narrow the area that shrinks to its content.
        inner.expand_to_include(gui::Rect::from_min_size(inner.cursor(), {inner_width, 0.0F}));
        body(inner);
        // Read inside the callback, while the inner Ui still exists. It is the full height of the
        // content, even where only part of it is in view.
        measured = inner.min_rect().height();
    });
    // The tolerance keeps small rounding differences from asking for one pass after another.
    if (std::fabs(measured - stored) > 0.5F) {
        store_temp_f32(ctx, body_height_id(options.id_salt), measured);
        ctx.request_relayout(kDialogResizedReason);
    }
    const float wanted = std::min(max_height, measured);
    const float taken = ui.cursor().y - top;
    // If the content measures 200 points and the scroll area took only 50, the other 150 are added
    // here, so the dialog already has its proper height in this pass.
    if (wanted > taken) ui.allocate_space({inner_width, wanted - taken});
}

}  // namespace

// Fits the wished size into the safe area, which wins over the minimum sizes. In an area of 800 by
// 600, a width of 900 becomes 800 and a width of 100 becomes 180, but an area 150 points wide
// gives 150.
DialogSizing dialog_sizing(gui::Rect safe, float width, std::optional<float> max_height,
                           std::optional<float> footer_height) {
    const float aw = safe.width();
    const float ah = safe.height();
    // A NaN width stands for the whole width of the safe area.
    const float wanted = std::isnan(width) ? aw : width;
    DialogSizing s;
    s.width = std::max(std::min(wanted, aw), std::min(aw, 180.0F));
    const float cap = max_height ? std::min(ah, *max_height) : ah;
    // A requested maximum of 50 is raised to 120 unless the area itself is lower.
    s.height_cap = std::max(cap, std::min(ah, 120.0F));
    // The 36 points are the 18-point margins on either side of body and footer, so a 480-point
    // dialog has 444 points inside.
    s.inner_width = std::max(s.width - 36.0F, 40.0F);
    s.footer_height = footer_height.value_or(0.0F);
    return s;
}

// The margin is a tenth of the screen up to 12 points at the sides and 8 above and below: 1000 by
// 600 leaves 976 by 584, while a screen 50 points wide loses only 5 per side. Each side of the
// result is at least 32 points, even on a smaller screen.
gui::Rect dialog_safe_area(const gui::Context& ctx) {
    const gui::Rect content = content_rect(ctx);
    const float ix = std::min(std::max(0.1F * content.width(), 0.0F), 12.0F);
    const float iy = std::min(std::max(0.1F * content.height(), 0.0F), 8.0F);
    const gui::Vec2 min{content.min.x + ix, content.min.y + iy};
    const gui::Vec2 max{std::max(content.max.x - ix, min.x + 32.0F),
                        std::max(content.max.y - iy, min.y + 32.0F)};
    return {min, max};
}

// Rounded like the window itself, so the dimming does not fill the window's rounded corners.
void paint_scrim(gui::Context& ctx, gui::Ui& ui, std::uint8_t alpha) {
    const gui::Rect content = content_rect(ctx);
    gui::Painter painter = ui.painter().with_clip_rect(ui.clip_rect().intersect(content));
    painter.rect_filled(content, gui::CornerRadius::same(window_corner_radius(ctx)),
                        gui::Color32::from_rgba_unmultiplied(0, 0, 0, alpha));
}

gui::Shadow modal_shadow(bool dark) {
    if (dark) return {{0.0F, 18.0F}, 44, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 0xA8)};
    return {{0.0F, 14.0F}, 36, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 0x24)};
}

// Recognises a click beside the dialog in two ways: as a click reported by the backdrop, or as a
// press and a release that both happen outside. For the second, the press is remembered in a
// temporary flag, since the release usually comes in a later frame.
bool dismiss_on_scrim_click(gui::Context& ctx, gui::Id id_salt, const gui::Response& backdrop,
                            gui::Rect dialog, gui::LayerId dialog_layer) {
    const PointerButtons pointer = read_pointer_buttons(ctx);
    const gui::Rect content = content_rect(ctx);
    const auto outside = [&] {
        return pointer.pos && content.contains(*pointer.pos) && !dialog.contains(*pointer.pos);
    };
    const auto layer = gui::layer_under_pointer(ctx);
    // A press on a layer of another order, such as one above the dialog, does not count as a press
    // on the scrim.
    const bool layer_ok = !layer || *layer == dialog_layer ||
                          layer->order == gui::Order::Background ||
                          layer->order == gui::Order::Middle;
    const gui::Id armed = id_salt.with("scrim-armed");
    // Each press overwrites the flag, so a drag that starts inside the dialog, for example to
    // select text, and ends outside does not dismiss it.
    if (pointer.primary_pressed) store_temp_flag(ctx, armed, outside() && layer_ok);
    if (backdrop.clicked && (!pointer.pos || !dialog.contains(*pointer.pos))) {
        // Disarmed here so that a later release cannot dismiss a second time for the same press.
        store_temp_flag(ctx, armed, false);
        return true;
    }
    if (pointer.primary_released) {
        // The flag is read before it is cleared. It is cleared on every release, so a press never
        // carries over to a later one.
        const bool was_armed = load_temp_flag(ctx, armed);
        store_temp_flag(ctx, armed, false);
        return was_armed && outside();
    }
    return false;
}

// Returns whether the close button was clicked. The texts are measured before anything is painted,
// because the row's height, and with it the vertical centre of the badge and text, depends on how
// they wrap.
bool show_dialog_header(gui::Ui& ui, const DialogOptions& options, const ThemeTokens& tokens,
                        float width) {
    gui::Context& ctx = ui.ctx();
    const float sx = ui.item_spacing().x;
    const bool badge = options.tone != Tone::None;
    const float c = options.show_close_button ? kCloseWidth + sx : 0.0F;
    const float b = badge ? kBadgeSize + kBadgeGap + 2.0F * sx : 0.0F;
    // The wrapping width for the texts. The 32 points are the margins of 18 on the left and 14 on
    // the right. At a width of 480 with a spacing of 8, close button and badge take 44 and 54,
    // which leaves 350.
    const float column = std::max(width - 32.0F - c - b, 32.0F);

    const gui::FontId title_font{15.5F, gui::FontFamily::Proportional, {}};
    const gui::FontId subtitle_font{12.0F, gui::FontFamily::Proportional, {}};
    const gui::Galley title = ctx.layout(options.title, title_font, gui::TextWrap::Wrap, column);
    std::optional<gui::Galley> subtitle;
    if (options.subtitle)
        subtitle = ctx.layout(*options.subtitle, subtitle_font, gui::TextWrap::Wrap, column);
    const float column_h = title.size.y + (subtitle ? 2.0F + subtitle->size.y : 0.0F);
    const IconButtonMetrics close_m =
        icon_button_metrics(IconButtonSize::Large, tokens.comfortable);
    float row_h = column_h;
    if (badge) row_h = std::max(row_h, kBadgeSize);
    if (options.show_close_button) row_h = std::max(row_h, close_m.height);

    const gui::Vec2 origin = ui.cursor();
    const gui::Rect band = gui::Rect::from_min_size(origin, {width, 14.0F + row_h + 12.0F});
    // The nested max keeps the row at least 40 points wide in a narrow dialog: a width of 60 gives
    // a row from 18 to 58.
    const gui::Rect row{{origin.x + 18.0F, origin.y + 14.0F},
                        {origin.x + std::max(width - 14.0F, 18.0F + std::max(width - 32.0F, 40.0F)),
                         origin.y + 14.0F + row_h}};
    const float cy = row.center().y;
    gui::Painter painter = ui.painter();
    float x = row.min.x;
    if (badge) {
        const gui::Rect square =
            gui::Rect::from_min_size({x, cy - kBadgeSize / 2.0F}, {kBadgeSize, kBadgeSize});
        const gui::Color32 colour = badge_colour(tokens, options.tone);
        painter.rect_filled(square, gui::CornerRadius::same(8),
                            mix_color(tokens.surface, colour, tokens.dark ? 0.16F : 0.11F));
        const gui::Rect icon =
            gui::Rect::from_min_size(square.center() - gui::Vec2{8.5F, 8.5F}, {17.0F, 17.0F});
        (void)paint_icon(options.icon, painter, icon, colour);
        // The same sum as b above, so the text starts where the column width assumed it would.
        x += kBadgeSize + sx + kBadgeGap + sx;
    }
    // Title and subtitle are centred as one block on the row's middle, level with the badge.
    const float ty = cy - column_h / 2.0F;
    painter.galley({x, ty}, title, tokens.text);
    // The text is painted directly and not through a label, so its widget info is recorded here.
    ui.record(gui::widget_info(options.id_salt.with("title"), gui::Role::Label, options.title, true,
                               gui::Rect::from_min_size({x, ty}, title.size)));
    if (subtitle) {
        const gui::Vec2 at{x, ty + title.size.y + 2.0F};
        painter.galley(at, *subtitle, tokens.text_muted);
        ui.record(gui::widget_info(options.id_salt.with("subtitle"), gui::Role::Label,
                                   *options.subtitle, true,
                                   gui::Rect::from_min_size(at, subtitle->size)));
    }
    bool close = false;
    if (options.show_close_button) {
        gui::UiBuilder rtl;
        rtl.id_salt = options.id_salt.with("close");
        rtl.max_rect = row;
        // Laid out from the right, so the button sits at the row's right end, in the space that c
        // kept free.
        rtl.layout = gui::Layout::right_to_left(gui::Align::Min);
        gui::Ui right = ui.new_child(std::move(rtl));
        IconButtonOptions o;
        o.tooltip = options.close_label;
        o.icon = kCloseIcon;
        o.variant = ButtonVariant::Ghost;
        o.size = IconButtonSize::Large;
        close = show_icon_button(right, o).clicked;
    }
    (void)ui.allocate_rect(band, gui::Sense::hover());
    return close;
}

void show_dialog_footer(gui::Ui& ui, const DialogOptions& options, const ThemeTokens& tokens,
                        const DialogSizing& sizing, gui::FunctionRef<void(gui::Ui&)> footer) {
    gui::Context& ctx = ui.ctx();
    separator(ui, sizing.width, tokens.border);
    const gui::Vec2 origin = ui.cursor();
    gui::Painter painter = ui.painter();
    // The footer's height is known only after its callback has run, so its background is reserved
    // here and set later.
    const gui::ShapeSlot fill = painter.add_placeholder();
    const float row_h = std::max(ui.style().spacing.interact_size.y, 24.0F);
    gui::UiBuilder b;
    b.id_salt = options.id_salt.with("footer");
    b.max_rect =
        gui::Rect::from_min_size({origin.x + 18.0F, origin.y + 12.0F}, {sizing.inner_width, row_h});
    b.layout = ui.layout();
    gui::Ui row = ui.new_child(std::move(b));
    const float row_top = origin.y + 12.0F;
    footer(row);
    // Measured from the lowest point the widgets reached, with 12 points above and below. A
    // 24-point row gives a band of 48.
    const float band_h = std::max(row.min_rect().max.y, row_top + row_h) + 12.0F - origin.y;
    const gui::Rect band = gui::Rect::from_min_size(origin, {sizing.width, band_h});
    // Only the lower corners are rounded, to match the dialog's frame.
    const std::array<gui::Shape, 1> shapes{
        gui::RectShape{band, gui::CornerRadius{0, 0, kFrameRadius, kFrameRadius}, tokens.surface,
                       gui::Stroke{}, gui::StrokeKind::Inside}};
    if (ui.is_rect_visible(band)) painter.set(fill, shapes);
    (void)ui.allocate_rect(band, gui::Sense::hover());

    const gui::Id id = options.id_salt.with("footer-height");
    // The extra point is for the separator above the band. A band of 48 gives 49, which is raised
    // to 64.
    const float measured = std::max(band_h + 1.0F, kDefaultFooter);
    // Compared with the same default that show_dialog assumes, so a footer of default height needs
    // no second pass.
    if (std::fabs(measured - load_temp_f32(ctx, id).value_or(kDefaultFooter)) > 0.5F) {
        store_temp_f32(ctx, id, measured);
        ctx.request_relayout(kDialogResizedReason);
    }
}

DialogResponse show_dialog(gui::Context& ctx, const DialogOptions& options,
                           gui::FunctionRef<void(gui::Ui&)> body,
                           std::optional<gui::FunctionRef<void(gui::Ui&)>> footer) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ctx(ctx);
    const gui::Rect content = content_rect(ctx);
    std::optional<float> footer_height;
    // The height measured by the last pass; this pass's footer is drawn only after the body has
    // been given its height.
    if (footer)
        footer_height =
            load_temp_f32(ctx, options.id_salt.with("footer-height")).value_or(kDefaultFooter);
    const DialogSizing sizing =
        dialog_sizing(dialog_safe_area(ctx), options.width, options.max_height, footer_height);
    const std::uint8_t scrim_alpha = tokens.dark ? 156 : 88;
    // Read before the dialog's content runs, because a popup may close during it. Escape then
    // belongs to the popup and does not dismiss the dialog too.
    const bool popup_before = ctx.any_popup_open();

    DialogResponse out;
    gui::ModalLayer layer;
    const gui::Rect used = gui::show_modal(
        ctx, {options.id_salt.with("dialog"), content},
        [&](gui::Ui& ui, const gui::ModalLayer& info) {
            // Copied out because the checks after the modal need the layer, its sizes and the
            // backdrop response.
            layer = info;
            if (options.measure_before_show && info.measuring)
                ctx.request_discard(kDialogMeasureReason);
            paint_scrim(ctx, ui, scrim_alpha);

            gui::Painter painter = ui.painter();
            // Reserved after the scrim and before the content, which places the frame between the
            // two.
            const gui::ShapeSlot frame_slot = painter.add_placeholder();
            const gui::Vec2 spacing = ui.item_spacing();
            const gui::Vec2 origin = ui.cursor();
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(origin, {sizing.width, sizing.height_cap});
            b.layout = gui::Layout::top_down(gui::Align::Min);
            gui::Ui frame = ui.new_child(std::move(b));
            // The vertical spacing is removed so that header, separators and footer meet without
            // gaps. The body gets the original spacing back in show_body.
            frame.set_item_spacing({spacing.x, 0.0F});

            if (show_dialog_header(frame, options, tokens, sizing.width)) out.dismissed = true;
            const float header_h = frame.min_rect().height();
            // The padding around the body: 14 above, and below it 14 with a footer or 18 without.
            const float gap = footer ? 28.0F : 32.0F;
            // With a cap of 500, a header of 62 and a footer of 64, the body may take 500 - 62 -
            // 28 - 64 - 3 = 343 points before it scrolls. A very low dialog gives 0 and not a
            // negative height.
            const float body_h =
                std::max(sizing.height_cap - header_h - gap - sizing.footer_height - 3.0F, 0.0F);
            separator(frame, sizing.width, tokens.border);

            const float bottom = footer ? 14.0F : 18.0F;
            gui::UiBuilder bb;
            bb.id_salt = options.id_salt.with("body");
            bb.max_rect = gui::Rect::from_min_size(frame.cursor() + gui::Vec2{18.0F, 14.0F},
                                                   {sizing.inner_width, body_h});
            bb.layout = gui::Layout::top_down(gui::Align::Min);
            gui::Ui body_ui = frame.new_child(std::move(bb));
            show_body(body_ui, options, spacing, sizing.inner_width, body_h, body);
            const gui::Rect body_used = body_ui.min_rect();
            (void)frame.allocate_space(
                {sizing.width, 14.0F + std::max(body_used.height(), 0.0F) + bottom});

            if (footer) show_dialog_footer(frame, options, tokens, sizing, *footer);
            // The frame takes the height really used, so a short body gives a dialog lower than
            // its cap.
            const gui::Rect outer =
                gui::Rect::from_min_size(origin, {sizing.width, frame.min_rect().height()});
            const std::array<gui::Shape, 2> shapes{
                gui::ShadowShape{outer, gui::CornerRadius::same(kFrameRadius),
                                 modal_shadow(tokens.dark)},
                gui::RectShape{outer, gui::CornerRadius::same(kFrameRadius), tokens.surface_raised,
                               gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside}};
            painter.set(frame_slot, shapes);
            // Makes the modal's Ui count the whole frame; the size it returns is compared with the
            // centring size below.
            ui.expand_to_include(outer);
            out.rect = outer;
        });

    // The order matters: Escape is consumed only when the other conditions hold, so a dialog that
    // is not topmost leaves the key for others.
    if (options.close_on_escape && layer.topmost && !popup_before && consume_escape(ctx))
        out.dismissed = true;
    // Centred by another size: placed again in another pass.
    if (layer.centred_size) {
        const gui::Vec2 now = used.size();
        if (std::fabs(now.x - layer.centred_size->x) > 0.5F ||
            std::fabs(now.y - layer.centred_size->y) > 0.5F) {
            ctx.request_relayout(kDialogResizedReason);
        }
    }
    // Without an earlier size the dialog has just appeared, so scrim clicks are not looked at yet.
    if (layer.previous_size) {
        if (options.dismiss_on_scrim_click &&
            dismiss_on_scrim_click(ctx, options.id_salt, layer.backdrop, out.rect, layer.layer)) {
            out.dismissed = true;
        }
    }
    return out;
}

}  // namespace ondrel::ecomp
