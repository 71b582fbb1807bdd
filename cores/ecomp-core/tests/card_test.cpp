/*
 * Checks the card container: colours over the hover progress, size arithmetic, painted frame,
 * hover, keyboard and accessibility. The first two tests call helper functions directly, and the
 * rest draw cards in the headless harness and read back responses and shapes. Hover travels
 * through a flag stored under the card's id: a frame paints with the flag it finds and then stores
 * the new one, so the colour follows the pointer a frame later. The card's frame is the first
 * rectangle painted, which is why the tests index it as 0 and look for a badge or halo after it.
 */
#include "ondrel/ecomp/card.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using testing::ThemedHarness;

// The three flags passed to card_colors are elevated, bordered and highlighted, in that order,
// followed by the hover progress t from 0 to 1.
TEST(CardColors, Table) {
    for (const bool dark : {true, false}) {
        const ThemeTokens k = dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        const float soft = dark ? 0.42F : 0.34F;
        // The middle value catches formulas that agree at both ends. At t = 0.25 a plain card's
        // fill moves 0.65 × 0.25 = 0.1625 toward surface_raised, and its border moves 0.1125
        // toward the accent before being scaled by 0.25.
        for (const float t : {0.0F, 0.25F, 1.0F}) {
            SCOPED_TRACE(::testing::Message() << "dark " << dark << " t " << t);
            // Plain: the border only fades in with hover.
            const CardColors plain = card_colors(k, false, false, false, t);
            if (t == 0.0F) {
                EXPECT_EQ(plain.fill, k.surface);
                EXPECT_EQ(plain.border, Color32::transparent());
            } else {
                EXPECT_EQ(plain.fill, mix_color(k.surface, k.surface_raised, 0.65F * t));
                EXPECT_EQ(plain.border, theme_scale(mix_color(k.border, k.accent, 0.45F * t), t));
            }
            // Bordered: the softened border at rest, border → accent under hover.
            const CardColors bordered = card_colors(k, false, true, false, t);
            // Rest is a case of its own. The hover formula at t = 0 would give the full border
            // colour, not the softened one.
            EXPECT_EQ(bordered.border, t == 0.0F ? mix_color(k.surface, k.border, soft)
                                                 : mix_color(k.border, k.accent, 0.45F * t));
            // Elevated: the fill never moves.
            EXPECT_EQ(card_colors(k, true, true, false, t).fill, k.surface_raised);
            // Highlighted: hover is ignored and the border always shows.
            const CardColors lit = card_colors(k, false, false, true, t);
            EXPECT_EQ(lit.fill, mix_color(k.surface, k.accent_subtle, dark ? 0.65F : 0.52F));
            EXPECT_EQ(lit.border, mix_color(k.border, k.accent, 0.78F));
        }
    }
}

TEST(CardSizes, MarginsWidthsAndSetters) {
    EXPECT_EQ(card_margin(CardSize::Compact, true), (gui::Vec2{12.0F, 10.0F}));
    EXPECT_EQ(card_margin(CardSize::Compact, false), (gui::Vec2{10.0F, 8.0F}));
    EXPECT_EQ(card_margin(CardSize::Regular, true), (gui::Vec2{16.0F, 14.0F}));
    EXPECT_EQ(card_margin(CardSize::Regular, false), (gui::Vec2{14.0F, 12.0F}));
    EXPECT_EQ(card_margin(CardSize::Spacious, true), (gui::Vec2{22.0F, 18.0F}));
    // A value outside the enum still gets a usable margin instead of zero.
    EXPECT_EQ(card_margin(static_cast<CardSize>(9), false), (gui::Vec2{18.0F, 16.0F}));

    // The content loses both margins and a 1-point border on either side: 500 − 32 − 2 = 466. The
    // third argument caps the result, and a floor of 40 is applied last, so it wins over a
    // remainder of 72 − 44 − 2 = 26 and also over a cap of 10.
    EXPECT_EQ(card_content_width(500.0F, 16.0F, 800.0F), 466.0F);
    EXPECT_EQ(card_content_width(500.0F, 16.0F, 300.0F), 300.0F);
    EXPECT_EQ(card_content_width(72.0F, 22.0F, 800.0F), 40.0F);
    EXPECT_EQ(card_content_width(500.0F, 16.0F, 10.0F), 40.0F);
    // The same sum vertically with a floor of 16: 30 − 16 − 2 = 12 is raised to 16, while 184 − 36
    // − 2 = 146 stands.
    EXPECT_EQ(card_content_min_height(30.0F, 8.0F), 16.0F);
    EXPECT_EQ(card_content_min_height(184.0F, 18.0F), 146.0F);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CardOptions base;
    // The setters return a changed copy and leave base as it was. A width that is not finite stays
    // unset, while a finite one that is too small is raised to 72.
    EXPECT_FALSE(base.with_width(nan).width);
    EXPECT_FALSE(base.with_width(inf).width);
    EXPECT_EQ(base.with_width(50.0F).width, 72.0F);
    EXPECT_EQ(base.with_width(580.0F).width, 580.0F);
    // Unlike a small width, a height of zero or less is dropped and not raised to a minimum.
    for (const float h : {0.0F, -4.0F, nan, inf}) EXPECT_FALSE(base.with_min_height(h).min_height);
    EXPECT_EQ(base.with_min_height(184.0F).min_height, 184.0F);
}

// The card's outer rectangle: content plus margins plus the border.
TEST(Card, LaysOutFixedWidthAndMinimumHeight) {
    ThemedHarness t;
    t.tokens.comfortable = true;
    gui::Rect outer;
    gui::Rect content;
    t.frame([&](gui::Ui& ui) {
        CardOptions o = CardOptions{}.with_width(300.0F).with_min_height(120.0F);
        o.size = CardSize::Regular;
        outer = show_card(ui, o, {}, [&](gui::Ui& c) { content = c.max_rect(); }).rect;
    });
    EXPECT_FLOAT_EQ(outer.width(), 300.0F);
    // The body adds nothing, so the requested minimum alone sets this height, with margins and
    // border counted in it.
    EXPECT_FLOAT_EQ(outer.height(), 120.0F);
    // 17 is the margin of 16 plus the 1-point border, and 300 − 2 × 17 leaves the 266 checked
    // next.
    EXPECT_FLOAT_EQ(content.min.x - outer.min.x, 17.0F);
    EXPECT_FLOAT_EQ(content.width(), 266.0F);
    // At rest a plain card has a transparent border and no ring.
    const auto rects = t.all<gui::RectShape>();
    ASSERT_EQ(rects.size(), 1U);
    EXPECT_EQ(rects[0].rect, outer);
    EXPECT_EQ(rects[0].stroke.color, Color32::transparent());
    EXPECT_TRUE(t.all<gui::ShadowShape>().empty());
}

TEST(Card, HeaderOnlyWithTitleSubtitleOrActions) {
    ThemedHarness t;
    // Neither a title nor actions are given, so the header must be left out and no text painted.
    t.frame([&](gui::Ui& ui) { (void)show_card(ui, {}, {}, [](gui::Ui&) {}); });
    EXPECT_TRUE(t.all<gui::TextShape>().empty());
    int actions = 0;
    gui::Rect body;
    gui::Rect action_rect;
    t.frame([&](gui::Ui& ui) {
        CardOptions o;
        o.title = "Findings";
        o.icon = 132;
        const gui::Response r = show_card(
            ui, o,
            [&](gui::Ui& a) {
                ++actions;
                action_rect = a.allocate_exact_size({20.0F, 20.0F}, gui::Sense::hover()).rect;
            },
            [&](gui::Ui& c) { body = gui::Rect::from_min_size(c.cursor(), {}); });
        // Actions land at the right edge of the content.
        EXPECT_FLOAT_EQ(action_rect.max.x, r.rect.max.x - 23.0F);
    });
    // The actions callback has to run once per frame; a second run, for measuring say, would
    // repeat its side effects.
    EXPECT_EQ(actions, 1);
    const auto texts = t.all<gui::TextShape>();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(t.text_of(texts[0]), "Findings");
    // The 28-point badge with radius 7, then 10 points of space before the body.
    const auto rects = t.all<gui::RectShape>();
    ASSERT_GE(rects.size(), 2U);
    EXPECT_EQ(rects[1].rect.size(), (gui::Vec2{28.0F, 28.0F}));
    EXPECT_EQ(rects[1].corner_radius, gui::CornerRadius::same(7));
    EXPECT_GE(body.min.y, rects[1].rect.max.y + 10.0F);
}

TEST(Card, ElevatedShadowAndHighlightHalo) {
    ThemedHarness t;
    t.frame([&](gui::Ui& ui) {
        CardOptions o;
        o.elevated = true;
        o.highlighted = true;
        (void)show_card(ui, o, {}, [](gui::Ui&) {});
    });
    const auto shadows = t.all<gui::ShadowShape>();
    ASSERT_EQ(shadows.size(), 1U);
    EXPECT_EQ(shadows[0].shadow.offset, (gui::Vec2{0.0F, 4.0F}));
    EXPECT_EQ(shadows[0].shadow.blur, 14);
    EXPECT_EQ(shadows[0].shadow.color, Color32::from_rgba_unmultiplied(0, 0, 0, 0x48));
    // The halo: 2.5 points around the frame grown by 1.5.
    const auto rects = t.all<gui::RectShape>();
    ASSERT_EQ(rects.size(), 2U);
    EXPECT_EQ(rects[1].stroke.width, 2.5F);
    // The halo follows the card's frame in paint order and is derived from it, so it moves and
    // grows with the card.
    EXPECT_EQ(rects[1].rect, rects[0].rect.expand(1.5F));
}

TEST(Card, HoverArrivesOneFrameLateWithRepaints) {
    ThemedHarness t;
    t.tokens.reduced_motion = true;  // t jumps, so the colour shows the flag directly
    t.tokens.comfortable = true;
    gui::Response r;
    gui::FrameOutput out;
    const auto build = [&](gui::Ui& ui) {
        CardOptions o;
        o.hoverable = true;
        o.title = "Probe";
        r = show_card(ui, o, {}, [](gui::Ui& c) { c.label("body"); });
    };
    t.settle(build);
    const Color32 rest = t.all<gui::RectShape>()[0].fill;
    // Clearing the scheduler means that a deadline found later stems from the hover change and not
    // from the settling frames.
    t.h.ctx.repaint_scheduler()->clear();
    t.h.move(r.rect.center());
    out = t.frame(build);
    EXPECT_TRUE(r.hovered);
    EXPECT_EQ(out.cursor, gui::CursorIcon::PointingHand);
    // The flag changed: a repaint is asked for, but the fill still shows rest.
    EXPECT_TRUE(t.h.ctx.repaint_scheduler()->deadline().has_value());
    EXPECT_EQ(t.all<gui::RectShape>()[0].fill, rest);
    // The stored flag is already true although the fill above still shows rest; the next frame is
    // the one that reads it.
    EXPECT_TRUE(load_hovered_flag(t.h.ctx, r.id));
    t.h.ctx.repaint_scheduler()->clear();
    out = t.frame(build);
    const ThemeTokens k = t.tokens;
    EXPECT_EQ(t.all<gui::RectShape>()[0].fill, mix_color(k.surface, k.surface_raised, 0.65F));
    EXPECT_EQ(t.all<gui::RectShape>()[0].stroke.color, mix_color(k.border, k.accent, 0.45F));
    // A steady flag asks for nothing more.
    EXPECT_FALSE(t.h.ctx.repaint_scheduler()->deadline().has_value());
}

// Cards in the same ui with neither id nor title get the same id, and so share one hover flag:
// pointing at one lights the other. Setting o.id, as the accessibility test does, keeps them
// apart.
TEST(Card, UntitledCardsShareOneIdentity) {
    ThemedHarness t;
    gui::Response a;
    gui::Response b;
    gui::Response named;
    t.frame([&](gui::Ui& ui) {
        a = show_card(ui, {}, {}, [](gui::Ui&) {});
        b = show_card(ui, {}, {}, [](gui::Ui&) {});
        CardOptions o;
        o.title = "card";
        named = show_card(ui, o, {}, [](gui::Ui&) {});
    });
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.id, named.id);  // the title "card" hashes like no title
    store_hovered_flag(t.h.ctx, a.id, true);
    EXPECT_TRUE(load_hovered_flag(t.h.ctx, b.id));
}

TEST(Card, SpaceOnFocusedCardClicksOnceAndIsConsumed) {
    ThemedHarness t;
    gui::Response card;
    bool later_saw_space = false;
    const auto build = [&](gui::Ui& ui) {
        CardOptions o;
        o.hoverable = true;
        o.id = 7;
        // Already the largest radius, so growing the outline by 1.5 would overflow unless the sum
        // is capped.
        o.corner_radius = 255;
        card = show_card(ui, o, {}, [](gui::Ui& c) { c.label("x"); });
        // Runs after the card in the same frame and returns true if Space is still there to take,
        // so false means the card consumed it.
        later_saw_space = ui.ctx().input().consume_key(gui::Modifiers::none(), gui::Key::Space);
    };
    t.settle(build);
    t.h.ctx.request_focus(card.id);
    t.frame(build);
    t.h.key(gui::Key::Space);
    t.frame(build);
    EXPECT_TRUE(card.clicked);
    EXPECT_FALSE(later_saw_space);
    // The focus outline: 1.5 accent around the card grown by 1.5, radius
    // saturating at 255.
    bool outline = false;
    for (const auto& s : t.all<gui::RectShape>()) {
        // The highlight halo uses the same grown rectangle, so the stroke width of 1.5 against 2.5
        // is what tells the outline apart.
        if (s.stroke.width == 1.5F && s.rect == card.rect.expand(1.5F)) {
            outline = true;
            EXPECT_EQ(s.corner_radius, gui::CornerRadius::same(255));
            EXPECT_EQ(s.stroke.color, t.tokens.accent);
        }
    }
    EXPECT_TRUE(outline);
}

// A hoverable card is exposed as a button named after its title, or "Card" when it has none.
// Highlighted maps to selected, and a card that is not highlighted reports no state.
TEST(Card, AccessibilityNamesHoverableCards) {
    ThemedHarness t;
    gui::Response titled;
    gui::Response plain;
    gui::Response still;
    t.frame([&](gui::Ui& ui) {
        CardOptions o;
        o.hoverable = true;
        o.title = "Camera 1";
        o.highlighted = true;
        titled = show_card(ui, o, {}, [](gui::Ui&) {});
        CardOptions p;
        p.hoverable = true;
        p.id = 3;
        plain = show_card(ui, p, {}, [](gui::Ui&) {});
        CardOptions q;
        q.id = 4;
        still = show_card(ui, q, {}, [](gui::Ui&) {});
    });
    const gui::AccessibilityLog& log = t.h.ctx.accessibility();
    const gui::AccessNode* a = log.find(titled.id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role, gui::Role::Button);
    EXPECT_EQ(log.text(a->label), "Camera 1");
    EXPECT_EQ(a->selected, std::optional<bool>(true));
    const gui::AccessNode* b = log.find(plain.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(log.text(b->label), "Card");
    EXPECT_EQ(b->selected, std::nullopt);
    // A card that does not react to the pointer is mere layout and must not add a node.
    EXPECT_EQ(log.find(still.id), nullptr);
}

}  // namespace
}  // namespace ondrel::ecomp
