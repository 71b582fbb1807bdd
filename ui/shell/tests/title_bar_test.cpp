#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "ondrel/gui/shape.hpp"
#include "ondrel/shell/title_bar.hpp"
#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;

// A bar 1380 wide: the row starts at 14 and is 1354 wide; spacing 8, a brand
// 80 wide, titles needing 200.
TitleRowInput row(float width, float title_text, float centre = 690.0F) {
    return TitleRowInput{14.0F, width, 8.0F, 80.0F, 200.0F, title_text, centre};
}

TEST(TitleRow, TheCentreTitleNeedsMoreThan180PointsBesideTheMenus) {
    // Menus start at 14 + 80 + 8 = 102 and end at 314; the area ends at
    // 14 + width - 63.
    struct Case {
        float width;
        bool shown;
    };
    for (const Case c :
         {Case{543.0F, false}, Case{543.5F, true}, Case{400.0F, false}, Case{1354.0F, true}}) {
        const TitleRowLayout l = layout_title_row(row(c.width, 100.0F));
        EXPECT_EQ(l.title_x.has_value(), c.shown) << c.width;
        EXPECT_FLOAT_EQ(l.menu_x, 102.0F);
        EXPECT_FLOAT_EQ(l.menu_end, 314.0F);
    }
}

TEST(TitleRow, BoxIsCentredOnTheWindowAndClampedBesideTheMenus) {
    struct Case {
        float text;
        float centre;
        float x;
        float width;
    };
    const Case cases[] = {
        {100.0F, 690.0F, 634.0F, 112.0F},    // centred on the window
        {100.0F, 200.0F, 330.0F, 112.0F},    // never closer than 16 to the menus
        {100.0F, 1400.0F, 1185.0F, 112.0F},  // never closer than 8 to the end
        {2000.0F, 690.0F, 330.0F, 971.0F},   // long: as wide as the room allows
    };
    for (const Case& c : cases) {
        const TitleRowLayout l = layout_title_row(row(1354.0F, c.text, c.centre));
        ASSERT_TRUE(l.title_x) << c.text;
        EXPECT_FLOAT_EQ(*l.title_x, c.x) << c.text << " " << c.centre;
        EXPECT_FLOAT_EQ(l.title_width, c.width);
    }
}

TEST(TitleRow, ANarrowRowKeepsOnlyTheWindowButtons) {
    const TitleRowLayout l = layout_title_row(row(40.0F, 100.0F));
    EXPECT_FLOAT_EQ(l.left_width, 0.0F);
    EXPECT_FLOAT_EQ(l.menu_x, 14.0F);
    EXPECT_FALSE(l.title_x);
}

std::vector<gui::TextShape> texts(const ShellFixture& f, std::string_view wanted) {
    std::vector<gui::TextShape> out;
    const gui::ShapeLog& log = f.h.ctx.shape_log();
    for (const auto& layer : log.layers()) {
        for (const auto& c : layer.shapes) {
            const auto* t = std::get_if<gui::TextShape>(&c.shape);
            // The title bar's own texts, not the workspace's below it.
            if (t != nullptr && t->pos.y < kTitleBarHeight &&
                log.text(t->text).find(wanted) != std::string_view::npos) {
                out.push_back(*t);
            }
        }
    }
    return out;
}

TEST(TitleBar, ShowsBrandMenusAndTheIdleTitleInWeakText) {
    ShellFixture f;
    f.frames(2);
    for (const auto* name :
         {"File", "Stream", "View", "Export", "Help", "Close", "Minimize", "Maximize"}) {
        const gui::AccessNode* n = f.find(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_LT(n->rect.max.y, kTitleBarHeight) << name;
    }
    const auto title = texts(f, "Live Camera Monitor");
    ASSERT_EQ(title.size(), 1U);
    EXPECT_EQ(title[0].color, gui::Color32::from_hex(0x8E98AA));
    EXPECT_EQ(texts(f, "Ondrel").size(), 1U);
    // The menus come before the title, the buttons after it.
    EXPECT_LT(f.find("Help")->rect.max.x, title[0].pos.x);
    EXPECT_GT(f.find("Minimize")->rect.min.x, title[0].pos.x);
}

TEST(TitleBar, CornersAreSquareWhileMaximized) {
    for (const bool maximized : {false, true}) {
        ShellFixture f;
        f.h.viewport.maximized = maximized;
        f.frames(2);
        const gui::ShapeLog& log = f.h.ctx.shape_log();
        bool found = false;
        for (const auto& layer : log.layers()) {
            for (const auto& c : layer.shapes) {
                const auto* r = std::get_if<gui::RectShape>(&c.shape);
                if (r == nullptr || r->rect != gui::Rect{{0, 0}, {1380, kTitleBarHeight}}) continue;
                found = true;
                const std::uint8_t radius = maximized ? 0 : 10;
                EXPECT_EQ(r->corner_radius, (gui::CornerRadius{radius, radius, 0, 0}));
            }
        }
        EXPECT_TRUE(found) << maximized;
    }
}

TEST(TitleBar, DoubleClickOnTheEmptyBarTogglesMaximized) {
    for (const bool maximized : {false, true}) {
        ShellFixture f;
        f.h.viewport.maximized = maximized;
        f.frames(2);
        const gui::Vec2 empty{900.0F, 22.0F};
        f.h.click(empty);
        f.frame();
        f.h.click(empty);
        const gui::FrameOutput out = f.h.frame([&](gui::Ui& ui) {
            application::ViewState d = f.draft;
            (void)show_main_window(ui, f.snapshot(), d);
        });
        ASSERT_EQ(out.commands.size(), 1U) << maximized;
        const auto* set = std::get_if<gui::SetMaximized>(&out.commands[0]);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->maximized, !maximized);
    }
}

TEST(TitleBar, CloseGivesQuitRightAfterTheMenusBeforeTheShortcuts) {
    ShellFixture f;
    f.draft.show_startup = false;
    f.frames(2);
    // The close button's click ends in the frame that carries Ctrl+O: Quit
    // comes first, so the frame loop drops the file dialog.
    const gui::Vec2 close = f.centre_of("Close");
    f.h.move(close);
    f.h.press(close);
    f.frame();
    f.h.release(close);
    f.h.key(gui::Key::O, gui::Modifiers{false, true, false, false});
    f.frame();
    ASSERT_EQ(f.actions.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<act::Quit>(f.actions[0]));
    EXPECT_TRUE(std::holds_alternative<act::OpenCaptureDialog>(f.actions[1]));
    // In that pass only.
    f.frame();
    EXPECT_TRUE(f.actions.empty());
}

}  // namespace
}  // namespace ondrel::shell::testing
