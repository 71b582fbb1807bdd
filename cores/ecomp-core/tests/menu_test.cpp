#include "ondrel/ecomp/menu.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "menu_fixture.hpp"
#include "ondrel/ecomp/button.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using gui::Id;
using gui::Key;
using gui::Ui;

using testing::MenuFixture;

TEST(MenuFocusTarget, PicksEnabledEntriesWithWrap) {
    const Id a = Id::from_value(1), b = Id::from_value(2), c = Id::from_value(3),
             d = Id::from_value(4);
    const std::vector<MenuNavEntry> entries{{a, true}, {b, false}, {c, true}, {d, true}};
    struct Case {
        std::optional<Id> current;
        std::uint8_t mode;
        bool reverse;
        std::optional<Id> want;
    };
    const Case cases[] = {
        {std::nullopt, 0, false, a},
        {c, 1, false, d},
        {a, 2, false, c},
        {d, 2, false, a},
        {a, 2, true, d},
        {c, 2, true, a},
        {b, 2, false, a},
        {b, 2, true, d},
        {std::nullopt, 2, true, d},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(pick_menu_focus_target(entries, k.current, k.mode, k.reverse), k.want);
    }
    const std::vector<MenuNavEntry> none{{a, false}, {b, false}};
    EXPECT_EQ(pick_menu_focus_target(none, a, 2, false), std::nullopt);
    EXPECT_EQ(pick_menu_focus_target({}, std::nullopt, 0, false), std::nullopt);
}

TEST(MenuColours, HoverFillLabelAndDisabledBytes) {
    ThemeTokens tk = ThemeTokens::dark_preset();
    tk.accent_subtle = Color32::from_rgba_premultiplied(20, 40, 101, 200);
    struct Case {
        bool attention;
        float t;
        Color32 want;
    };
    const Case cases[] = {
        {false, 1.0F, Color32::from_rgba_premultiplied(20, 40, 101, 200)},
        {false, 0.5F, Color32::from_rgba_premultiplied(10, 20, 51, 100)},
        {false, 0.25F, Color32::from_rgba_premultiplied(5, 10, 25, 50)},
        {true, 1.0F, Color32::from_rgba_unmultiplied(0xF5, 0x9E, 0x0B, 34)},
        {true, 0.5F, Color32::from_rgba_unmultiplied(0xF5, 0x9E, 0x0B, 17)},
        {true, 0.1F, Color32::from_rgba_unmultiplied(0xF5, 0x9E, 0x0B, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu_item_hover_fill(tk, c.attention, c.t), c.want) << c.t << c.attention;
    }
    MenuItemOptions o;
    EXPECT_EQ(menu_item_label_colour(tk, o, true), tk.text);
    o.attention = true;
    EXPECT_EQ(menu_item_label_colour(tk, o, true), Color32::from_hex(0xFB923C));
    EXPECT_EQ(menu_item_label_colour(ThemeTokens::light_preset(), o, true),
              Color32::from_hex(0xC2410C));
    o.variant = 1;
    EXPECT_EQ(menu_item_label_colour(tk, o, true), tk.danger);
    tk.text_muted = Color32::from_rgba_premultiplied(101, 50, 7, 255);
    EXPECT_EQ(menu_item_label_colour(tk, o, false),
              Color32::from_rgba_premultiplied(51, 25, 4, 128));
}

TEST(MenuStyles, PopupAndBarTables) {
    for (const bool dark : {true, false}) {
        const ThemeTokens tk = dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        gui::Style s;
        s.spacing.item_spacing.x = 77.0F;
        menu_popup_style(tk)(s);
        EXPECT_EQ(s.spacing.interact_size.y, 28.0F);
        EXPECT_EQ(s.visuals.widgets.hovered.corner_radius, gui::CornerRadius::same(6));
        EXPECT_EQ(s.visuals.widgets.hovered.weak_bg_fill, tk.accent_subtle);
        EXPECT_EQ(s.visuals.widgets.inactive.weak_bg_fill, Color32::transparent());
        EXPECT_EQ(s.visuals.menu_corner_radius, gui::CornerRadius::same(10));
        EXPECT_EQ(s.visuals.window_fill, tk.surface_raised);
        EXPECT_EQ(s.visuals.window_stroke, (gui::Stroke{1.0F, tk.border}));
        EXPECT_EQ(s.spacing.item_spacing.y, 2.0F);
        EXPECT_NE(s.spacing.item_spacing.x, 77.0F);  // the whole kit style was written first
        const gui::Shadow want =
            dark
                ? gui::Shadow{{0.0F, 14.0F}, 34, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 0x91)}
                : gui::Shadow{{0.0F, 10.0F}, 28, 0, Color32::from_rgba_unmultiplied(0, 0, 0, 0x26)};
        EXPECT_EQ(s.visuals.popup_shadow, want);

        gui::Style b;
        b.spacing.item_spacing.y = 77.0F;
        menu_bar_style(tk)(b);
        EXPECT_EQ(b.spacing.item_spacing, (gui::Vec2{1.0F, 77.0F}));  // laid over, no rewrite
        EXPECT_EQ(b.spacing.button_padding, (gui::Vec2{7.0F, 3.0F}));
        EXPECT_EQ(b.spacing.interact_size.y, 26.0F);
        EXPECT_EQ(b.visuals.widgets.hovered.weak_bg_fill, tk.hover);
        EXPECT_EQ(b.visuals.widgets.open.weak_bg_fill, tk.accent_subtle);
        EXPECT_EQ(b.visuals.widgets.active.corner_radius, gui::CornerRadius::same(5));
    }
}

// Keys per frame against the open menu, the focused row and what was left.
TEST(MenuKeyboard, SessionTable) {
    MenuFixture m;
    // Wider than the floor: the first opening measures, the later ones not.
    m.long_label = "Open a capture or a recorded session from disk";
    m.frames(2);
    auto& ctx = m.t.h.ctx;
    ctx.request_focus(m.file.id);
    m.frame();
    ASSERT_EQ(m.focused(), m.file.id);

    const gui::Modifiers shift_alt{true, false, true, false};
    const gui::Modifiers ctrl{false, true, false, false};
    const gui::Modifiers command{false, false, false, true};
    const std::string align(kAlignMenuReason);
    const std::string& wide = m.long_label;
    struct Step {
        Key key;
        gui::Modifiers mods;
        bool open;
        std::string focus;  // row label, "File" for the button
        bool consumed;
        std::vector<std::string> reasons;
    };
    const Step steps[] = {
        {Key::ArrowDown, {}, true, "New probe", true, {align}},  // opens at the first row
        {Key::ArrowDown, {}, true, wide, true, {}},
        {Key::ArrowDown, {}, true, "Dark theme", true, {}},  // the disabled row is skipped
        {Key::ArrowUp, {}, true, wide, true, {}},
        {Key::ArrowDown, shift_alt, true, "Dark theme", true, {}},  // Shift+Alt count
        {Key::ArrowDown, ctrl, true, "Dark theme", false, {}},      // Ctrl does not
        {Key::ArrowDown, command, true, "Dark theme", false, {}},   // nor Command
        {Key::End, {}, true, "Update available", true, {}},
        {Key::ArrowDown, {}, true, "New probe", true, {}},  // wraps
        {Key::ArrowUp, {}, true, "Update available", true, {}},
        {Key::Home, {}, true, "New probe", true, {}},
        {Key::Tab, {}, true, wide, false, {}},  // the toolkit's own focus movement
        {Key::Escape, {}, false, "File", true, {}},
        {Key::Escape, {}, false, "File", false, {}},             // nothing left to close
        {Key::ArrowUp, {}, true, "Update available", true, {}},  // opens at the last row
        {Key::Escape, {}, false, "File", true, {}},
        {Key::Enter, {}, true, "New probe", true, {}},
        {Key::Escape, {}, false, "File", true, {}},
        {Key::Space, {}, true, "New probe", true, {}},
        {Key::Escape, {}, false, "File", true, {}},
        {Key::ArrowDown, ctrl, false, "File", false, {}},
    };
    int n = 0;
    for (const auto& s : steps) {
        m.t.h.key(s.key, s.mods);
        m.frame();
        SCOPED_TRACE(n++);
        EXPECT_EQ(ctx.input().is_consumed(0), s.consumed);
        EXPECT_EQ(m.reasons(), s.reasons);
        m.frame();
        EXPECT_EQ(m.open(m.file), s.open);
        EXPECT_EQ(m.focused(), m.id_of(s.focus)) << s.focus;
    }
    EXPECT_FALSE(ctx.is_popup_open(m.empty.id.with("popup")));
}

// Along the bar: closed menus only move focus, open ones hand over to the
// neighbouring menu (drawn before or after), skipping the disabled button.
TEST(MenuKeyboard, AlongTheBar) {
    MenuFixture m;
    m.frame();
    m.frame();
    m.t.h.ctx.request_focus(m.file.id);
    m.frame();
    struct Step {
        Key key;
        std::string open;   // menu title, "" for none
        std::string focus;  // button title or row label
    };
    const Step steps[] = {
        {Key::ArrowRight, "", "Empty"},
        {Key::ArrowRight, "", "View"},
        {Key::ArrowRight, "", "Tools"},
        {Key::ArrowRight, "", "File"},  // Help is disabled
        {Key::ArrowLeft, "", "Tools"},
        {Key::ArrowLeft, "", "View"},
        {Key::ArrowDown, "View", "Zoom"},
        {Key::ArrowRight, "Tools", "Capture filter"},  // drawn after View
        {Key::ArrowRight, "File", "New probe"},        // drawn before Tools
        {Key::ArrowLeft, "Tools", "Capture filter"},
        {Key::ArrowLeft, "View", "Zoom"},
        {Key::Escape, "", "View"},
    };
    int n = 0;
    for (const auto& s : steps) {
        m.t.h.key(s.key);
        // A target drawn before the current menu opens in the next pass, and
        // takes its focus once the menu is shown: the repaints it asks for.
        m.frame();
        m.frame();
        m.frame();
        SCOPED_TRACE(n++);
        EXPECT_EQ(m.open_menu(), s.open);
        EXPECT_EQ(m.focused(), m.id_of(s.focus)) << s.focus;
    }
}

// The target of a step along the bar opens when it is drawn: in the same
// frame when it comes after the current menu, in the next one otherwise.
TEST(MenuKeyboard, StepAlongTheBarOpensWhenTheTargetIsDrawn) {
    MenuFixture m;
    m.frames(2);
    m.t.h.ctx.request_focus(m.view.id);
    m.frame();
    m.t.h.key(Key::ArrowDown);
    m.frames(2);
    ASSERT_EQ(m.open_menu(), "View");
    struct Step {
        std::string first_frame;  // open after the key's own frame
        std::string second_frame;
    };
    const Step steps[] = {{"Tools", "Tools"}, {"", "File"}};
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        m.t.h.key(Key::ArrowRight);
        m.frame();
        EXPECT_TRUE(m.t.h.ctx.input().is_consumed(0));
        EXPECT_EQ(m.open_menu(), s.first_frame);
        m.frame();
        EXPECT_EQ(m.open_menu(), s.second_frame);
        m.frame();
    }
}

TEST(MenuKeyboard, AllDisabledMenuIgnoresArrowsAndKeepsItsRequest) {
    MenuFixture m;
    m.frame();
    m.frame();
    m.t.h.ctx.request_focus(m.empty.id);
    m.frame();
    m.t.h.key(Key::ArrowDown);
    m.frame();
    m.frame();
    EXPECT_TRUE(m.open(m.empty));
    EXPECT_EQ(m.focused(), m.empty.id);
    const auto state = load_menu_nav_state_kit(m.t.h.ctx, m.empty.id.with("popup"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->pending_focus, kMenuFocusFirst);
    m.t.h.key(Key::ArrowDown);
    m.frame();
    EXPECT_EQ(m.focused(), m.empty.id);
}

TEST(MenuWidths, AlignedAcrossFramesAndDiscardedOnce) {
    MenuFixture m;
    // Measured first: a frame without the menu closes it.
    const float label_w = m.t.width_of("Open a capture or a recorded session from disk",
                                       {13.0F, gui::FontFamily::Proportional, {}});
    const float sc_w = m.t.width_of(format_shortcut_text({{false, true, false, false}, Key::O}),
                                    {12.0F, gui::FontFamily::Proportional, {}});
    const float want = label_w + sc_w + 64.0F;
    ASSERT_GT(want, 232.5F);
    m.frame();
    m.frame();
    m.t.h.click(m.file.rect.center());
    const auto out = m.frame();
    EXPECT_TRUE(m.file_shown);
    // Narrow rows: 232 already, nothing to discard.
    EXPECT_EQ(m.reasons(), std::vector<std::string>{});
    for (const auto& [label, w] : m.row_widths) EXPECT_EQ(w, 232.0F) << label;
    EXPECT_EQ(out.passes, 1U);

    // A longer label (as after a language switch) widens every row once.
    m.long_label = "Open a capture or a recorded session from disk";
    m.frame();
    m.frame();
    for (const auto& [label, w] : m.row_widths) EXPECT_FLOAT_EQ(w, want) << label;

    // Shorter again: every row narrows back.
    m.long_label = "Open";
    m.frame();
    m.frame();
    for (const auto& [label, w] : m.row_widths) EXPECT_EQ(w, 232.0F) << label;

    // The 0.5 threshold.
    m.extra_width = 232.5F;
    m.frame();
    m.frame();
    EXPECT_EQ(menu_popup_width(m.t.h.ctx, m.file.id.with("popup")), 232.0F);
    m.extra_width = 232.51F;
    m.frame();
    m.frame();
    EXPECT_FLOAT_EQ(menu_popup_width(m.t.h.ctx, m.file.id.with("popup")), 232.51F);
    m.extra_width = std::numeric_limits<float>::infinity();
    m.frame();
    m.frame();
    // Ignored: the narrow rows alone bring the menu back to its floor.
    EXPECT_EQ(menu_popup_width(m.t.h.ctx, m.file.id.with("popup")), 232.0F);
    for (const auto& [label, w] : m.row_widths) EXPECT_EQ(w, 232.0F) << label;
}

TEST(MenuWidths, FirstOpeningOfAWideMenuDiscardsItsMeasuringPassOnce) {
    MenuFixture m;
    m.long_label = "Open a capture or a recorded session from disk";
    m.frame();
    m.frame();
    m.t.h.click(m.file.rect.center());
    const auto out = m.frame();
    EXPECT_EQ(m.reasons(), std::vector<std::string>{std::string(kAlignMenuReason)});
    EXPECT_EQ(out.passes, 2U);
    const float w = m.row_widths.at("New probe");
    EXPECT_GT(w, 232.0F);
    for (const auto& [label, rw] : m.row_widths) EXPECT_EQ(rw, w) << label;
    m.frame();
    EXPECT_EQ(m.reasons(), std::vector<std::string>{});
}

// Whatever happens between frames, a shown dropdown's rows are one width,
// and a width change costs one discarded pass.
TEST(MenuWidths, NoShownFrameHasMisalignedRows) {
    MenuFixture m;
    const auto file_aligned = [&] {
        const auto& log = m.t.h.ctx.shape_log();
        const Id popup = m.file.id.with("popup");
        const bool painted = std::any_of(
            log.layers().begin(), log.layers().end(),
            [&](const gui::LayerShapes& l) { return l.layer.id == popup && !l.shapes.empty(); });
        if (!painted) return true;
        const float w = m.row_widths.at("New probe");
        return std::all_of(m.row_widths.begin(), m.row_widths.end(),
                           [&](const auto& e) { return e.second == w; });
    };
    struct Step {
        std::string label;
        bool click = false;
        std::size_t passes;
        std::vector<std::string> reasons;
    };
    const std::string align(kAlignMenuReason);
    const Step steps[] = {
        {"Open capture", true, 1, {}},  // narrow: the measuring pass is shown out of sight
        {"Open capture", false, 1, {}},
        {"Open a capture or a recorded session from disk", false, 2, {align}},
        {"Open a capture or a recorded session from disk", false, 1, {}},
        {"Open", false, 2, {align}},
        {"Open a recorded session", false, 2, {align}},
        {"Open a recorded session", true, 1, {}},  // closed
        {"Open a capture or a recorded session from disk and more", true, 2, {align}},
    };
    m.frames(2);
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        m.long_label = s.label;
        if (s.click) m.t.h.click(m.file.rect.center());
        const auto out = m.frame();
        EXPECT_EQ(out.passes, s.passes);
        EXPECT_EQ(m.reasons(), s.reasons);
        EXPECT_TRUE(file_aligned());
    }
}

// Under reduced motion the hover fill is there at once; a hovered and
// focused row shows the full fill and the outline; the disabled row's texts
// are text_muted at half strength, faded by the disabled region.
TEST(MenuRows, HoverFillFocusOutlineAndDisabledLook) {
    MenuFixture m;
    m.t.tokens.reduced_motion = true;
    m.click_open(&MenuFixture::file);
    const auto row = m.rows.at("New probe");
    m.t.h.ctx.request_focus(row.id);
    m.t.h.move(row.rect.center());
    m.frame();
    const gui::Rect fill{{row.rect.min.x + 4.0F, row.rect.min.y + 1.0F},
                         {row.rect.max.x - 4.0F, row.rect.max.y - 1.0F}};
    const auto rects = m.t.all<gui::RectShape>();
    const auto has = [&](const gui::RectShape& want) {
        return std::any_of(rects.begin(), rects.end(), [&](const gui::RectShape& r) {
            return r.rect == want.rect && r.fill == want.fill && r.stroke == want.stroke &&
                   r.corner_radius == want.corner_radius;
        });
    };
    EXPECT_TRUE(has({fill, gui::CornerRadius::same(6), m.t.tokens.accent_subtle, {}}));
    EXPECT_TRUE(has({row.rect.shrink(0.5F), gui::CornerRadius::same(4), Color32::transparent(),
                     gui::Stroke{1.0F, m.t.tokens.accent}}));

    // Moving away: gone at once.
    m.t.h.ctx.request_focus(m.file.id);
    m.t.h.move({700.0F, 500.0F});
    m.frame();
    const auto after = m.t.all<gui::RectShape>();
    EXPECT_FALSE(std::any_of(after.begin(), after.end(),
                             [&](const gui::RectShape& r) { return r.rect == fill; }));

    const gui::Rect recent = m.rows.at("Recent").rect;
    const Color32 muted = theme_scale(m.t.tokens.text_muted, 0.5F).gamma_multiply(0.5F);
    bool label = false;
    for (const auto& text : m.t.all<gui::TextShape>()) {
        if (m.t.text_of(text) == "Recent") {
            label = true;
            EXPECT_EQ(text.color, muted);
            EXPECT_EQ(text.pos.x, recent.min.x + 30.0F);
        }
    }
    EXPECT_TRUE(label);
}

TEST(MenuRows, AccessibilityAndDisabledRowsTakeNoClick) {
    MenuFixture m;
    m.frame();
    m.frame();
    m.t.h.click(m.file.rect.center());
    m.frame();
    m.frame();
    const auto& log = m.t.h.ctx.accessibility();
    for (const auto& o : m.file_rows()) {
        const auto* node = log.find(m.rows.at(o.label).id);
        ASSERT_NE(node, nullptr) << o.label;
        EXPECT_EQ(log.text(node->label), o.label);
        EXPECT_EQ(node->enabled, o.enabled) << o.label;
        EXPECT_EQ(node->selected.value_or(false), o.checked) << o.label;
    }
    const auto recent = m.rows.at("Recent");
    m.t.h.click(recent.rect.center());
    m.frame();
    EXPECT_FALSE(m.rows.at("Recent").clicked);
    // The checked row shows the check mark only; the disabled row still
    // counts in the alignment.
    EXPECT_EQ(m.row_widths.at("Recent"), m.row_widths.at("New probe"));
}

}  // namespace
}  // namespace ondrel::ecomp
