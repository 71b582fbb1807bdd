/*
 * Checks a tab strip by drawing it, sending clicks or keys, and drawing it again. show() draws one
 * frame and gathers the response, the selection and the tabs' accessibility nodes, whose
 * rectangles later clicks aim at. The caller's TabsOptions goes in by reference and carries the
 * selection from frame to frame, so a test keeps one object for its whole run. Input is queued
 * first and acted on in the next show(), and a node may show the new focus one frame later still.
 */
#include "ondrel/ecomp/tabs.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"

namespace ondrel::ecomp {
namespace {

using testing::ThemedHarness;

// Snapshot of one frame. The nodes are copies, so they stay readable after later frames, but their
// rectangles hold only while the layout stays the same.
struct Strip {
    gui::Response response;
    std::size_t selected = 0;
    std::vector<gui::AccessNode> tabs;  // in order
};

constexpr gui::Vec2 kOrigin{10.0F, 10.0F};

// Shows the strip in a region `available` wide at a fixed place.
Strip show(ThemedHarness& t, TabsOptions& options, float available = 600.0F) {
    Strip s;
    t.frame([&](gui::Ui& ui) {
        gui::UiBuilder b;
        b.max_rect = gui::Rect::from_min_size(kOrigin, {available, 200.0F});
        gui::Ui child = ui.new_child(std::move(b));
        s.response = show_tabs(child, options);
    });
    // Read after the frame, because show_tabs writes a new or clamped selection back into options.
    s.selected = options.selected;
    // The response describes the strip as a whole, so the place, focus and enabled state of a
    // single tab are taken from its node.
    for (const auto& n : t.h.ctx.accessibility().nodes()) {
        if (n.role == gui::Role::Tab) s.tabs.push_back(n);
    }
    return s;
}

// These must equal the fonts the strip draws with, since the expected widths are measured with
// them.
const gui::FontId kLabel13{13.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kBadge{10.5F, gui::FontFamily::Proportional, {}};

TEST(Tabs, NaturalWidthsAndStripWidth) {
    ThemedHarness t;  // dark preset, comfortable: Auto is 28 high, font 13, icon 15
    const std::vector<TabItem> items = {
        {std::nullopt, "Overview", 177, true},
        {std::string_view("12"), "Wire", ICON_NONE, true},
        {std::nullopt, "A", ICON_NONE, true},
    };
    // A tab has 20 of padding, and an icon adds its own 15 and a gap of 5.
    const float w0 = 20.0F + 15.0F + 5.0F + t.width_of("Overview", kLabel13);
    // A badge adds its text's width in the badge font and a fixed 18.
    const float w1 = 20.0F + t.width_of("Wire", kLabel13) + t.width_of("12", kBadge) + 18.0F;
    const float w2 = 52.0F;  // a short label still takes the minimum
    // Guards the expectation itself: at 52 or less the minimum could take over, and w1 would no
    // longer test the badge's share.
    ASSERT_GT(w1, 52.0F);
    TabsOptions o{items, "strip", 0, ControlSize::Auto, TabsStyle::Segmented, false};
    t.settle([&](gui::Ui&) {});
    const Strip s = show(t, o);
    // Two gaps of 2 between three tabs and an inset of 2 at both ends add 8 to the tabs' widths.
    EXPECT_FLOAT_EQ(s.response.rect.width(), w0 + w1 + w2 + 2.0F * 2.0F + 2.0F * 2.0F);
    EXPECT_FLOAT_EQ(s.response.rect.height(), 28.0F);
    ASSERT_EQ(s.tabs.size(), 3U);
    const float widths[] = {w0, w1, w2};
    // The first tab starts one inset in, at 12. The same inset above and below leaves the tabs 24
    // of the strip's 28 in height.
    float x = kOrigin.x + 2.0F;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(s.tabs[i].rect.min.x, x, 1e-3) << i;
        EXPECT_NEAR(s.tabs[i].rect.width(), widths[i], 1e-3) << i;
        EXPECT_FLOAT_EQ(s.tabs[i].rect.min.y, kOrigin.y + 2.0F);
        EXPECT_FLOAT_EQ(s.tabs[i].rect.max.y, kOrigin.y + 26.0F);
        x += widths[i] + 2.0F;
    }
    EXPECT_EQ(s.tabs[0].selected, true);
    EXPECT_EQ(s.tabs[1].selected, false);
}

TEST(Tabs, ShrinkFillAndNarrowRegions) {
    const std::vector<TabItem> items = {
        {std::nullopt, "Alpha beta gamma", ICON_NONE, true},
        {std::nullopt, "Delta", ICON_NONE, true},
    };
    struct Case {
        TabsStyle style;
        bool fill;
        float available;
    };
    const std::vector<Case> cases = {
        {TabsStyle::Segmented, false, 100.0F}, {TabsStyle::Underline, false, 100.0F},
        {TabsStyle::Segmented, true, 500.0F},  {TabsStyle::Underline, true, 500.0F},
        {TabsStyle::Segmented, false, 40.0F},  {TabsStyle::Segmented, true, 40.0F},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        const float n0 = 20.0F + t.width_of("Alpha beta gamma", kLabel13);
        const float n1 = 20.0F + t.width_of("Delta", kLabel13);
        const float inset = c.style == TabsStyle::Segmented ? 2.0F : 0.0F;
        const float gap = c.style == TabsStyle::Segmented ? 2.0F : 4.0F;
        const float natural = n0 + n1 + gap + 2.0F * inset;
        TabsOptions o{items, "s", 0, ControlSize::Auto, c.style, c.fill};
        const Strip s = show(t, o, c.available);
        // With fill the strip takes the region but at least 120; without it, the natural width,
        // limited to the region but not below 80. A region of 40 therefore gives a strip of 120 or
        // 80, wider than the region.
        const float want_strip = c.fill ? std::max(c.available, 120.0F)
                                        : std::min(natural, std::max(c.available, 80.0F));
        EXPECT_FLOAT_EQ(s.response.rect.width(), want_strip) << c.available << c.fill;
        ASSERT_EQ(s.tabs.size(), 2U);
        // Insets and gap come off before the tabs share the rest. Segmented and filled at 500,
        // that is 500 − 4 − 2 = 494, or 247 a tab; underlined, with no inset and a gap of 4, it is
        // 496, or 248 a tab.
        const float content = want_strip - 2.0F * inset - gap;
        if (c.fill) {
            EXPECT_NEAR(s.tabs[0].rect.width(), content / 2.0F, 1e-3);
            EXPECT_NEAR(s.tabs[1].rect.width(), content / 2.0F, 1e-3);
        } else {
            // Both tabs shrink by the same factor, so the longer label gives up more points. At
            // the natural width the factor is 1.
            const float k = content / (n0 + n1);
            EXPECT_NEAR(s.tabs[0].rect.width(), n0 * k, 1e-3) << c.available;
            EXPECT_NEAR(s.tabs[1].rect.width(), n1 * k, 1e-3) << c.available;
        }
        // Labels are clipped to their tab, never elided.
        for (const auto& [clip, text] : t.all_clipped<gui::TextShape>()) {
            if (t.text_of(text) == "Alpha beta gamma") {
                EXPECT_LE(clip.max.x, s.tabs[0].rect.max.x + 1e-3);
            }
        }
    }
}

// The numbers are height, font size and icon size. With the segmented look, Auto follows the
// density flag: 28 high when it is set, and the same as Small when it is not. The underlined cases
// differ in height alone.
TEST(Tabs, MetricsByLookAndSize) {
    EXPECT_EQ(tab_metrics(TabsStyle::Segmented, ControlSize::Auto, true),
              (TabMetrics{28.0F, 13.0F, 15.0F}));
    EXPECT_EQ(tab_metrics(TabsStyle::Segmented, ControlSize::Auto, false),
              (TabMetrics{24.0F, 12.0F, 13.5F}));
    EXPECT_EQ(tab_metrics(TabsStyle::Underline, ControlSize::Auto, false),
              (TabMetrics{30.0F, 13.0F, 15.0F}));
    EXPECT_EQ(tab_metrics(TabsStyle::Underline, ControlSize::Large, false),
              (TabMetrics{38.0F, 13.0F, 15.0F}));
    EXPECT_EQ(tab_metrics(TabsStyle::Segmented, ControlSize::Large, true),
              (TabMetrics{34.0F, 13.5F, 15.0F}));
    EXPECT_EQ(tab_metrics(TabsStyle::Segmented, ControlSize::Small, true),
              (TabMetrics{24.0F, 12.0F, 13.5F}));
    EXPECT_EQ(tab_metrics(TabsStyle::Underline, ControlSize::Medium, false),
              (TabMetrics{34.0F, 13.0F, 15.0F}));
}

// The product's workspace switcher.
const std::vector<TabItem> kWorkspaceTabs = {
    {std::nullopt, "Live Wall", 202, true},
    {std::nullopt, "Overview", 177, true},
    {std::nullopt, "GOP", 129, true},
    {std::nullopt, "Wire", 170, true},
};

TEST(Tabs, ClickSelectsAndFocusesAndClickingTheSelectedOneIsNoChange) {
    ThemedHarness t;
    TabsOptions o{kWorkspaceTabs,    "rtsp-workspace-tabs", 0,
                  ControlSize::Auto, TabsStyle::Segmented,  false};
    Strip s = show(t, o);
    show(t, o);
    // Taken from the first frame; it stays good for both clicks because the strip keeps its place
    // and widths.
    const gui::Vec2 third = s.tabs[2].rect.center();
    t.h.click(third);
    s = show(t, o);
    EXPECT_EQ(s.selected, 2U);
    EXPECT_TRUE(s.response.changed);
    // In the frame of the click the focus may be known to the context but not yet to the node, so
    // either will do. One frame later the node itself must show it.
    EXPECT_TRUE(s.tabs[2].focused || t.h.ctx.focused() == s.tabs[2].id);
    s = show(t, o);
    // changed belongs to the frame in which the selection moved, so it is false again here while
    // the selection stays.
    EXPECT_FALSE(s.response.changed);
    EXPECT_TRUE(s.tabs[2].focused);
    t.h.click(third);
    s = show(t, o);
    EXPECT_EQ(s.selected, 2U);
    EXPECT_FALSE(s.response.changed);
    EXPECT_TRUE(s.tabs[2].focused);
}

TEST(Tabs, KeysMoveSelectionWithFocusOverEnabledTabs) {
    std::vector<TabItem> items = kWorkspaceTabs;
    items[2].enabled = false;
    struct Case {
        std::size_t start;
        gui::Key key;
        gui::Modifiers mods;
        std::size_t want;
        bool changed;
    };
    const std::vector<Case> cases = {
        {0, gui::Key::ArrowRight, {}, 1, true},
        {1, gui::Key::ArrowRight, {}, 3, true},  // skips the disabled tab
        {3, gui::Key::ArrowRight, {}, 0, true},  // wraps
        {0, gui::Key::ArrowLeft, {}, 3, true},
        {3, gui::Key::ArrowLeft, {}, 1, true},
        {3, gui::Key::Home, {}, 0, true},
        {0, gui::Key::End, {}, 3, true},
        {0, gui::Key::ArrowRight, {false, true, false, false}, 0, false},  // Ctrl held
        {1, gui::Key::ArrowDown, {}, 1, false},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        TabsOptions o{items, "k", 0, ControlSize::Auto, TabsStyle::Underline, false};
        Strip s = show(t, o);
        show(t, o);
        // Keys act on the focused tab, so the start tab is clicked first. For start 0 the click
        // changes no selection but still gives focus.
        t.h.click(s.tabs[c.start].rect.center());
        s = show(t, o);
        // ASSERT, because from a wrong start the key's result would mean nothing.
        ASSERT_EQ(s.selected, c.start);
        show(t, o);
        t.h.key(c.key, c.mods);
        s = show(t, o);
        EXPECT_EQ(s.selected, c.want) << c.start << " " << static_cast<int>(c.key);
        EXPECT_EQ(s.response.changed, c.changed) << c.start;
        s = show(t, o);
        // Focus travels with the selection. In the two cases where the key is ignored, want equals
        // start, so the focus must have stayed.
        EXPECT_TRUE(s.tabs[c.want].focused) << c.start;
    }
}

// Being selected is not enough: nothing was clicked, so no tab has focus and the arrow is ignored.
TEST(Tabs, KeysWithoutFocusDoNothing) {
    ThemedHarness t;
    TabsOptions o{kWorkspaceTabs, "k", 1, ControlSize::Auto, TabsStyle::Segmented, false};
    show(t, o);
    t.h.key(gui::Key::ArrowRight);
    const Strip s = show(t, o);
    EXPECT_EQ(s.selected, 1U);
    EXPECT_FALSE(s.response.changed);
}

TEST(Tabs, DisabledTabIsFadedNeverHoveredNorClickedAndSelectionIsClamped) {
    std::vector<TabItem> items = kWorkspaceTabs;
    items[1].enabled = false;
    ThemedHarness t;
    TabsOptions o{items, "d", 9, ControlSize::Auto, TabsStyle::Segmented, false};
    Strip s = show(t, o);
    // Index 9 of four tabs is clamped to the last one, 3, and written back to the options.
    EXPECT_EQ(s.selected, 3U);
    EXPECT_FALSE(s.response.changed);  // the clamp is no change
    EXPECT_FALSE(s.tabs[1].enabled);
    show(t, o);
    t.h.move(s.tabs[1].rect.center());
    s = show(t, o);
    // No hover wash is painted.
    for (const auto& r : t.all<gui::RectShape>()) {
        EXPECT_NE(r.fill, t.tokens.accent_subtle.gamma_multiply(0.45F));
    }
    // The label is drawn at 45 % opacity.
    const gui::Color32 muted = t.tokens.text_muted;
    for (const auto& text : t.all<gui::TextShape>()) {
        if (t.text_of(text) == "Overview") {
            // An unselected label uses the muted text colour, and the fading is applied on top of
            // that.
            EXPECT_EQ(text.color, muted.gamma_multiply(0.45F));
        }
    }
    t.h.click(s.tabs[1].rect.center());
    s = show(t, o);
    EXPECT_EQ(s.selected, 3U);
    EXPECT_FALSE(s.response.changed);
}

// With no tabs there is no last index to clamp to, so selected keeps its 7 and the strip takes no
// space.
TEST(Tabs, EmptyListAllocatesNothing) {
    ThemedHarness t;
    TabsOptions o{{}, "e", 7, ControlSize::Auto, TabsStyle::Segmented, false};
    const Strip s = show(t, o);
    EXPECT_EQ(s.selected, 7U);
    EXPECT_FLOAT_EQ(s.response.rect.width(), 0.0F);
    EXPECT_FLOAT_EQ(s.response.rect.height(), 0.0F);
}

TEST(Tabs, BadgeThatDoesNotFitIsSkippedAndUnderlineBarIsUnclipped) {
    const std::vector<TabItem> items = {
        {std::string_view("99+"), "Findings", ICON_NONE, true},
        {std::nullopt, "Wire", ICON_NONE, true},
    };
    ThemedHarness t;
    TabsOptions o{items, "b", 0, ControlSize::Auto, TabsStyle::Underline, false};
    show(t, o);
    // Reads the shapes of the latest frame at each call, so it serves both the wide and the
    // squeezed strip.
    auto has_text = [&](std::string_view s) {
        for (const auto& text : t.all<gui::TextShape>()) {
            if (t.text_of(text) == s) return true;
        }
        return false;
    };
    EXPECT_TRUE(has_text("99+"));
    // The accent bar under the selected tab.
    bool bar = false;
    // The bar is recognised by its accent fill. The flag is needed because the loop would also
    // pass if no bar had been painted.
    for (const auto& [clip, r] : t.all_clipped<gui::RectShape>()) {
        if (r.fill == t.tokens.accent) {
            bar = true;
            EXPECT_FLOAT_EQ(r.rect.height(), 2.0F);
            EXPECT_GT(clip.width(), 500.0F);  // the region's clip, not the tab's
        }
    }
    EXPECT_TRUE(bar);
    // Squeezed to 90 points the pill no longer fits inside its tab.
    show(t, o, 60.0F);
    // The pill is left out as a whole, not cut off, so its text is missing from the recorded
    // shapes.
    EXPECT_FALSE(has_text("99+"));
}

}  // namespace
}  // namespace ondrel::ecomp
