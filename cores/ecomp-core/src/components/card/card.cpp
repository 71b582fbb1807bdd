/*
 * Shows a framed card with an optional header, a body from the caller and, if hoverable, the
 * behaviour of one large button. show_card picks colours from the hover state of the last pass,
 * draws the frame with header and body inside it, and only then interacts with the finished rect.
 * The hover flag and the fade are kept in the context under the card's id. The free functions for
 * margins, sizes and colours hold the arithmetic and touch no state.
 */
#include "ondrel/ecomp/card.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "../frame/frame.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/widget_state.hpp"
#include "ondrel/gui/accessibility.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kHoverSeconds = 0.1F;
constexpr float kBadgeSide = 28.0F;
constexpr std::uint8_t kBadgeRadius = 7;
constexpr float kBadgeIcon = 14.5F;
constexpr float kHeaderGap = 10.0F;

gui::Shadow card_shadow(bool dark) {
    if (dark) {
        return {{0.0F, 4.0F}, 14, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 0x48)};
    }
    return {{0.0F, 2.0F}, 10, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 0x0C)};
}

// The hover flag and fade are stored under this id. Cards in one Ui with the same title, or with
// no title, get the same id unless options.id tells them apart.
gui::Id card_id(const gui::Ui& ui, const CardOptions& options) {
    if (options.id) return ui.id().with(*options.id);
    return ui.id().with(options.title.value_or("card"));
}

}  // namespace

// Returns a changed copy. A non-finite width leaves the old setting in place, and a finite one is
// raised to at least 72.
CardOptions CardOptions::with_width(float w) const {
    CardOptions out = *this;
    if (std::isfinite(w)) out.width = std::max(w, 72.0F);
    return out;
}

// Zero, negative and non-finite heights are ignored, so an earlier minimum stays.
CardOptions CardOptions::with_min_height(float h) const {
    CardOptions out = *this;
    if (std::isfinite(h) && h > 0.0F) out.min_height = h;
    return out;
}

gui::Vec2 card_margin(CardSize size, bool comfortable) {
    switch (size) {
        case CardSize::Compact:
            return comfortable ? gui::Vec2{12.0F, 10.0F} : gui::Vec2{10.0F, 8.0F};
        case CardSize::Regular:
            return comfortable ? gui::Vec2{16.0F, 14.0F} : gui::Vec2{14.0F, 12.0F};
        default:
            return comfortable ? gui::Vec2{22.0F, 18.0F} : gui::Vec2{18.0F, 16.0F};
    }
}

// Takes both margins and 2 more off the outer width, then caps it at the space there is: 200 with
// margin 14 gives 170, or 100 if only 100 is available. Both sides have a floor of 40, so the
// result is never below that, even with no space left.
float card_content_width(float width, float margin_x, float available) {
    return std::min(std::max(width - 2.0F * margin_x - 2.0F, 40.0F), std::max(available, 40.0F));
}

// The same deduction for the height, with a floor of 16: 100 with margin 12 gives 74.
float card_content_min_height(float min_height, float margin_y) {
    return std::max(min_height - 2.0F * margin_y - 2.0F, 16.0F);
}

CardColors card_colors(const ThemeTokens& tokens, bool elevated, bool bordered, bool highlighted,
                       float t) {
    const gui::Color32 base = elevated ? tokens.surface_raised : tokens.surface;
    // Highlight wins over hover and over bordered: it returns before t is used or the border is
    // faded.
    if (highlighted) {
        return {mix_color(base, tokens.accent_subtle, tokens.dark ? 0.65F : 0.52F),
                mix_color(tokens.border, tokens.accent, 0.78F)};
    }
    CardColors out;
    if (t > 0.0F) {
        out = {mix_color(base, tokens.surface_raised, 0.65F * t),
               mix_color(tokens.border, tokens.accent, 0.45F * t)};
    } else {
        out = {base, mix_color(base, tokens.border, tokens.dark ? 0.42F : 0.34F)};
    }
    // A card without a border has it scaled to nothing at rest and gains it with the hover fade.
    if (!bordered) out.border = theme_scale(out.border, std::clamp(t, 0.0F, 1.0F));
    return out;
}

void show_card_header(gui::Ui& ui, const ThemeTokens& tokens, bool dark, IconId icon,
                      std::optional<std::string_view> title,
                      std::optional<std::string_view> subtitle, const CardActions& actions) {
    // An id at or above ICON_NONE counts as no icon.
    const bool has_icon = icon < ICON_NONE;
    // Leaves room for the badge, the 5 added after it and one item spacing: 300 available with a
    // spacing of 8 leaves 259. Measuring and drawing must use this same width, or the text would
    // wrap differently from its measured height.
    const float column_width = std::max(
        ui.available_width() - (has_icon ? kBadgeSide + 5.0F + ui.item_spacing().x : 0.0F), 0.0F);
    const gui::FontId title_font = heading_font_id(ui, 13.5F);
    const gui::FontId subtitle_font{12.0F, gui::FontFamily::Proportional, {}};
    // The row is centred on its tallest part, so measure the text column first.
    float column_height = 0.0F;
    if (title)
        column_height +=
            ui.ctx().layout(*title, title_font, gui::TextWrap::Wrap, column_width).size.y;
    if (subtitle) {
        // Has to match the item spacing of 2 set in the column below.
        if (title) column_height += 2.0F;
        column_height +=
            ui.ctx().layout(*subtitle, subtitle_font, gui::TextWrap::Wrap, column_width).size.y;
    }
    const float row_height = std::max(column_height, has_icon ? kBadgeSide : 0.0F);
    gui::UiBuilder row;
    row.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), row_height});
    row.layout = gui::Layout::left_to_right(gui::Align::Center);
    ui.child(std::move(row), [&](gui::Ui& r) {
        if (has_icon) {
            const gui::Response badge =
                r.allocate_exact_size({kBadgeSide, kBadgeSide}, gui::Sense::hover());
            gui::Painter painter = r.painter();
            painter.rect_filled(badge.rect, gui::CornerRadius::same(kBadgeRadius),
                                mix_color(tokens.surface, tokens.accent, dark ? 0.14F : 0.09F));
            (void)paint_icon(
                icon, painter,
                gui::Rect::from_center_size(badge.rect.center(), {kBadgeIcon, kBadgeIcon}),
                mix_color(tokens.accent_strong, tokens.text, 0.28F));
            r.add_space(5.0F);
        }
        if (title || subtitle) {
            gui::UiBuilder column;
            column.layout = gui::Layout::top_down(gui::Align::Min);
            column.max_rect = gui::Rect::from_min_size(
                {r.cursor().x, r.max_rect().center().y - column_height * 0.5F},
                {column_width, column_height});
            r.child(std::move(column), [&](gui::Ui& c) {
                c.set_item_spacing({c.item_spacing().x, 2.0F});
                if (title) c.label_styled(*title, title_font, tokens.text, gui::TextWrap::Wrap);
                if (subtitle) {
                    c.label_styled(*subtitle, subtitle_font, tokens.text_muted,
                                   gui::TextWrap::Wrap);
                }
            });
        }
        if (actions) {
            gui::UiBuilder end;
            // Laid out from the right edge inwards, so the first action added ends up rightmost.
            end.layout = gui::Layout::right_to_left(gui::Align::Center);
            r.child(std::move(end), [&](gui::Ui& a) { actions(a); });
        }
    });
    ui.add_space(kHeaderGap);
}

gui::Response show_card(gui::Ui& ui, const CardOptions& options, const CardActions& actions,
                        gui::FunctionRef<void(gui::Ui&)> body) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const gui::Id id = card_id(ui, options);
    gui::Context& ctx = ui.ctx();
    // The rect is known only once the body is laid out, so the colours use the hover found in the
    // last pass. The flag is corrected after interact.
    const bool was_hovered = options.hoverable && load_hovered_flag(ctx, id);
    const float t = options.hoverable ? tokens.animate_bool(ctx, id.with("hover"), was_hovered,
                                                            Easing::EaseOutCubic, kHoverSeconds)
                                      : 0.0F;
    const CardColors colours =
        card_colors(tokens, options.elevated, options.bordered, options.highlighted, t);
    const gui::Vec2 margin = card_margin(options.size, tokens.comfortable);
    const gui::CornerRadius radius = gui::CornerRadius::same(options.corner_radius);

    FrameLook look{colours.fill, colours.border, radius, std::nullopt, margin};
    if (options.elevated) look.shadow = card_shadow(tokens.dark);
    FrameSize size;
    if (options.width) {
        size.content_width =
            card_content_width(*options.width, margin.x, frame_inner_available(ui, margin));
    } else {
        // In a horizontal layout the card does not ask for the full width, which would leave no
        // room for its neighbours.
        size.fill_width = !ui.layout().is_horizontal();
    }
    if (options.min_height)
        size.min_content_height = card_content_min_height(*options.min_height, margin.y);

    const bool has_header = options.title || options.subtitle || actions;
    gui::Response framed = show_frame(ui, look, size, [&](gui::Ui& content) {
        if (has_header) {
            show_card_header(content, tokens, tokens.dark, options.icon, options.title,
                             options.subtitle, actions);
        }
        body(content);
    });
    const gui::Rect rect = framed.rect;
    paint_focus_ring(ui, rect, tokens, radius, options.highlighted, options.outline);

    // A plain card takes no clicks or focus and records nothing itself; it returns the frame's
    // response under the card's id.
    if (!options.hoverable) {
        framed.id = id;
        return framed;
    }

    gui::Response response = ui.interact(rect, id, gui::Sense::clickable());
    ui.record(gui::widget_info(id, gui::Role::Button, options.title.value_or("Card"),
                               ui.is_enabled(), rect),
              options.highlighted ? std::optional<bool>(true) : std::nullopt);
    // Written only on a change, with a repaint so that the next pass starts the fade.
    if (response.hovered != was_hovered) {
        store_hovered_flag(ctx, id, response.hovered);
        ctx.request_repaint();
    }
    if (response.hovered && ui.is_enabled()) ctx.set_cursor(gui::CursorIcon::PointingHand);
    if (response.has_focus && ui.is_rect_visible(rect)) {
        // Added as int and capped before the cast, so a radius of 255 stays 255 and does not wrap
        // to 0.
        const auto focus_radius =
            static_cast<std::uint8_t>(std::min<int>(options.corner_radius + 1, 255));
        ui.painter().rect_stroke(rect.expand(1.5F), gui::CornerRadius::same(focus_radius),
                                 gui::Stroke{1.5F, tokens.accent}, gui::StrokeKind::Middle);
    }
    consume_activation_on_click(ui, response);
    return response;
}

}  // namespace ondrel::ecomp
