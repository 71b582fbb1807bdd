/*
 * Paints a translucent veil with an accent wash and an outline over a rectangle and, when there is
 * a hint, a card centred on it with the hint's text. The layers go down back to front, so the
 * order of the painter calls decides what covers what. Measuring and painting share one text
 * layout and one padding, so the size reported for a hint equals that of its painted card.
 */
#include "ondrel/ecomp/drop_overlay.hpp"

#include <limits>

#include "ondrel/ecomp/gradient.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/style.hpp"

namespace ondrel::ecomp {

namespace {

constexpr std::uint8_t kCardRadius = 12;
// The card around the hint: this much wider and higher than its text.
constexpr gui::Vec2 kCardPadding{40.0F, 22.0F};

// Infinite width and no wrapping give the text its natural size, so the card grows with the hint
// and takes no notice of the rectangle it lies on.
gui::Galley hint_galley(gui::Context& ctx, std::string_view hint) {
    const gui::FontId font{15.0F, gui::FontFamily::Proportional, {}};
    return ctx.layout(hint, font, gui::TextWrap::None, std::numeric_limits<float>::infinity());
}

// The byte members are alphas to be put on the accent; the others are finished colours that ignore
// it.
struct OverlayPalette {
    gui::Color32 veil;
    std::uint8_t wash_top;
    std::uint8_t wash_bottom;
    std::uint8_t outline;
    gui::Shadow card_shadow;
    gui::Color32 card_fill;
    std::uint8_t card_outline;
    gui::Color32 text;
};

OverlayPalette palette(bool dark) {
    if (dark) {
        return {gui::Color32::from_rgba_unmultiplied(0x0B, 0x0D, 0x12, 0xAC),
                28,
                8,
                110,
                {{0.0F, 18.0F}, 44, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 168)},
                gui::Color32::from_rgba_unmultiplied(0x1C, 0x20, 0x2A, 0xF2),
                125,
                gui::Color32::from_hex(0xECF0F8)};
    }
    return {gui::Color32::from_rgba_unmultiplied(0xF2, 0xF5, 0xFA, 0xBC),
            20,
            6,
            130,
            {{0.0F, 14.0F}, 36, 0, gui::Color32::from_rgba_unmultiplied(0, 0, 0, 36)},
            gui::Color32::from_rgba_unmultiplied(0xFF, 0xFF, 0xFF, 0xF8),
            145,
            gui::Color32::from_hex(0x181C24)};
}

}  // namespace

gui::Vec2 drop_overlay_card_size(gui::Context& ctx, std::string_view hint) {
    return hint_galley(ctx, hint).size + kCardPadding;
}

void paint_drop_overlay(gui::Painter& painter, gui::Rect rect, std::uint8_t corner_radius,
                        bool dark, gui::Color32 accent, std::string_view hint) {
    const OverlayPalette p = palette(dark);
    // The accent arrives premultiplied; the palette's alphas are for its
    // straight colour.
    const gui::Color32 straight = accent.to_unmultiplied();
    const auto tint = [&](std::uint8_t alpha) {
        return gui::Color32::from_rgba_unmultiplied(straight.r, straight.g, straight.b, alpha);
    };
    const gui::CornerRadius radius = gui::CornerRadius::same(corner_radius);
    painter.rect_filled(rect, radius, p.veil);
    paint_gradient_rect(painter, rect, radius, tint(p.wash_top), tint(p.wash_bottom));
    painter.rect_stroke(rect, radius, gui::Stroke{1.0F, tint(p.outline)}, gui::StrokeKind::Inside);
    // Without a hint the veil, wash and outline still stand; only the card is left out.
    if (hint.empty()) return;

    const gui::Galley text = hint_galley(painter.ctx(), hint);
    const gui::Rect card = gui::Rect::from_center_size(rect.center(), text.size + kCardPadding);
    const gui::CornerRadius card_radius = gui::CornerRadius::same(kCardRadius);
    if (card.width() > 1.0F && card.height() > 1.0F)
        painter.shadow(card, card_radius, p.card_shadow);
    painter.rect_filled(card, card_radius, p.card_fill);
    painter.rect_stroke(card, card_radius, gui::Stroke{1.0F, tint(p.card_outline)},
                        gui::StrokeKind::Inside);
    // Half the padding lands on each side: text of 100 by 18 gives a card of 140 by 40, with the
    // text 20 in and 11 down.
    painter.galley(card.center() - text.size * 0.5F, text, p.text);
}

}  // namespace ondrel::ecomp
