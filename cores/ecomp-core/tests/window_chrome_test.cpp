/*
 * Checks the parts of a window frame drawn by the application: resize edges, corner radius and
 * hairline, window buttons with their labels, and the title bar that moves the window. The tests
 * queue pointer input on a harness, build a frame, and inspect what comes out of it: window
 * commands, cursor, drag areas, painted shapes and accessibility nodes. Input has to be queued
 * before the frame that is to see it, and several tests build a frame first so that widgets are
 * known before the pointer reaches them. The helpers controls and title_bar wrap one such frame
 * and collect its results.
 */
#include "ondrel/ecomp/window_chrome.hpp"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"

namespace ondrel::ecomp {
namespace {

using gui::ResizeZone;
using testing::ThemedHarness;

// Corners reach 12 units in from both sides, inclusive, and are tested before edges. Edges are
// narrower and exclusive at 8: x = 7 is West and x = 8 is nothing. On the right of the 800 wide
// window the same limits fall at 788 for the corner and just beyond 792 for the edge.
TEST(ResizeZoneRule, Table) {
    const gui::Rect win{{0.0F, 0.0F}, {800.0F, 600.0F}};
    // Only 20 wide, so x = 10 lies within 12 of both sides and the order of the corner tests
    // decides the result.
    const gui::Rect narrow{{0.0F, 0.0F}, {20.0F, 600.0F}};
    struct Case {
        gui::Vec2 p;
        gui::Rect r;
        bool maximized;
        std::optional<ResizeZone> want;
    };
    const std::vector<Case> cases = {
        {{12, 12}, win, false, ResizeZone::NorthWest},  // inclusive
        {{13, 12}, win, false, std::nullopt},           // past the corner, not yet an edge
        {{13, 7}, win, false, ResizeZone::North},
        {{12, 588}, win, false, ResizeZone::SouthWest},
        {{788, 12}, win, false, ResizeZone::NorthEast},
        {{788, 588}, win, false, ResizeZone::SouthEast},
        {{7, 300}, win, false, ResizeZone::West},
        {{8, 300}, win, false, std::nullopt},
        {{793, 300}, win, false, ResizeZone::East},
        {{792, 300}, win, false, std::nullopt},
        {{400, 7}, win, false, ResizeZone::North},
        {{400, 593}, win, false, ResizeZone::South},
        {{8, 8}, gui::Rect{{0, 0}, {16, 16}}, false, ResizeZone::NorthWest},
        {{400, 300}, win, false, std::nullopt},
        {{10, 5}, narrow, false, ResizeZone::NorthWest},  // left and top win
        {{10, 595}, narrow, false, ResizeZone::SouthWest},
        {{5, 300}, gui::Rect{{0, 0}, {10, 600}}, false, ResizeZone::West},  // west before east
        {{0, 0}, win, true, std::nullopt},
        {{3, 300}, win, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::resize_zone_at(c.p, c.r, c.maximized), c.want) << c.p.x << "," << c.p.y;
    }
}

// Picks the resize requests out of a frame's commands, in order, so that a test can count them
// without regard to other commands.
std::vector<gui::WindowCommand> resizes(const gui::FrameOutput& out) {
    std::vector<gui::WindowCommand> r;
    for (const auto& c : out.commands) {
        if (std::holds_alternative<gui::StartWindowResize>(c)) r.push_back(c);
    }
    return r;
}

// Opposite corners share a diagonal cursor and opposite edges a straight one, while the request
// names the exact zone. Hovering alone sets the cursor; a request is sent only in the frame of the
// press.
TEST(ResizeEdges, CursorPerZoneAndOneRequestPerPress) {
    struct Case {
        gui::Vec2 p;
        ResizeZone zone;
        gui::CursorIcon cursor;
    };
    const std::vector<Case> cases = {
        {{3, 300}, ResizeZone::West, gui::CursorIcon::ResizeHorizontal},
        {{797, 300}, ResizeZone::East, gui::CursorIcon::ResizeHorizontal},
        {{400, 2}, ResizeZone::North, gui::CursorIcon::ResizeVertical},
        {{400, 598}, ResizeZone::South, gui::CursorIcon::ResizeVertical},
        {{2, 2}, ResizeZone::NorthWest, gui::CursorIcon::ResizeNwSe},
        {{798, 598}, ResizeZone::SouthEast, gui::CursorIcon::ResizeNwSe},
        {{798, 2}, ResizeZone::NorthEast, gui::CursorIcon::ResizeNeSw},
        {{2, 598}, ResizeZone::SouthWest, gui::CursorIcon::ResizeNeSw},
    };
    for (const Case& c : cases) {
        // Pointer and button state live in the harness, so each zone starts with a new one.
        gui::testing::Harness h;
        auto build = [&](gui::Ui& ui) { handle_window_resize_edges(ui.ctx()); };
        h.move(c.p);
        gui::FrameOutput out = h.frame(build);
        EXPECT_EQ(out.cursor, c.cursor);
        EXPECT_TRUE(resizes(out).empty());
        h.press(c.p);
        out = h.frame(build);
        ASSERT_EQ(resizes(out).size(), 1U);
        EXPECT_EQ(std::get<gui::StartWindowResize>(resizes(out)[0]).zone, c.zone);
        h.release(c.p);
        out = h.frame(build);  // the release and a held button are no press
        EXPECT_TRUE(resizes(out).empty());
        // With a hook the hook gets the zone and the window no request.
        std::vector<ResizeZone> hooked;
        // The button was released above, so this counts as a new press and the hook must be called
        // exactly once.
        h.press(c.p);
        out = h.frame([&](gui::Ui& ui) {
            handle_window_resize_edges(ui.ctx(), [&](ResizeZone z) { hooked.push_back(z); });
        });
        EXPECT_TRUE(resizes(out).empty());
        EXPECT_EQ(hooked, std::vector<ResizeZone>{c.zone});
    }
}

// Modes 0 and 1 press at (2, 2), which would be the north-west corner of a normal window, so only
// the maximized or fullscreen state can suppress the request. Mode 2 presses in the middle of a
// normal window.
TEST(ResizeEdges, NothingWhileMaximizedOrFullscreenOrAwayFromEdges) {
    for (int mode = 0; mode < 3; ++mode) {
        gui::testing::Harness h;
        if (mode == 0) h.viewport.maximized = true;
        if (mode == 1) h.viewport.fullscreen = true;
        const gui::Vec2 p = mode == 2 ? gui::Vec2{400, 300} : gui::Vec2{2, 2};
        h.move(p);
        h.press(p);
        const gui::FrameOutput out =
            h.frame([](gui::Ui& ui) { handle_window_resize_edges(ui.ctx()); });
        EXPECT_EQ(out.cursor, gui::CursorIcon::Default) << mode;
        EXPECT_TRUE(out.commands.empty()) << mode;
    }
    // With no pointer position there is nothing to test against a zone, and the handler must cope
    // with that.
    gui::testing::Harness none;  // no pointer at all
    const gui::FrameOutput out =
        none.frame([](gui::Ui& ui) { handle_window_resize_edges(ui.ctx()); });
    EXPECT_TRUE(out.commands.empty());
}

TEST(ResizeEdges, EndsTheToolkitsOwnDragFirst) {
    // A draggable widget under the edge takes the press too; once the window
    // manager has the pointer, the widget must not keep dragging.
    for (const bool with_edges : {false, true}) {
        gui::testing::Harness h;
        bool dragging_after = false;
        bool press_frame = false;
        auto build = [&](gui::Ui& ui) {
            const gui::Response r = ui.interact(
                gui::Rect{{0, 0}, {100, 600}}, gui::Id::from_text("pane"), gui::Sense::draggable());
            // The pane is handled before the edges, so it may already report a drag in the press
            // frame. Only later frames are counted.
            if (!press_frame) dragging_after = dragging_after || r.dragged;
            if (with_edges) handle_window_resize_edges(ui.ctx());
        };
        h.settle(build);
        // x = 3 lies both in the pane, which spans 0 to 100, and in the west edge, which ends
        // before 8.
        h.move({3, 300});
        h.press({3, 300});
        press_frame = true;
        h.frame(build);
        EXPECT_EQ(h.ctx.dragged_id().is_none(), with_edges);
        press_frame = false;
        h.move({60, 300});
        h.frame(build);
        h.move({90, 310});
        h.frame(build);
        // The button is still held during both moves. With edges handled no later frame may report
        // a drag; without them at least one must.
        EXPECT_EQ(dragging_after, !with_edges);
    }
}

// A normal window has radius 10 and exactly one outline, and a maximized or fullscreen one has
// radius 0 and paints nothing.
TEST(WindowChrome, CornerRadiusAndHairline) {
    gui::testing::Harness h;
    std::uint8_t radius = 0;
    h.frame([&](gui::Ui& ui) {
        radius = window_corner_radius(ui.ctx());
        paint_root_hairline(ui.ctx());
    });
    EXPECT_EQ(radius, 10);
    const auto& log = h.ctx.shape_log();
    std::vector<gui::RectShape> rects;
    for (const auto& layer : log.layers()) {
        for (const auto& s : layer.shapes) {
            if (const auto* r = std::get_if<gui::RectShape>(&s.shape)) {
                // Every rectangle painted in the frame has to be in this foreground layer, so a
                // stray one elsewhere fails as well.
                EXPECT_EQ(layer.layer.order, gui::Order::Foreground);
                EXPECT_EQ(layer.layer.id, gui::Id::from_text("vardle-root-hairline"));
                rects.push_back(*r);
            }
        }
    }
    ASSERT_EQ(rects.size(), 1U);
    // The outline is inset by half a unit on each side of the 800 by 600 area, and its corner
    // radius has to match the window's.
    EXPECT_EQ(rects[0].rect, (gui::Rect{{0.5F, 0.5F}, {799.5F, 599.5F}}));
    EXPECT_EQ(rects[0].corner_radius, gui::CornerRadius::same(10));
    EXPECT_EQ(rects[0].fill, gui::Color32::transparent());
    EXPECT_EQ(rects[0].stroke.width, 1.0F);
    EXPECT_EQ(rects[0].stroke.color, testing::rgba(26, 26, 26, 26));
    EXPECT_EQ(rects[0].stroke_kind, gui::StrokeKind::Inside);

    for (int mode = 0; mode < 2; ++mode) {
        gui::testing::Harness m;
        (mode == 0 ? m.viewport.maximized : m.viewport.fullscreen) = true;
        m.frame([&](gui::Ui& ui) {
            radius = window_corner_radius(ui.ctx());
            paint_root_hairline(ui.ctx());
        });
        EXPECT_EQ(radius, 0);
        EXPECT_TRUE(m.ctx.shape_log().describe().empty());
    }
}

// Each row's place is the numeric value of its LanguageId, so reordering the enum breaks the
// match. Within a row the texts are close, minimize, maximize, restore.
TEST(WindowChrome, LabelsInAllLanguages) {
    const std::array<WindowControlLabels, 10> want = {{
        {"Close", "Minimize", "Maximize", "Restore"},
        {"关闭", "最小化", "最大化", "还原"},
        {"關閉", "最小化", "最大化", "還原"},
        {"閉じる", "最小化", "最大化", "元のサイズに戻す"},
        {"닫기", "최소화", "최대화", "이전 크기로"},
        {"Schließen", "Minimieren", "Maximieren", "Wiederherstellen"},
        {"Fermer", "Réduire", "Agrandir", "Restaurer"},
        {"Cerrar", "Minimizar", "Maximizar", "Restaurar"},
        {"Fechar", "Minimizar", "Maximizar", "Restaurar"},
        {"Закрыть", "Свернуть", "Развернуть", "Восстановить"},
    }};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(window_control_labels(static_cast<LanguageId>(i)), want[i]) << i;
    }
    // Value 10 is one past the last row and must fall back to the English labels.
    EXPECT_EQ(window_control_labels(static_cast<LanguageId>(10)), want[0]);
}

// What one frame of window buttons produced: the result of the call, the frame output, and copies
// of the shapes and button nodes, so that two frames can be compared side by side.
struct Controls {
    bool close = false;
    gui::FrameOutput out;
    std::vector<gui::CircleShape> circles;
    std::vector<gui::LineShape> lines;
    std::vector<gui::PathShape> paths;
    std::vector<gui::AccessNode> buttons;
};

// Top left of the area given to the buttons. It is away from the origin, so positions that ignore
// the parent area show up as wrong.
constexpr gui::Vec2 kAt{700.0F, 4.0F};

// Builds one frame with the buttons in a 100 by 26 child area at kAt and collects what was
// painted. Hover, press and click need several calls on the same harness, with input queued
// between them.
Controls controls(ThemedHarness& t, bool maximized, bool focused) {
    Controls c;
    const MenuBarColors colours = read_menu_bar_colors(t.h.ctx);
    c.out = t.frame([&](gui::Ui& ui) {
        gui::UiBuilder b;
        b.max_rect = gui::Rect::from_min_size(kAt, {100.0F, 26.0F});
        gui::Ui child = ui.new_child(std::move(b));
        c.close = show_window_controls(child, colours, maximized, focused,
                                       window_control_labels(LanguageId::English));
    });
    c.circles = t.all<gui::CircleShape>();
    c.lines = t.all<gui::LineShape>();
    c.paths = t.all<gui::PathShape>();
    for (const auto& n : t.h.ctx.accessibility().nodes()) {
        // Nodes of other roles are dropped, leaving the buttons in the order they were added,
        // which the tests use as left to right.
        if (n.role == gui::Role::Button) c.buttons.push_back(n);
    }
    return c;
}

// Each button paints its fill and then its outline, so button i owns circles 2i and 2i + 1.
// Centres are 21 apart: 706.5, 727.5 and 748.5, all at y = 4 + 13 = 17.
TEST(WindowControls, LayoutFillsAndAccessibility) {
    ThemedHarness t;
    const Controls c = controls(t, false, true);
    ASSERT_EQ(c.circles.size(), 6U);  // fill and outline per button, no glyphs unhovered
    EXPECT_TRUE(c.lines.empty());
    EXPECT_TRUE(c.paths.empty());
    const float cy = kAt.y + 13.0F;
    const std::array<gui::Color32, 3> fills = {gui::Color32::from_hex(0xFEBC2E),
                                               gui::Color32::from_hex(0x28C840),
                                               gui::Color32::from_hex(0xFF5F57)};
    for (std::size_t i = 0; i < 3; ++i) {
        const gui::CircleShape& fill = c.circles[2 * i];
        const gui::CircleShape& outline = c.circles[2 * i + 1];
        EXPECT_EQ(fill.center, (gui::Vec2{kAt.x + 6.5F + 21.0F * static_cast<float>(i), cy}));
        EXPECT_EQ(fill.radius, 6.5F);
        EXPECT_EQ(fill.fill, fills[i]) << i;
        EXPECT_EQ(outline.stroke.width, 0.75F);
        EXPECT_EQ(outline.stroke.color, testing::rgba(0, 0, 0, 0x24));
    }
    ASSERT_EQ(c.buttons.size(), 3U);
    const std::array<std::string_view, 3> labels = {"Minimize", "Maximize", "Close"};
    // The ids are built from the kind of button and not from its place: minimize is 1, maximize 2
    // and close 0, although close comes last in the row.
    const std::array<std::uint64_t, 3> kinds = {1, 2, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.h.ctx.accessibility().text(c.buttons[i].label), labels[i]);
        EXPECT_EQ(c.buttons[i].id, gui::Id::from_text("vardle-window-control").with(kinds[i]));
        const float cx = kAt.x + 6.5F + 21.0F * static_cast<float>(i);
        // The clickable area is larger than the 6.5 radius circle: 20 wide and the full 26 high.
        // With centres 21 apart, neighbours stay 1 unit from each other and cannot both be hit.
        EXPECT_EQ(c.buttons[i].rect, (gui::Rect{{cx - 10.0F, kAt.y}, {cx + 10.0F, kAt.y + 26.0F}}));
    }
    // Unfocused: all grey with the lighter outline.
    const Controls grey = controls(t, true, false);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(grey.circles[2 * i].fill, gui::Color32::from_hex(0x55555C));
        EXPECT_EQ(grey.circles[2 * i + 1].stroke.color, testing::rgba(0, 0, 0, 0x18));
    }
    EXPECT_EQ(t.h.ctx.accessibility().text(grey.buttons[1].label), "Restore");
}

// The pointer is on one button, yet all three show their glyphs. The middle glyph is made of two
// paths, and its first point tells the maximized form from the normal one.
TEST(WindowControls, HoveringOneShowsEveryGlyph) {
    for (const bool maximized : {false, true}) {
        ThemedHarness t;
        controls(t, maximized, true);
        t.h.move({kAt.x + 48.5F, kAt.y + 13.0F});  // over close only
        // The result is taken from the second frame after the move, so the glyphs need not be
        // there in the first.
        controls(t, maximized, true);
        const Controls c = controls(t, maximized, true);
        EXPECT_EQ(c.lines.size(), 3U);  // minimize 1, close 2
        ASSERT_EQ(c.paths.size(), 2U);
        const gui::Vec2 mid{kAt.x + 27.5F, kAt.y + 13.0F};
        // Offset of the first path point from the middle button's centre at (727.5, 17). In a
        // normal window the point is at (725.05, 14.55), in a maximized one at (726.95, 16.45).
        const gui::Vec2 corner = maximized ? gui::Vec2{-0.55F, -0.55F} : gui::Vec2{-2.45F, -2.45F};
        const auto first = t.h.ctx.shape_log().points(c.paths[0].points);
        ASSERT_EQ(first.size(), 3U);
        EXPECT_NEAR(first[0].x, mid.x + corner.x, 1e-4);
        EXPECT_NEAR(first[0].y, mid.y + corner.y, 1e-4);
        for (const auto& l : c.lines) EXPECT_EQ(l.stroke.color, testing::rgba(0, 0, 0, 145));
    }
}

// Minimize and maximize act through window commands, while close sends none and only makes the
// call return true, which leaves the closing to the caller.
TEST(WindowControls, ClicksSendRequestsAndCloseReturnsTrue) {
    struct Case {
        float cx;
        bool maximized;
        std::optional<gui::WindowCommand> want;
        bool close;
    };
    const std::vector<Case> cases = {
        {6.5F, false, gui::MinimizeWindow{}, false},
        {27.5F, false, gui::SetMaximized{true}, false},
        {27.5F, true, gui::SetMaximized{false}, false},
        {48.5F, false, std::nullopt, true},
    };
    for (const Case& k : cases) {
        ThemedHarness t;
        // This first frame makes the buttons known before the pointer moves over one.
        controls(t, k.maximized, true);
        const gui::Vec2 p{kAt.x + k.cx, kAt.y + 13.0F};
        t.h.move(p);
        t.h.press(p);
        const Controls held = controls(t, k.maximized, true);
        // Held: the fill at 80 % (premultiplied, alpha 204).
        const std::size_t i = static_cast<std::size_t>(k.cx / 21.0F);
        EXPECT_EQ(held.circles[2 * i].fill.a, 204) << k.cx;
        t.h.release(p);
        const Controls c = controls(t, k.maximized, true);
        EXPECT_EQ(c.close, k.close);
        if (k.want) {
            ASSERT_EQ(c.out.commands.size(), 1U);
            if (const auto* m = std::get_if<gui::SetMaximized>(&c.out.commands[0])) {
                // The request carries the state to change to, so it is the opposite of the current
                // one. If a minimize request was wanted, std::get throws here and the test fails.
                EXPECT_EQ(m->maximized, std::get<gui::SetMaximized>(*k.want).maximized);
            } else {
                EXPECT_TRUE(std::holds_alternative<gui::MinimizeWindow>(c.out.commands[0]));
            }
        } else {
            EXPECT_TRUE(c.out.commands.empty());
        }
    }
}

// The menu bar has no colours of its own: each one has to equal a value of the current style. A
// window drag is a single command in the frame's output.
TEST(WindowChrome, MenuBarColoursAndDrag) {
    gui::testing::Harness h;
    const gui::Visuals& v = h.ctx.style()->visuals;
    const MenuBarColors c = read_menu_bar_colors(h.ctx);
    EXPECT_EQ(c.background, v.panel_fill);
    EXPECT_EQ(c.text, v.text_color());
    EXPECT_EQ(c.accent, v.selection.bg_fill);
    EXPECT_EQ(c.border, v.widgets.noninteractive.bg_stroke.color);
    const gui::FrameOutput out = h.frame([](gui::Ui& ui) { start_window_drag(ui.ctx()); });
    ASSERT_EQ(out.commands.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<gui::StartWindowDrag>(out.commands[0]));
}

// A 600 × 40 title bar with a button over its left end, drawn after the
// drag area as the menus are.
struct TitleBar {
    gui::FrameOutput out;
    bool button_clicked = false;
    // Whether some widget still held a drag at the end of the build, after the drag area had its
    // turn.
    bool dragging = false;
};

// The menu title lies fully inside the bar, from x = 10 to 70, so a point such as (40, 20) is over
// both and (300, 20) over the bar alone.
constexpr gui::Rect kBar{{0.0F, 0.0F}, {600.0F, 40.0F}};
constexpr gui::Rect kMenuTitle{{10.0F, 8.0F}, {70.0F, 32.0F}};

// Builds one frame of the bar. The button has to come after the drag area, since that order puts
// it on top and lets it take the presses in the shared area.
TitleBar title_bar(gui::testing::Harness& h) {
    TitleBar t;
    t.out = h.frame([&](gui::Ui& ui) {
        (void)show_title_bar_drag_area(ui, kBar);
        t.button_clicked =
            ui.interact(kMenuTitle, gui::Id::from_text("menu-title"), gui::Sense::clickable())
                .clicked;
        t.dragging = !h.ctx.dragged_id().is_none();
    });
    return t;
}

// Counts the window move requests of one frame, so that a test can tell none, one and repeated
// requests apart.
std::size_t count_drags(const gui::FrameOutput& out) {
    std::size_t n = 0;
    for (const auto& c : out.commands) n += std::holds_alternative<gui::StartWindowDrag>(c) ? 1 : 0;
    return n;
}

// The first click must send nothing, because it cannot be known yet whether a second one follows.
// The second click at the same point asks for the opposite of the current state.
TEST(TitleBarDragArea, DoubleClickTogglesMaximizedAndASingleClickDoesNothing) {
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        gui::testing::Harness h;
        h.viewport.maximized = maximized;
        (void)title_bar(h);
        const gui::Vec2 p{300.0F, 20.0F};
        h.click(p);
        TitleBar first = title_bar(h);
        EXPECT_TRUE(first.out.commands.empty());
        h.click(p);
        const TitleBar second = title_bar(h);
        ASSERT_EQ(second.out.commands.size(), 1U);
        const auto* m = std::get_if<gui::SetMaximized>(&second.out.commands[0]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->maximized, !maximized);
    }
}

// A press alone is not a drag. Moving by (30, 4) sends the one request, and further movement with
// the button still down must not send another.
TEST(TitleBarDragArea, ADragStartsOneWindowMoveAndLetsGo) {
    gui::testing::Harness h;
    (void)title_bar(h);
    h.move({300.0F, 20.0F});
    h.press({300.0F, 20.0F});
    EXPECT_EQ(count_drags(title_bar(h).out), 0U);
    h.move({330.0F, 24.0F});
    const TitleBar moved = title_bar(h);
    EXPECT_EQ(count_drags(moved.out), 1U);
    EXPECT_FALSE(moved.dragging) << "the window manager has the pointer now";
    h.move({360.0F, 30.0F});
    EXPECT_EQ(count_drags(title_bar(h).out), 0U);
}

// While the pointer is over the button the bar must stay out of the way: no drag area is
// published, and clicks, double clicks and drags that begin there send no window command.
TEST(TitleBarDragArea, WidgetsOnTopKeepTheirPresses) {
    gui::testing::Harness h;
    (void)title_bar(h);
    const gui::Vec2 on_menu{40.0F, 20.0F};
    h.move(on_menu);
    const TitleBar hovering = title_bar(h);
    EXPECT_TRUE(hovering.out.drag_areas.empty()) << "a press on the menu must reach it";
    h.click(on_menu);
    const TitleBar clicked = title_bar(h);
    EXPECT_TRUE(clicked.button_clicked);
    h.click(on_menu);
    EXPECT_TRUE(title_bar(h).out.commands.empty()) << "a double click on the menu is the menu's";
    h.press(on_menu);
    (void)title_bar(h);
    // x = 90 is beyond the button's right end at 70 and over the empty bar, but the press began on
    // the button, so the window must not start to move.
    h.move({90.0F, 20.0F});
    EXPECT_EQ(count_drags(title_bar(h).out), 0U);
    h.release({90.0F, 20.0F});
    // Over the empty part the bar is published as a drag area.
    h.move({300.0F, 20.0F});
    (void)title_bar(h);
    const TitleBar empty = title_bar(h);
    ASSERT_EQ(empty.out.drag_areas.size(), 1U);
    // The published area is the whole bar, with the button's part not cut out. This is why it may
    // be published only while the pointer is off the button.
    EXPECT_EQ(empty.out.drag_areas[0], kBar);
}

}  // namespace
}  // namespace ondrel::ecomp
