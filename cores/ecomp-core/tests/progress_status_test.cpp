/*
 * Paints icon buttons, progress bars and status bars in a themed harness and compares the logged
 * shapes with exact geometry, colours and paint order. Theme tokens are set before a frame runs,
 * and the log is read after it. run_bar and run_status place a component in a rectangle of known
 * size, so expected positions can be worked out by hand. Passing the same harness again continues
 * its animations, while a new harness starts without earlier state. The last test sets the harness
 * clock by hand to check when a status notice expires.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/progress.hpp"
#include "ondrel/ecomp/status_bar.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using testing::rgba;
using testing::ThemedHarness;

using testing::hex;

// Covers each size with a danger dot, checking the button rectangle, background, icon and dot
// against one another.
TEST(IconButton, SizeTableRadiusAndDot) {
    struct Case {
        IconButtonSize size;
        bool comfortable;
        gui::Vec2 wh;
        float icon;
        std::uint8_t radius;
    };
    // Only Auto follows the comfortable flag, 28 or 24 points. Small and Medium are given the flag
    // that would lead Auto to the other size, which shows that they ignore it. Compact Auto is as
    // large as Small but has a 14.5 point icon instead of 14.
    const std::vector<Case> cases = {
        {IconButtonSize::Auto, true, {28, 28}, 16.0F, 6},
        {IconButtonSize::Auto, false, {24, 24}, 14.5F, 6},
        {IconButtonSize::Small, true, {24, 24}, 14.0F, 6},
        {IconButtonSize::Medium, false, {28, 28}, 16.0F, 6},
        {IconButtonSize::Toolbar, true, {30, 26}, 15.5F, 6},
        {IconButtonSize::Large, true, {34, 34}, 16.5F, 7},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        t.tokens.comfortable = c.comfortable;
        IconButtonOptions o;
        o.icon = 101;
        o.size = c.size;
        o.dot = Tone::Danger;
        o.variant = ButtonVariant::Secondary;
        gui::Rect rect;
        t.frame([&](gui::Ui& ui) { rect = show_icon_button(ui, o).rect; });
        // A scoped enum can't be streamed into a failure message, so its number is used. Both Auto
        // rows print the same one.
        const int which = static_cast<int>(c.size);
        EXPECT_EQ(rect.size(), c.wh) << which;
        EXPECT_TRUE(t.all<gui::ShadowShape>().empty()) << which;
        const auto rects = t.all<gui::RectShape>();
        // ASSERT leaves the test here; EXPECT would go on to index an empty vector.
        ASSERT_FALSE(rects.empty());
        EXPECT_EQ(rects[0].corner_radius, gui::CornerRadius::same(c.radius)) << which;
        const gui::Rect icon = gui::Rect::from_center_size(rect.center(), {c.icon, c.icon});
        EXPECT_TRUE(
            testing::contains_run(t.shapes(), testing::icon_shapes(101, icon, hex(0xF4F5FA))))
            << which;
        const auto circles = t.all<gui::CircleShape>();
        ASSERT_EQ(circles.size(), 2U) << which;
        // The dot sits half a point outside the icon's top right corner, but at least 4 points
        // from the button's edges, so its 4 point halo stays inside. In these sizes the icon term
        // decides; compact Auto comes closest, with x at 19.75 against a limit of 20.
        const gui::Vec2 centre{std::min(rect.max.x - 4.0F, icon.max.x + 0.5F),
                               std::max(rect.min.y + 4.0F, icon.min.y + 0.5F)};
        EXPECT_EQ(circles[0].center, centre) << which;
        EXPECT_FLOAT_EQ(circles[0].radius, 4.0F);
        // The halo is painted first and in the surface colour, which cuts a 1.25 point gap between
        // the dot and the icon below it.
        EXPECT_EQ(circles[0].fill, hex(0x15171E)) << "halo in surface";
        EXPECT_EQ(circles[1].center, centre);
        EXPECT_FLOAT_EQ(circles[1].radius, 2.75F);
        EXPECT_EQ(circles[1].fill, hex(0xFB7185));
        if (c.size == IconButtonSize::Medium) {
            // Medium by hand: a 16 point icon centred in 28 runs from 6 to 22, so the dot is at
            // 22.5 across and 6.5 down.
            EXPECT_EQ(centre - rect.min, (gui::Vec2{22.5F, 6.5F}));
        }
    }
}

TEST(IconButton, GhostIconIsMutedAtRestAndAPrimaryDotKeepsItsTone) {
    ThemedHarness t;
    IconButtonOptions ghost;
    ghost.icon = 101;
    ghost.size = IconButtonSize::Medium;
    // Copied before the variant and dot are set, so both buttons share icon and size, and only the
    // primary one has a dot.
    IconButtonOptions primary = ghost;
    primary.variant = ButtonVariant::Primary;
    primary.dot = Tone::Accent;
    gui::Rect a;
    gui::Rect b;
    t.frame([&](gui::Ui& ui) {
        a = show_icon_button(ui, ghost).rect;
        b = show_icon_button(ui, primary).rect;
    });
    const auto shapes = t.shapes();
    EXPECT_TRUE(testing::contains_run(
        shapes, testing::icon_shapes(101, gui::Rect::from_center_size(a.center(), {16, 16}),
                                     hex(0x9CA2B2))));
    EXPECT_TRUE(testing::contains_run(
        shapes, testing::icon_shapes(101, gui::Rect::from_center_size(b.center(), {16, 16}),
                                     hex(0xFFFFFF))));
    const auto circles = t.all<gui::CircleShape>();
    // One halo and one dot, both from the primary button; the ghost button adds no circle.
    ASSERT_EQ(circles.size(), 2U);
    EXPECT_EQ(circles[1].fill, hex(0x4F5DF0)) << "the tone's accent, not the label colour";
}

TEST(Progress, PercentTextPerLanguageAndOddFractions) {
    struct Case {
        float fraction;
        LanguageId language;
        std::string want;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // 42.6 rounds to 43. German, French, Spanish and Russian put a no-break space before the sign,
    // the others nothing. NaN and negative fractions read as 0, but nothing stops at 100: huge
    // values saturate at 4294967295, the largest 32-bit unsigned number.
    const std::vector<Case> cases = {
        {0.426F, LanguageId::English, "43%"},
        {0.426F, LanguageId::German, "43\u00A0%"},
        {0.426F, LanguageId::French, "43\u00A0%"},
        {0.426F, LanguageId::Spanish, "43\u00A0%"},
        {0.426F, LanguageId::Russian, "43\u00A0%"},
        {0.426F, LanguageId::Portuguese, "43%"},
        {0.426F, LanguageId::Japanese, "43%"},
        {0.426F, LanguageId::None, "43%"},
        {nan, LanguageId::English, "0%"},
        {-1.0F, LanguageId::German, "0\u00A0%"},
        {1e12F, LanguageId::English, "4294967295%"},
        {inf, LanguageId::English, "4294967295%"},
        {1.0F, LanguageId::English, "100%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progress_percent_text(c.fraction, c.language), c.want) << c.want;
    }
}

TEST(Progress, HeightSetterClampsAndKeepsOnNonFinite) {
    // with_height returns a changed copy, so o keeps its 7 through the checks below.
    const ProgressOptions o = ProgressOptions{}.with_height(7.0F);
    EXPECT_FLOAT_EQ(o.height, 7.0F);
    EXPECT_FLOAT_EQ(o.with_height(1.0F).height, 3.0F);
    EXPECT_FLOAT_EQ(o.with_height(99.0F).height, 14.0F);
    // Infinity is not clamped to 14 like other large values; the height held before stays.
    EXPECT_FLOAT_EQ(o.with_height(std::numeric_limits<float>::infinity()).height, 7.0F);
    // Fresh options given NaN still hold NaN, so the painting code has to cope with a height that
    // was never set.
    EXPECT_TRUE(std::isnan(ProgressOptions{}.with_height(NAN).height));
}

// The shapes of the last frame in paint order: track, halo, fill or busy segment, then sheen and
// edge where they apply. The track is a copy of rects[0] and keeps its default when no rectangle
// was painted.
struct Bar {
    gui::Rect track;
    std::vector<gui::RectShape> rects;
    std::vector<gui::TextShape> texts;
};

// The fixed salt keeps the bar's identity the same from frame to frame, so a later run on the same
// harness finds the animation the earlier one began.
ProgressOptions bar_options(float fraction, float height) {
    ProgressOptions o = ProgressOptions{}.with_height(height);
    o.fraction = fraction;
    o.id_salt = 7;
    return o;
}

// Runs the given number of frames and keeps the shapes of the last one only. The bar starts at x =
// 10 and is 300 points wide, so a fraction f should end at 10 + 300 × f once the fill is at rest.
Bar run_bar(ThemedHarness& t, const ProgressOptions& o, int frames = 1, bool enabled = true) {
    Bar b;
    for (int i = 0; i < frames; ++i) {
        t.frame([&](gui::Ui& ui) {
            // Made anew for each frame, because the call below moves it away.
            gui::UiBuilder builder;
            builder.max_rect = gui::Rect::from_min_size({10, 10}, {300, 100});
            builder.disabled = !enabled;
            (void)ui.child(std::move(builder), [&](gui::Ui& c) { (void)show_progress(c, o); });
        });
    }
    b.rects = t.all<gui::RectShape>();
    b.texts = t.all<gui::TextShape>();
    if (!b.rects.empty()) b.track = b.rects[0].rect;
    return b;
}

TEST(Progress, TrackFillHaloAndMinimumWidth) {
    ThemedHarness t;
    t.tokens.reduced_motion = true;  // no sheen, the fill jumps
    {                                // 0.001 of 300 is 0.3 points: the track alone.
        const Bar b = run_bar(t, bar_options(0.001F, 7.0F));
        ASSERT_EQ(b.rects.size(), 1U);
        EXPECT_EQ(b.track, gui::Rect::from_min_size({10, 10}, {300, 7}));
        EXPECT_EQ(b.rects[0].corner_radius, gui::CornerRadius::same(4)) << "round(3.5)";
        // mix(surface #15171E, border #2D313F, 0.42)
        EXPECT_EQ(b.rects[0].fill, hex(0x1F222C));
        EXPECT_TRUE(b.texts.empty()) << "no header row";
    }
    {  // 0.01: a fill as wide as the track is high, over its halo.
        const Bar b = run_bar(t, bar_options(0.01F, 7.0F));
        ASSERT_EQ(b.rects.size(), 3U);
        // 0.01 of 300 is 3 points, raised to the track height of 7 so that the rounded ends still
        // have room.
        const gui::Rect fill = gui::Rect::from_min_size({10, 10}, {7, 7});
        EXPECT_EQ(b.rects[1].rect, fill.expand(1.5F));
        EXPECT_EQ(b.rects[1].corner_radius, gui::CornerRadius::same(6)) << "round(4 + 1.5)";
        // accent #4F5DF0 × 0.18 in linear light, alpha 255 × 0.18.
        EXPECT_EQ(b.rects[1].fill, rgba(32, 38, 110, 46));
        EXPECT_EQ(b.rects[2].rect, fill);
        EXPECT_EQ(b.rects[2].fill, hex(0x4F5DF0));
    }
    {  // Under 5 high: no halo.
        const Bar b = run_bar(t, bar_options(0.5F, 4.0F));
        ASSERT_EQ(b.rects.size(), 2U);
        // Half of 300, and rects[1] is the fill itself here because no halo comes before it.
        EXPECT_FLOAT_EQ(b.rects[1].rect.width(), 150.0F);
    }
    {  // Built without a height: nothing undefined, a zero-high track.
        // Converting NaN to an integer corner radius is undefined in C++, so the unset height has
        // to become 0 before the radius is worked out.
        ProgressOptions o;
        o.fraction = 0.5F;
        const Bar b = run_bar(t, o);
        ASSERT_FALSE(b.rects.empty());
        EXPECT_EQ(b.rects[0].corner_radius, gui::CornerRadius::same(0));
        EXPECT_FLOAT_EQ(b.track.height(), 0.0F);
    }
}

TEST(Progress, BusySegmentByPhaseAndStillWhenDisabled) {
    // Frames are 1/60 s apart; the busy cycle is 1.2 s, starting at the
    // first busy frame.
    struct Case {
        int frames;  // phase = (frames − 1) / 72
        bool enabled;
        bool reduced;
        float start;
        float end;  // fractions of the track; equal = nothing painted
    };
    // The segment is 0.3 of the track wide and starts at 1.3 × phase − 0.3, cut to the track.
    // Frame 19 has phase 18 / 72 = 0.25, hence 0.025 to 0.325. When disabled or with reduced
    // motion it stands still at phase 0.5, even in the first frame.
    const std::vector<Case> cases = {
        {1, true, false, 0.0F, 0.0F},     // phase 0: 1.3·0 − 0.3 < 0, width 0
        {37, true, false, 0.35F, 0.65F},  // phase 0.5
        {19, true, false, 0.025F, 0.325F}, {1, false, false, 0.35F, 0.65F},
        {1, true, true, 0.35F, 0.65F},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        t.tokens.reduced_motion = c.reduced;
        // Neither the 0.2 nor show_value may have an effect while busy is set.
        ProgressOptions o = bar_options(0.2F, 7.0F);
        o.busy = true;
        o.show_value = true;
        const Bar b = run_bar(t, o, c.frames, c.enabled);
        EXPECT_TRUE(b.texts.empty()) << "busy shows no percentage";
        // At phase 0 the segment has no width, so the track is the only rectangle and there is no
        // rects[2] to read.
        if (c.end == c.start) {
            EXPECT_EQ(b.rects.size(), 1U);
            continue;
        }
        ASSERT_EQ(b.rects.size(), 3U) << c.frames;
        // Painted through the disabled fade or not, the geometry is the same.
        EXPECT_NEAR(b.rects[2].rect.min.x, 10.0F + c.start * 300.0F, 0.01F) << c.frames;
        EXPECT_NEAR(b.rects[2].rect.max.x, 10.0F + c.end * 300.0F, 0.01F) << c.frames;
    }
}

TEST(Progress, FillMovesLinearlyWhileTheTextJumpsAndTheSheenRules) {
    ThemedHarness t;
    ProgressOptions o = bar_options(0.2F, 7.0F);
    o.show_value = true;
    o.caption = "Probing";
    (void)run_bar(t, o, 2);
    // The harness is kept, so the new fraction starts a move from the settled 0.2 instead of
    // appearing at once.
    o.fraction = 0.8F;
    Bar b = run_bar(t, o);
    ASSERT_EQ(b.texts.size(), 2U);
    // The percentage shows the target in the very frame where the fill is still at 60 points. It
    // is also painted before the caption.
    EXPECT_EQ(t.text_of(b.texts[0]), "80%");
    EXPECT_EQ(t.text_of(b.texts[1]), "Probing");
    // The header row is 16 high, then 5 of gap.
    const auto& track = b.rects[0];
    EXPECT_FLOAT_EQ(track.rect.min.y, 10.0F + 16.0F + 5.0F);
    EXPECT_NEAR(b.rects[2].rect.width(), 0.2F * 300.0F, 0.01F) << "the leg starts at 0.2";
    b = run_bar(t, o, 4);  // 4/60 of 0.14 s later, linear
    // 0.0667 s of 0.14 s is 0.476 of the way: 0.2 + 0.6 × 0.476 = 0.486, about 146 points. An
    // eased curve would miss this by more than the half point allowed.
    EXPECT_NEAR(b.rects[2].rect.width(), (0.2F + 0.6F * (4.0F / 60.0F) / 0.14F) * 300.0F, 0.5F);
    b = run_bar(t, o, 6);
    // Ten frames, 0.167 s, have now passed since the change, more than the 0.14 s of the move, so
    // the fill rests at 240 points.
    EXPECT_NEAR(b.rects[2].rect.width(), 0.8F * 300.0F, 0.01F);
    // Below 99.5 % with a fill wider than 14 and motion on: sheen and edge,
    // clipped to the fill, in white at 0x40 and 0x5A.
    const auto clipped = t.all_clipped<gui::RectShape>();
    // Track, halo, fill, sheen and edge, in that order; the indices below depend on it.
    ASSERT_EQ(clipped.size(), 5U);
    EXPECT_EQ(clipped[3].first, clipped[2].second.rect);
    EXPECT_EQ(clipped[3].second.fill, rgba(64, 64, 64, 64));
    EXPECT_EQ(clipped[4].second.fill, rgba(90, 90, 90, 90));
    // The bright edge covers the last 4 points of the fill.
    EXPECT_FLOAT_EQ(clipped[4].second.rect.min.x, clipped[2].second.rect.max.x - 4.0F);

    // Both limits with motion on: 0.009 gives 2.7 points, raised to 7 and so too narrow for a
    // sheen, and 0.995 is the first fraction that counts as too full for one.
    for (const float f : {0.009F, 0.995F}) {
        ThemedHarness u;
        const Bar none = run_bar(u, bar_options(f, 7.0F));
        EXPECT_EQ(none.rects.size(), 3U) << f << ": track, halo and fill only";
    }
    ThemedHarness narrow;  // 0.04 of 300 = 12 points: no sheen
    EXPECT_EQ(run_bar(narrow, bar_options(0.04F, 7.0F)).rects.size(), 3U);
}

// Status bar.

struct Status {
    gui::Rect bar;
    std::vector<gui::RectShape> rects;
    std::vector<gui::TextShape> texts;
    std::vector<gui::CircleShape> circles;
    std::vector<gui::LineShape> lines;
    std::vector<std::string> all;
    std::optional<std::string> tooltip;
};

// Offers the panel an area 200 points high starting at the origin. The panel takes the bottom 29,
// so its top is at 171 and its middle at 185.5.
Status run_status(ThemedHarness& t, const StatusBarOptions& o, float width = 600.0F) {
    Status s;
    gui::Response r;
    t.frame([&](gui::Ui& ui) {
        gui::UiBuilder b;
        b.max_rect = gui::Rect::from_min_size({0, 0}, {width, 200});
        (void)ui.child(std::move(b), [&](gui::Ui& c) { r = show_status_bar_panel(c, o); });
    });
    s.bar = r.rect;
    s.rects = t.all<gui::RectShape>();
    s.texts = t.all<gui::TextShape>();
    s.circles = t.all<gui::CircleShape>();
    s.lines = t.all<gui::LineShape>();
    s.all = t.shapes();
    // The content rectangle is the panel's first interactive child.
    for (const auto& node : t.h.ctx.accessibility().nodes()) {
        // Matched by the accessible label, which holds the whole text even when the painted one is
        // cut short, so the tooltip is found in both cases.
        if (node.role == gui::Role::Label && t.h.ctx.accessibility().text(node.label) == o.text) {
            if (auto tip = t.h.ctx.tooltip(node.id)) s.tooltip = std::string(*tip);
        }
    }
    return s;
}

TEST(StatusBar, PanelRightAreaAndNeutralDot) {
    ThemedHarness t;
    const std::vector<std::string_view> segments = {"RTP 12", "RTCP 3"};
    StatusBarOptions o;
    o.text = "Ready";
    o.segments = segments;
    o.id = gui::Id::from_text("status");
    const std::string joined = "RTP 12 \u00B7 RTCP 3";
    // Measured with the same size and family as the right text, so the expected x follows the font
    // and isn't a fixed number.
    const float rw = t.width_of(joined, {11.0F, gui::FontFamily::Monospace, {}});
    const Status s = run_status(t, o);
    EXPECT_EQ(s.bar, gui::Rect::from_min_size({0, 171}, {600, 29}));
    ASSERT_FALSE(s.rects.empty());
    EXPECT_EQ(s.rects[0].fill, hex(0x15171E));
    EXPECT_EQ(s.rects[0].corner_radius, gui::CornerRadius{});
    // The top border comes last, in the border colour, on the bar's first
    // pixel row.
    ASSERT_EQ(s.lines.size(), 1U);
    // A 1 point line centred on 171.5 covers exactly 171 to 172; centred on 171 it would straddle
    // two pixel rows.
    EXPECT_EQ(s.all.back(), t.h.ctx.shape_log().describe(
                                gui::LineShape{{0, 171.5F}, {600, 171.5F}, {1.0F, hex(0x2D313F)}}));
    // Right text in the last H points, H = its width (less than half the bar).
    ASSERT_EQ(s.texts.size(), 2U);
    // The right text is painted before the left one, so it comes first in the list.
    EXPECT_EQ(t.text_of(s.texts[0]), joined);
    EXPECT_NEAR(s.texts[0].pos.x, 600.0F - 12.0F - rw, 1e-3);
    // Neutral: the muted dot at left + 3.5, the text from left + 14.
    ASSERT_EQ(s.circles.size(), 1U);
    EXPECT_EQ(s.circles[0].center, (gui::Vec2{14.0F + 3.5F, 171.0F + 14.5F}));
    EXPECT_EQ(s.circles[0].fill, hex(0x9CA2B2));
    EXPECT_EQ(t.text_of(s.texts[1]), "Ready");
    EXPECT_FLOAT_EQ(s.texts[1].pos.x, 14.0F + 14.0F);
    // mix(text #F4F5FA, text_muted #9CA2B2, 0.35)
    EXPECT_EQ(s.texts[1].color, hex(0xD5D8E1));
    // The text fits and has no detail, so no tooltip is attached.
    EXPECT_FALSE(s.tooltip.has_value());
}

TEST(StatusBar, ToneIconsPillColoursAndCorners) {
    struct Case {
        Tone tone;
        std::uint8_t icon;
        Color32 marker;
        Color32 text;
        Color32 pill;
        Color32 outline;
    };
    // Dark; text = mix(text #F4F5FA, marker, t); pill ×0.14, outline ×0.36.
    const std::vector<Case> cases = {
        {Tone::Accent, 132, hex(0x94A3FF), hex(0xD2D8FC), rgba(21, 23, 36, 36),
         rgba(53, 59, 92, 92)},
        {Tone::Success, 139, hex(0x34D399), hex(0xB7EADB), rgba(7, 30, 21, 36),
         rgba(19, 76, 55, 92)},
        {Tone::Warning, 133, hex(0xFBBF24), hex(0xF7E0A9), rgba(35, 27, 5, 36),
         rgba(90, 69, 13, 92)},
        {Tone::Danger, 134, hex(0xFB7185), hex(0xF7C5D0), rgba(35, 16, 19, 36),
         rgba(90, 41, 48, 92)},
    };
    for (const Case& c : cases) {
        ThemedHarness t;
        StatusBarOptions o;
        o.text = "Notice";
        o.tone = c.tone;
        o.rounded_bottom = true;
        o.id = gui::Id::from_text("status");
        const Status s = run_status(t, o);
        ASSERT_EQ(s.rects.size(), 2U);
        EXPECT_EQ(s.rects[0].corner_radius, (gui::CornerRadius{0, 0, 10, 10}));
        const gui::RectShape& pill = s.rects[1];
        const float tw = t.width_of("Notice", {11.5F, gui::FontFamily::Proportional, {}});
        // The pill starts at the 14 point left margin, is 21 high and centred on the bar. Its
        // width is 26 for the icon side, the text, and 8 of padding on the right.
        EXPECT_EQ(pill.rect, gui::Rect::from_min_size({14.0F, 171.0F + 14.5F - 10.5F},
                                                      {8.0F + tw + 26.0F, 21.0F}));
        EXPECT_EQ(pill.fill, c.pill);
        EXPECT_EQ(pill.stroke.color, c.outline);
        EXPECT_EQ(pill.stroke_kind, gui::StrokeKind::Inside);
        // The icon is checked as an unbroken run of shapes, centred 13 points into the pill, which
        // is half of the 26 left before the text.
        EXPECT_TRUE(testing::contains_run(
            s.all,
            testing::icon_shapes(
                c.icon, gui::Rect::from_center_size({14.0F + 13.0F, 185.5F}, {13, 13}), c.marker)));
        ASSERT_EQ(s.texts.size(), 1U);
        EXPECT_FLOAT_EQ(s.texts[0].pos.x, 14.0F + 26.0F);
        EXPECT_EQ(s.texts[0].color, c.text);
    }
    // Maximized: square corners again.
    ThemedHarness t;
    StatusBarOptions o;
    o.text = "x";
    o.rounded_bottom = true;
    // The viewport flags come with the frame's input.
    gui::Rect bar;
    gui::RawInput raw;
    raw.time = t.h.time;
    raw.screen_size = t.h.screen;
    raw.viewport.maximized = true;
    (void)t.h.ctx.run(std::move(raw), [&](gui::Ui& ui) {
        // The context is run directly here, so the theme has to be applied inside the frame before
        // the bar is shown.
        apply_theme(t.tokens, ui);
        bar = show_status_bar_panel(ui, o).rect;
    });
    // rounded_bottom is still set; the maximized viewport alone takes the corners away.
    EXPECT_EQ(t.all<gui::RectShape>()[0].corner_radius, gui::CornerRadius{});
}

TEST(StatusBar, CutTextTooltipAndThresholds) {
    const std::string long_text(200, 'w');
    {
        ThemedHarness t;
        StatusBarOptions o;
        o.text = long_text;
        o.tone = Tone::Warning;
        o.right_text = std::string_view("a much too long right text for half of the bar...");
        const Status s = run_status(t, o, 300.0F);
        // The right area is half the bar: 300 − 26 margins → 274 / 2 = 137.
        ASSERT_EQ(s.rects.size(), 2U);
        // The left area ends 8 points before the right one: 14 + 274 − 137 − 8 = 143.
        const float left_end = 14.0F + 274.0F - 137.0F - 8.0F;
        EXPECT_FLOAT_EQ(s.rects[1].rect.max.x, left_end) << "the pill stops at the left area";
        // With no detail set, cutting the text is enough to attach a tooltip with all of it.
        EXPECT_EQ(s.tooltip, long_text);
        bool elided = false;
        for (const auto& text : s.texts) {
            // U+2026 is the ellipsis that marks a cut text; at least one painted text must end
            // with it.
            elided = elided || t.text_of(text).ends_with("\u2026");
        }
        EXPECT_TRUE(elided);
    }
    {  // A detail always makes "text\ndetail" the tooltip.
        ThemedHarness t;
        StatusBarOptions o;
        o.text = "Saved";
        o.detail = std::string_view("report.pdf");
        EXPECT_EQ(run_status(t, o).tooltip, "Saved\nreport.pdf");
    }
    {  // Left area of 20 or less: no pill; 4 or less of text: no text.
        ThemedHarness t;
        StatusBarOptions o;
        o.text = "Warn";
        o.tone = Tone::Danger;
        // 46 points less the 26 of margins leave exactly 20, the widest area that still gets no
        // pill. The text would need 26 more for the icon side, so it is dropped too and the bar's
        // background is the only rectangle.
        const Status s = run_status(t, o, 26.0F + 20.0F);
        EXPECT_EQ(s.rects.size(), 1U);
        EXPECT_TRUE(s.texts.empty());
    }
}

TEST(StatusTimeout, FiveSecondsFromTheFirstPollOfAPair) {
    gui::testing::Harness h;
    StatusTimeout timeout;
    using Pair = std::pair<std::string_view, std::string_view>;
    std::vector<bool> fired;
    // Each poll runs inside a frame of its own, since it needs the context and reads the time of
    // that frame.
    const auto poll = [&](std::optional<Pair> notice) {
        bool out = false;
        h.frame([&](gui::Ui& ui) { out = timeout.poll(ui.ctx(), notice); });
        return out;
    };
    h.time = 100.0;
    EXPECT_FALSE(poll(Pair{"Saved", "a"}));
    EXPECT_DOUBLE_EQ(timeout.deadline, 105.0);
    // The repaint is asked for exactly when the time will be up.
    const auto deadline = h.ctx.repaint_scheduler()->deadline();
    ASSERT_TRUE(deadline.has_value());
    const auto wait =
        std::chrono::duration<double>(*deadline - gui::RepaintScheduler::Clock::now());
    // The wait is one 1/60 s frame short of 5 s, about 4.983. The scheduler uses its own clock and
    // not h.time, so the tolerance covers the real time spent between the poll and this line.
    EXPECT_NEAR(wait.count(), 5.0 - 1.0 / 60.0, 0.05);
    h.time = 104.9;
    EXPECT_FALSE(poll(Pair{"Saved", "a"}));
    EXPECT_DOUBLE_EQ(timeout.deadline, 105.0) << "the same pair does not restart";
    h.time = 105.0;
    // The deadline itself counts as expired, and the answer stays true for as long as the same
    // pair is polled.
    EXPECT_TRUE(poll(Pair{"Saved", "a"}));
    EXPECT_TRUE(poll(Pair{"Saved", "a"}));
    h.time = 106.0;
    EXPECT_FALSE(poll(Pair{"Saved", "b"})) << "a new detail restarts";
    EXPECT_DOUBLE_EQ(timeout.deadline, 111.0);
    // No notice clears the stored pair. Otherwise the poll at 112 would find the same pair past
    // its old deadline of 111 and fire at once instead of starting a new 5 seconds.
    EXPECT_FALSE(poll(std::nullopt));
    EXPECT_FALSE(timeout.last.has_value());
    h.time = 112.0;
    EXPECT_FALSE(poll(Pair{"Saved", "b"})) << "after none the pair is new again";
    EXPECT_DOUBLE_EQ(timeout.deadline, 117.0);
}

}  // namespace
}  // namespace ondrel::ecomp
