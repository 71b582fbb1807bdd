/*
 * Checks the helpers that keep widget, tab and menu state in the gui context, and those that read
 * keys, pointer and viewport from it. No harness is shared between tests; each test stores records
 * or queues input, then runs the helpers against h.ctx, inside a frame where input or focus
 * matters. Menu records live under a navigation id derived from the popup or bar id. Some helpers
 * take the derived id and others the popup or bar id, so the tests often write through one kind
 * and read through the other.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/menu_state.hpp"
#include "ondrel/ecomp/widget_state.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Id;
using gui::Key;

// The tests rely on equal text giving an equal id, so an id can be rebuilt wherever it is needed
// instead of being kept in a variable.
Id id(std::string_view s) {
    return Id::from_text(s);
}

// Each value sits in the context's typed temp storage at a child id, such as "card" plus
// "hovered". The raw get_temp reads pin those child names and value types, so changing either in a
// helper fails here. A missing flag reads as false, a missing size as nullopt.
TEST(WidgetState, DefaultsAndIds) {
    gui::testing::Harness h;
    const Id card = id("card");
    EXPECT_FALSE(load_hovered_flag(h.ctx, card));
    store_hovered_flag(h.ctx, card, true);
    EXPECT_TRUE(load_hovered_flag(h.ctx, card));
    EXPECT_EQ(h.ctx.get_temp<bool>(card.with("hovered")), std::optional<bool>(true));

    const Id split = id("split");
    EXPECT_EQ(load_split_size(h.ctx, split), std::nullopt);
    store_split_size(h.ctx, split, 240.5F);
    EXPECT_EQ(load_split_size(h.ctx, split), std::optional<float>(240.5F));
    EXPECT_EQ(h.ctx.get_temp<float>(split.with("size")), std::optional<float>(240.5F));
    // Another type at the same id finds nothing.
    EXPECT_EQ(h.ctx.get_temp<double>(split.with("size")), std::nullopt);

    // With the generic helpers the caller builds the child id. Missing values read as before:
    // nullopt for a number, false for a flag.
    const Id footer = id("dialog").with("footer-height");
    EXPECT_EQ(load_temp_f32(h.ctx, footer), std::nullopt);
    store_temp_f32(h.ctx, footer, 48.0F);
    EXPECT_EQ(load_temp_f32(h.ctx, footer), std::optional<float>(48.0F));
    const Id armed = id("dialog").with("scrim-armed");
    EXPECT_FALSE(load_temp_flag(h.ctx, armed));
    store_temp_flag(h.ctx, armed, true);
    EXPECT_TRUE(load_temp_flag(h.ctx, armed));
}

// Each press comes in a frame of its own (one may move the focus); the
// helpers take the plain ones and leave those with modifiers.
TEST(WidgetState, KeyHelpersConsumeOnlyPlainPresses) {
    struct Case {
        Key key;
        gui::Modifiers modifiers;
        // Whether the helper must remove the press from the input. A press with a modifier has to
        // stay there for other code to read.
        bool taken;
    };
    const Case cases[] = {
        {Key::Escape, {}, true}, {Key::Escape, gui::Modifiers{false, true, false, false}, false},
        {Key::Space, {}, true},  {Key::Enter, gui::Modifiers{false, false, true, false}, false},
        {Key::Enter, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gui::key_name(c.key));
        // A fresh harness per case keeps a press that was left in the input from reaching the next
        // case.
        gui::testing::Harness h;
        h.key(c.key, c.modifiers);
        h.frame([&](gui::Ui&) {
            if (c.key == Key::Escape) {
                EXPECT_EQ(consume_escape(h.ctx), c.taken);
            } else {
                consume_activation_keys(h.ctx);
            }
            EXPECT_EQ(h.ctx.input().key_pressed(c.key), !c.taken);
            // A plain Escape is gone after the first take, and one with a modifier is refused a
            // second time as well.
            EXPECT_FALSE(consume_escape(h.ctx));
        });
    }
}

TEST(WidgetState, PointerAndViewport) {
    gui::testing::Harness h;
    // With no input queued, both edge flags are false, as are the viewport flags.
    h.frame([&](gui::Ui&) {
        const PointerButtons b = read_pointer_buttons(h.ctx);
        EXPECT_FALSE(b.primary_pressed);
        EXPECT_FALSE(b.primary_released);
        EXPECT_EQ(read_viewport_maximized(h.ctx), (ViewportMaximized{false, false}));
    });
    h.press({10.0F, 20.0F});
    h.frame([&](gui::Ui&) {
        const PointerButtons b = read_pointer_buttons(h.ctx);
        EXPECT_TRUE(b.primary_pressed);
        EXPECT_FALSE(b.primary_released);
        ASSERT_TRUE(b.pos.has_value());
        EXPECT_EQ(*b.pos, (gui::Vec2{10.0F, 20.0F}));
    });
    // The release is of the secondary button, so it must not show up as a release of the primary
    // one, although the primary was pressed at the same spot.
    h.release({10.0F, 20.0F}, gui::PointerButton::Secondary);
    h.frame([&](gui::Ui&) { EXPECT_FALSE(read_pointer_buttons(h.ctx).primary_released); });
}

// Arrow keys move by position in the tab list and wrap at both ends; Home and End go to the first
// and last entry. A current tab that is not listed behaves like position 0: from 7, right gives 0
// + 1 = 1, and left wraps to 2.
TEST(WidgetState, TabSteps) {
    const std::vector<std::size_t> tabs = {0, 1, 2};
    struct Case {
        std::vector<Key> keys;
        std::size_t current = 0;
        std::optional<std::size_t> want;
    };
    const std::vector<Case> cases = {
        {{Key::ArrowRight}, 2, 0},  // wraps
        {{Key::ArrowLeft}, 0, 2},
        {{Key::ArrowRight}, 0, 1},
        {{Key::Home}, 2, 0},
        {{Key::End}, 0, 2},
        {{Key::ArrowRight}, 7, 1},            // not listed: the second
        {{Key::ArrowLeft}, 7, 2},             // not listed: the last
        {{Key::End, Key::ArrowRight}, 0, 2},  // a frame each: End's first
        {{}, 0, std::nullopt},
        {{Key::ArrowDown}, 0, std::nullopt},
    };
    gui::testing::Harness h;
    // Tells whether the scheduler has a repaint due now. Keys still queued after a frame are
    // worked off in such follow-up frames.
    const auto due = [&h] {
        return h.ctx.repaint_scheduler()->take_if_due(gui::RepaintScheduler::Clock::now());
    };
    for (const Case& c : cases) {
        for (const Key k : c.keys) h.key(k);
        h.frame([&](gui::Ui&) {
            EXPECT_EQ(step_tab_selection(h.ctx, tabs, c.current), c.want);
            // The key that moved was taken out of the input.
            EXPECT_EQ(step_tab_selection(h.ctx, tabs, c.current), std::nullopt);
        });
        // The harness is shared by all cases, so leftover keys are drained here. For End then
        // ArrowRight, the first frame answers 2 and the arrow is used up in this loop. The limit
        // of 10 ends the loop even if repaints keep coming due.
        for (int i = 0; i < 10 && due(); ++i) h.frame([](gui::Ui&) {});
    }

    const std::vector<std::size_t> one = {4};
    // The entries are tab numbers with a gap, so the results show that the helper returns the
    // entry and not its position: moving right from 3, at position 2, wraps to entry 0.
    const std::vector<std::size_t> enabled = {0, 2, 3};
    h.key(Key::ArrowRight);
    h.key(Key::ArrowRight);
    h.key(Key::ArrowLeft);
    int frame = 0;
    const auto build = [&](gui::Ui&) {
        if (frame == 0) {
            // With an empty list the key must stay in the input, because the next call in this
            // same frame needs that ArrowRight to answer 4.
            EXPECT_EQ(step_tab_selection(h.ctx, std::span<const std::size_t>(), std::size_t{0}),
                      std::nullopt);                                        // nothing consumed
            EXPECT_EQ(step_tab_selection(h.ctx, one, std::size_t{1}), 4U);  // the only one
        } else if (frame == 1) {
            EXPECT_EQ(step_tab_selection(h.ctx, enabled, std::size_t{3}), 0U);
        } else if (frame == 2) {
            EXPECT_EQ(step_tab_selection(h.ctx, enabled, std::size_t{0}), 3U);
        }
        ++frame;
    };
    h.frame(build);
    for (int i = 0; i < 10 && due(); ++i) h.frame(build);
    // Three queued keys must take exactly three frames. Fewer would mean that keys were merged or
    // that no repaint was asked for, and more that repaints went on after the last key.
    EXPECT_EQ(frame, 3);
}

TEST(WidgetState, FocusTabIgnoresOutOfRange) {
    gui::testing::Harness h;
    const std::vector<Id> tabs = {id("a"), id("b")};
    h.frame([&](gui::Ui&) {
        focus_tab(h.ctx, tabs, 0);
        // Index 5 and the empty list must leave the focus on "a", neither clearing nor moving it.
        focus_tab(h.ctx, tabs, 5);
        focus_tab(h.ctx, {}, 0);
        EXPECT_EQ(h.ctx.focused(), id("a"));
        focus_tab(h.ctx, tabs, 1);
        EXPECT_EQ(h.ctx.focused(), id("b"));
    });
}

TEST(MenuState, IdsAndDefaults) {
    gui::testing::Harness h;
    const Id popup = id("file-popup");
    EXPECT_EQ(menu_navigation_id(popup), popup.with("ecomp-menu-navigation"));
    EXPECT_EQ(menu_bar_navigation_id(id("bar")), id("bar").with("ecomp-menu-bar-navigation"));
    EXPECT_EQ(load_menu_nav_state_kit(h.ctx, popup), std::nullopt);

    // A setter creates the default record but for what it sets.
    const Id nav = menu_navigation_id(popup);
    store_menu_width(h.ctx, nav, 300.0F);
    // The expected record is built up step by step alongside the stored one. Whole records are
    // compared, so a setter that changes a field it should leave alone fails too.
    MenuNavState want;
    want.menu_width = 300.0F;
    EXPECT_EQ(load_menu_nav_state(h.ctx, nav), want);
    EXPECT_EQ(load_menu_nav_state_at(h.ctx, popup), want);

    // Asking for a pending focus by popup id also turns keyboard_active on, while the width set
    // earlier stays.
    set_menu_pending_focus_kit(h.ctx, popup, kMenuFocusLast);
    want.keyboard_active = true;
    want.pending_focus = kMenuFocusLast;
    EXPECT_EQ(load_menu_nav_state_kit(h.ctx, popup), want);

    // This marks the menu dismissed and ends keyboard use, but keeps the width and the pending
    // focus. The next pending focus request clears dismissed again.
    update_menu_nav_state_kit(h.ctx, popup);
    want.keyboard_active = false;
    want.dismissed = true;
    EXPECT_EQ(load_menu_nav_state(h.ctx, nav), want);

    set_menu_pending_focus_kit(h.ctx, popup, kMenuFocusFirst);
    EXPECT_FALSE(load_menu_nav_state(h.ctx, nav)->dismissed);

    const Id other = menu_navigation_id(id("other"));
    mark_menu_keyboard_active(h.ctx, other);
    set_menu_pending_focus(h.ctx, other, kMenuFocusFirst);
    MenuNavState marked;
    marked.keyboard_active = true;
    marked.pending_focus = kMenuFocusFirst;
    EXPECT_EQ(load_menu_nav_state(h.ctx, other), marked);

    // Root headings are kept under the navigation id and found by popup id.
    EXPECT_EQ(load_menu_root_heading(h.ctx, popup), std::nullopt);
    store_menu_root_heading(h.ctx, nav, id("file-button"));
    EXPECT_EQ(load_menu_root_heading(h.ctx, popup), std::optional<Id>(id("file-button")));
    EXPECT_EQ(load_menu_root_heading_kit(h.ctx, popup), std::optional<Id>(id("file-button")));
}

// Rows and widths are accepted only if a record exists and its pass number equals the one given.
// Unlike the setters in the test above, these calls never create a record.
TEST(MenuState, RowsAndWidthsOnlyInTheirPass) {
    gui::testing::Harness h;
    const Id nav = menu_navigation_id(id("menu"));
    gui::Response row_a;
    row_a.id = id("a");
    gui::Response row_b;
    row_b.id = id("b");
    row_b.enabled = false;

    // No record: nothing is created.
    update_menu_items(h.ctx, nav, 5, row_a);
    grow_menu_width(h.ctx, nav, 5, 100.0F);
    EXPECT_EQ(load_menu_nav_state(h.ctx, nav), std::nullopt);

    MenuNavState fresh;
    fresh.pass = 5;
    fresh.menu_width = 250.0F;
    fresh.bar = id("bar");
    fresh.items.reserve(4);
    store_menu_nav_state(h.ctx, nav, fresh);
    update_menu_items(h.ctx, nav, 5, row_a);
    update_menu_items(h.ctx, nav, 5, row_b);
    row_a.enabled = false;
    update_menu_items(h.ctx, nav, 5, row_a);  // keeps its place
    update_menu_items(h.ctx, nav, 4, row_b);  // stale pass
    // The measured width only grows within the pass: 120 is taken, 80 is smaller, 500 comes with
    // pass 6 instead of 5, and NaN is ignored, so 120 remains. The separate menu_width stays at
    // 250.
    grow_menu_width(h.ctx, nav, 5, 120.0F);
    grow_menu_width(h.ctx, nav, 5, 80.0F);
    grow_menu_width(h.ctx, nav, 6, 500.0F);  // stale pass
    grow_menu_width(h.ctx, nav, 5, std::numeric_limits<float>::quiet_NaN());

    MenuNavState got = *load_menu_nav_state(h.ctx, nav);
    EXPECT_EQ(got.items, (std::vector<MenuNavEntry>{{id("a"), false}, {id("b"), false}}));
    EXPECT_EQ(got.measured_width, 120.0F);
    EXPECT_EQ(got.menu_width, 250.0F);
    EXPECT_EQ(got.bar, id("bar"));

    // A stored NaN is replaced.
    got.measured_width = std::numeric_limits<float>::quiet_NaN();
    store_menu_nav_state(h.ctx, nav, got);
    grow_menu_width(h.ctx, nav, 5, 10.0F);
    EXPECT_EQ(load_menu_nav_state(h.ctx, nav)->measured_width, 10.0F);

    // The popup's state is found from its Ui stack entry.
    gui::UiStackEntry entry;
    // The entry holds the popup's own id, from which the lookup derives the navigation id.
    entry.id = id("menu");
    EXPECT_TRUE(load_popup_menu_nav_state(h.ctx, entry).has_value());
    entry.id = id("no-menu");
    EXPECT_EQ(load_popup_menu_nav_state(h.ctx, entry), std::nullopt);
}

TEST(MenuState, BarRecordAndCompleteList) {
    gui::testing::Harness h;
    const Id bar = id("bar");
    const Id nav = menu_bar_navigation_id(bar);
    // Without a record the reader answers with an empty target and switch state 2, the same state
    // that a reset gives further down.
    EXPECT_EQ(read_menu_bar_nav_entry(h.ctx, bar), (MenuBarHover{Id(), 2}));
    EXPECT_EQ(load_menu_complete(h.ctx, nav), std::nullopt);

    // Clearing an owner that is not there stores nothing.
    EXPECT_FALSE(clear_menu_bar_nav_owner(h.ctx, bar, false, id("file")));
    EXPECT_EQ(load_menu_bar_nav_state(h.ctx, bar), std::nullopt);

    const std::vector<MenuNavEntry> previous = {{id("file"), true}, {id("help"), false}};
    // The complete list is kept apart from the bar record: storing it under the navigation id must
    // not bring a bar record into being.
    store_menu_complete(h.ctx, nav, previous);
    EXPECT_EQ(load_menu_complete(h.ctx, nav), previous);
    EXPECT_EQ(previous.size(), 2U);
    EXPECT_EQ(load_menu_bar_nav_state_kit(h.ctx, nav), std::nullopt);  // bar record untouched

    gui::Response file;
    file.id = id("file");
    update_menu_bar_nav_state(h.ctx, bar, file);
    update_menu_bar_nav_state_kit(h.ctx, nav, id("file"));
    // The merge edits the stored record in place. Only the two hover fields are set, and the
    // buttons added before must still be there.
    merge_menu_bar_nav_state(h.ctx, nav, [&](MenuBarNavState& s) {
        s.hover_target = id("help");
        s.hover_switch = 0;
    });
    EXPECT_EQ(read_menu_bar_nav_entry(h.ctx, bar), (MenuBarHover{id("help"), 0}));
    EXPECT_EQ(load_menu_bar_nav_state(h.ctx, bar)->buttons,
              (std::vector<MenuNavEntry>{{id("file"), true}}));

    // Clearing works only when the flag is false and the id matches the stored owner. Here the
    // flag blocks it, then "help" is not the owner, and the third call succeeds and empties
    // pending_open.
    EXPECT_FALSE(clear_menu_bar_nav_owner(h.ctx, bar, true, id("file")));  // kept
    EXPECT_FALSE(clear_menu_bar_nav_owner(h.ctx, bar, false, id("help")));
    EXPECT_TRUE(clear_menu_bar_nav_owner(h.ctx, bar, false, id("file")));
    EXPECT_TRUE(load_menu_bar_nav_state(h.ctx, bar)->pending_open.is_none());

    // A reset replaces the list and puts the hover switch back from 0 to 2, but leaves the hover
    // target on "help".
    reset_menu_complete(h.ctx, nav, {{id("view"), true}});
    EXPECT_EQ(load_menu_complete(h.ctx, nav), (std::vector<MenuNavEntry>{{id("view"), true}}));
    EXPECT_EQ(read_menu_bar_nav_entry(h.ctx, bar).switch_state, 2);
    EXPECT_EQ(read_menu_bar_nav_entry(h.ctx, bar).target, id("help"));

    // Reset on a bar without a record creates the default one.
    const Id other = menu_bar_navigation_id(id("other"));
    reset_menu_complete(h.ctx, other, {});
    EXPECT_EQ(load_menu_bar_nav_state_kit(h.ctx, other), MenuBarNavState{});

    MenuBarNavState whole;
    whole.last_pass = 9;
    // Storing a whole record replaces everything, including the hover target. It is written under
    // the navigation id and read back through the bar id.
    store_menu_bar_nav_state(h.ctx, nav, whole);
    EXPECT_EQ(load_menu_bar_nav_state(h.ctx, bar), whole);
}

}  // namespace
}  // namespace ondrel::ecomp
