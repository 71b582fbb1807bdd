#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menu_fixture.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Id;
using gui::Key;
using testing::MenuFixture;

// The layer a dropdown paints in, and whether it comes last in paint order.
bool painted_on_top(const MenuFixture& m, Id popup) {
    const auto& log = m.t.h.ctx.shape_log();
    const auto& order = log.paint_order();
    if (order.empty()) return false;
    const auto& top = log.layers()[order.back()];
    return top.layer.id == popup && !top.shapes.empty();
}

bool has_ring(const MenuFixture& m, const gui::Response& b) {
    const auto rects = m.t.all<gui::RectShape>();
    return std::any_of(rects.begin(), rects.end(), [&](const gui::RectShape& r) {
        return r.rect == b.rect.shrink(0.75F) && r.stroke.color == m.t.tokens.accent_strong;
    });
}

TEST(MenuPopup, OpensOnTopAndAnyClickClosesIt) {
    MenuFixture m;
    m.frame();
    m.frame();
    // The opening click does not close it again, and the dropdown is drawn
    // last; the button looks selected while it is open.
    m.t.h.click(m.file.rect.center());
    m.frames(2);
    ASSERT_TRUE(m.open(m.file));
    EXPECT_TRUE(painted_on_top(m, m.file.id.with("popup")));
    const auto rects = m.t.all<gui::RectShape>();
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const gui::RectShape& r) {
        return r.rect == m.file.rect && r.fill == m.t.tokens.accent_subtle &&
               r.stroke == gui::Stroke{1.0F, m.t.tokens.accent_strong};
    }));

    // A click on a row reaches the row, then the dropdown closes.
    m.t.h.click(m.rows.at("New probe").rect.center());
    m.frame();
    EXPECT_TRUE(m.rows.at("New probe").clicked);
    EXPECT_FALSE(m.open(m.file));

    // A click elsewhere closes it too.
    m.t.h.click(m.file.rect.center());
    m.frames(2);
    ASSERT_TRUE(m.open(m.file));
    m.t.h.click({700.0F, 500.0F});
    m.frame();
    EXPECT_FALSE(m.open(m.file));

    // A click on the open menu's button closes it and leaves no ring.
    m.t.h.click(m.file.rect.center());
    m.frames(2);
    ASSERT_TRUE(m.open(m.file));
    m.t.h.click(m.file.rect.center());
    m.frame();
    m.t.h.move({700.0F, 500.0F});
    m.frame();
    EXPECT_FALSE(m.open(m.file));
    EXPECT_NE(m.focused(), m.file.id);
    EXPECT_FALSE(has_ring(m, m.file));

    // The keyboard's focus does leave one.
    m.t.h.ctx.request_focus(m.file.id);
    m.frame();
    EXPECT_TRUE(has_ring(m, m.file));
}

// A menu closed with Escape gives its title the keyboard focus and the ring;
// opening another menu with the pointer then takes both: only one title
// looks highlighted, in every frame from the press on.
TEST(MenuPopup, EscapeThenAnotherMenuLeavesOneTitleHighlighted) {
    for (const bool one_frame_click : {true, false}) {
        SCOPED_TRACE(one_frame_click);
        MenuFixture m;
        m.click_open(&MenuFixture::file);
        ASSERT_TRUE(m.open(m.file));
        m.t.h.key(gui::Key::Escape);
        m.frames(2);
        ASSERT_FALSE(m.open(m.file));
        EXPECT_EQ(m.focused(), m.file.id);

        // The ring shows once the pointer leaves the title; hovering another
        // one keeps the focus where it is.
        const gui::Vec2 at = m.tools.rect.center();
        m.t.h.move(at);
        m.frame();
        EXPECT_TRUE(has_ring(m, m.file));
        if (one_frame_click) {
            m.t.h.click(at);
            m.frame();
        } else {
            m.t.h.press(at);
            m.frame();
            EXPECT_FALSE(has_ring(m, m.file)) << "after the press";
            m.t.h.release(at);
            m.frame();
        }
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(m.open(m.tools));
            EXPECT_FALSE(has_ring(m, m.file));
            EXPECT_NE(m.focused(), m.file.id);
            m.frame();
        }
    }
}

// Moving onto another bar button while a menu is open, per pass budget.
TEST(MenuHoverSwitch, AtOnceWithTwoPassesLaterWithout) {
    struct Case {
        std::size_t max_passes;
        std::vector<std::string> reasons;  // of the frame that moves
        std::size_t passes;
        bool view_drawn_in_that_frame;
    };
    const Case cases[] = {
        // The new menu is measured in a discarded pass and shown at once.
        {2, {std::string(kMeasureHoveredMenuReason)}, 2, true},
        // No pass left: the switch waits for the menus; the old one is the
        // last shown, the new one measured out of sight and shown next.
        {1, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_passes);
        MenuFixture m;
        m.t.h.ctx.set_max_passes(c.max_passes);
        m.click_open(&MenuFixture::file);
        ASSERT_EQ(m.open_menu(), "File");
        m.t.h.move(m.view.rect.center());
        const auto out = m.frame();
        EXPECT_EQ(m.reasons(), c.reasons);
        EXPECT_EQ(out.passes, c.passes);
        EXPECT_EQ(m.open_menu(), "View");
        EXPECT_EQ(m.focused(), m.view.id);
        EXPECT_EQ(m.rows.count("Zoom") != 0 && painted_on_top(m, m.view.id.with("popup")),
                  c.view_drawn_in_that_frame);
        m.frame();
        EXPECT_TRUE(painted_on_top(m, m.view.id.with("popup")));
        EXPECT_FLOAT_EQ(m.row_widths.at("Zoom"), MENU_MIN_WIDTH);

        // Back onto File, measured before: no discard in either budget.
        m.t.h.move(m.file.rect.center());
        m.frame();
        EXPECT_EQ(m.reasons(), std::vector<std::string>{});
        m.frame();
        EXPECT_EQ(m.open_menu(), "File");
    }
}

TEST(MenuHoverSwitch, OnlyPointerMovementSwitches) {
    MenuFixture m;
    m.click_open(&MenuFixture::file);
    // A key in the same frame: no switch.
    m.t.h.move(m.view.rect.center());
    m.t.h.key(Key::Tab);
    m.frame();
    m.frame();
    EXPECT_EQ(m.open_menu(), "File");
    // Over a disabled button: no switch either.
    m.t.h.move(m.help.rect.center());
    m.frame();
    m.frame();
    EXPECT_EQ(m.open_menu(), "File");
}

// The target turns disabled in the pass that switches to it: the previous
// menu comes back with its open submenu and its focus, and the pass is run
// again.
TEST(MenuHoverSwitch, TargetTurningDisabledRevertsTheSwitch) {
    MenuFixture m;
    m.frame();
    m.frame();
    m.t.h.ctx.request_focus(m.tools.id);
    m.frame();
    m.t.h.key(Key::ArrowDown);
    m.frame();
    m.frame();
    m.t.h.key(Key::ArrowDown);  // onto "Export as"
    m.frame();
    m.t.h.key(Key::ArrowRight);  // opens the submenu at its first row
    m.frames(3);
    ASSERT_EQ(m.open_menu(), "Tools");
    ASSERT_TRUE(m.submenu_open());
    ASSERT_EQ(m.focused(), m.rows.at("JSON").id);

    m.view_enabled = false;
    m.t.h.move(m.view.rect.center());
    m.frame();
    EXPECT_EQ(m.reasons(), std::vector<std::string>{std::string(kHoverTargetDisabledReason)});
    EXPECT_EQ(m.open_menu(), "Tools");
    EXPECT_TRUE(m.submenu_open());
    EXPECT_TRUE(m.shown.at("Export as"));
    EXPECT_EQ(m.focused(), m.rows.at("JSON").id);
    m.frame();
    m.frame();
    EXPECT_EQ(m.open_menu(), "Tools");
    EXPECT_EQ(m.focused(), m.rows.at("JSON").id);
}

TEST(MenuChain, StopsAtAVisitedMenu) {
    gui::testing::Harness h;
    const Id a = Id::from_text("a");
    const Id b = Id::from_text("b");
    h.frame([&](gui::Ui& ui) {
        gui::set_menu_open_item(ui.ctx(), a, b);
        gui::set_menu_open_item(ui.ctx(), b, a);  // a cycle
        keep_menu_chain_shown(ui.ctx(), a);
        EXPECT_TRUE(gui::menu_shown_this_pass(ui.ctx(), a));
        EXPECT_TRUE(gui::menu_shown_this_pass(ui.ctx(), b));
    });
}

// Keys in a submenu, Escape and the pointer.
TEST(MenuSubmenu, KeysEscapeAndHover) {
    MenuFixture m;
    m.frame();
    m.frame();
    m.t.h.ctx.request_focus(m.tools.id);
    m.frame();
    struct Step {
        Key key;
        std::string open;  // bar menu
        bool submenu;
        std::string focus;
    };
    const Step steps[] = {
        {Key::ArrowDown, "Tools", false, "Capture filter"},
        {Key::ArrowDown, "Tools", false, "Export as"},
        {Key::ArrowRight, "Tools", true, "JSON"},
        {Key::ArrowDown, "Tools", true, "Markdown"},
        {Key::ArrowDown, "Tools", true, "HTML"},  // PDF is disabled
        {Key::ArrowDown, "Tools", true, "JSON"},
        {Key::End, "Tools", true, "HTML"},
        {Key::Escape, "Tools", false, "Export as"},  // one level only
        {Key::ArrowRight, "Tools", true, "JSON"},
        {Key::ArrowLeft, "Tools", false, "Export as"},  // closes the submenu
        {Key::ArrowRight, "Tools", true, "JSON"},
        {Key::Escape, "Tools", false, "Export as"},
        {Key::Escape, "", false, "Tools"},
    };
    int n = 0;
    for (const auto& s : steps) {
        m.t.h.key(s.key);
        m.frames(3);
        SCOPED_TRACE(n++);
        EXPECT_EQ(m.open_menu(), s.open);
        EXPECT_EQ(m.submenu_open(), s.submenu);
        EXPECT_EQ(m.focused(), m.id_of(s.focus)) << s.focus;
    }

    // ArrowRight in a submenu still steps along the bar: Help is disabled,
    // so File.
    m.t.h.key(Key::ArrowDown);
    m.frame();
    m.frame();
    m.t.h.key(Key::ArrowDown);
    m.frame();
    m.t.h.key(Key::ArrowRight);
    m.frame();
    m.frame();
    ASSERT_TRUE(m.submenu_open());
    m.t.h.key(Key::ArrowRight);
    m.frames(3);
    EXPECT_EQ(m.open_menu(), "File");
    EXPECT_EQ(m.focused(), m.rows.at("New probe").id);
}

TEST(MenuSubmenu, HoverOpensAndADismissedOneWaitsForMovement) {
    MenuFixture m;
    m.click_open(&MenuFixture::tools);
    const auto button = m.export_as;
    // Hovering the button opens the submenu beside the menu; moving onto
    // another row of the menu closes it.
    m.t.h.move(button.rect.center());
    m.frame();
    m.frame();
    EXPECT_TRUE(m.submenu_open());
    EXPECT_GT(m.rows.at("JSON").rect.min.x, button.rect.max.x);
    m.t.h.move(m.rows.at("Clear recent").rect.center());
    m.frame();
    m.frame();
    EXPECT_FALSE(m.submenu_open());

    // A click on the button opens it and leaves the menu open; a click on
    // one of its rows closes the whole chain.
    m.t.h.click(button.rect.center());
    m.frames(2);
    EXPECT_EQ(m.open_menu(), "Tools");
    EXPECT_TRUE(m.submenu_open());
    m.t.h.click(m.rows.at("Markdown").rect.center());
    m.frame();
    EXPECT_TRUE(m.rows.at("Markdown").clicked);
    m.frame();
    EXPECT_EQ(m.open_menu(), "");
    EXPECT_FALSE(m.shown.at("Tools"));
    m.click_open(&MenuFixture::tools);
    m.t.h.move(m.rows.at("Clear recent").rect.center());
    m.frames(2);
    ASSERT_FALSE(m.submenu_open());

    // Opened from the keyboard, it stays open wherever the pointer rests.
    m.t.h.ctx.request_focus(button.id);
    m.frame();
    m.t.h.key(Key::ArrowRight);
    m.frame();
    m.frame();
    EXPECT_TRUE(m.submenu_open());
    m.frame();
    EXPECT_TRUE(m.submenu_open());

    // Escape with the pointer resting on the button: hovering alone does not
    // reopen it; the pointer moving does.
    m.t.h.move(button.rect.center());
    m.frame();
    m.t.h.key(Key::Escape);
    m.frames(3);
    EXPECT_FALSE(m.submenu_open());
    EXPECT_FALSE(m.shown.at("Export as"));
    EXPECT_EQ(m.focused(), button.id);
    m.t.h.move(button.rect.center() + gui::Vec2{1.0F, 0.0F});
    m.frame();
    m.frame();
    EXPECT_TRUE(m.submenu_open());
}

TEST(MenuSubmenu, ButtonCarriesAVectorTriangle) {
    MenuFixture m;
    m.click_open(&MenuFixture::tools);
    const gui::Rect b = m.export_as.rect;
    bool triangle = false;
    for (const auto& p : m.t.all<gui::PathShape>()) {
        const auto pts = m.t.h.ctx.shape_log().points(p.points);
        if (pts.size() == 3 && p.closed && b.contains(pts[0]) && pts[1].x > pts[0].x &&
            pts[0].x > b.center().x) {
            triangle = true;
        }
    }
    EXPECT_TRUE(triangle);
    for (const auto& text : m.t.all<gui::TextShape>()) {
        EXPECT_EQ(m.t.text_of(text).find("\u23F5"), std::string_view::npos);
    }
}

}  // namespace
}  // namespace ondrel::ecomp
