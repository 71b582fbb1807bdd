/*
 * Pins down the GOP chart's zoom row as plain values, without drawing anything. Each case feeds
 * zoom_row a frame count, the stored window and start, and one click, then compares the returned
 * row with the chips, button states, range text and the window and start to store next. The cases
 * fix the order within one frame: chip selection and button states come from the values before the
 * click, while a chip or Prev click already shows in the range text and a Next click does not. The
 * last test covers the limits on window length and chart height.
 */
#include "zoom_window.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::gop {
namespace {

using zoom_click::Chip;
using zoom_click::Next;
using zoom_click::Prev;

// Chip values, with the selected one marked "*" and the All chip "all".
std::string chip_list(const ZoomRow& row) {
    std::string out;
    // Joins chips in row order, so 300 frames with window 48 give "24 48* 96 128 all300". One
    // string compares order, values and selection at once.
    for (const ZoomChip& c : row.chips) {
        if (!out.empty()) out += " ";
        out += c.all ? "all" + std::to_string(c.value) : std::to_string(c.value);
        if (c.selected) out += "*";
    }
    return out;
}

TEST(ZoomRow, ChipsNavigationRangeAndClicks) {
    // A case with an empty click leaves window and start as they were. Fixed chips are offered
    // only below the frame count: 100 frames offer 24, 48 and 96, and 24 frames offer just All.
    const struct {
        const char* name;
        std::uint64_t n, window, start;
        ZoomClick click;
        const char* chips;
        bool navigation, prev, next;
        const char* range;  // empty without navigation
        // What the row hands back after the click. Next and Prev move by half the effective
        // window: 48 steps 0 to 24, and a stored window of 4 counts as 16, so it steps 0 to 8
        // while 4 stays stored.
        std::uint64_t new_window, new_start;
    } cases[] = {
        {"24 frames: only All", 24, 64, 0, {}, "all24", false, false, false, "", 64, 0},
        {"25 frames, window 64: nothing selected, no navigation",
         25,
         64,
         0,
         {},
         "24 all25",
         false,
         false,
         false,
         "",
         64,
         0},
        {"300, window 48",
         300,
         48,
         0,
         {},
         "24 48* 96 128 all300",
         true,
         false,
         true,
         "#0\u2013#47 / 300",
         48,
         0},
        {"300, window 48, Next", 300, 48, 0, Next{}, "24 48* 96 128 all300", true, false, true,
         "#0\u2013#47 / 300", 48, 24},
        {"300, window 48, Next again", 300, 48, 24, Next{}, "24 48* 96 128 all300", true, true,
         true, "#24\u2013#71 / 300", 48, 48},
        {"300, window 48, start 252: Next disabled", 300, 48, 252, Next{}, "24 48* 96 128 all300",
         true, true, false, "#252\u2013#299 / 300", 48, 252},
        {"300, window 48, Prev from 10 goes to 0", 300, 48, 10, Prev{}, "24 48* 96 128 all300",
         true, true, true, "#0\u2013#47 / 300", 48, 0},
        {"300, window 48, start 0: Prev disabled", 300, 48, 0, Prev{}, "24 48* 96 128 all300", true,
         false, true, "#0\u2013#47 / 300", 48, 0},
        {"300, window 64 at 290: nothing selected",
         300,
         64,
         290,
         {},
         "24 48 96 128 all300",
         true,
         true,
         false,
         "#290\u2013#299 / 300",
         64,
         290},
        {"24f at 290 pulls the start back to 276", 300, 64, 290, Chip{24}, "24 48 96 128 all300",
         true, true, false, "#276\u2013#299 / 300", 24, 276},
        {"All stores the count, navigation goes", 300, 48, 100, Chip{300}, "24 48* 96 128 all300",
         false, false, false, "", 300, 0},
        {"All selected after it was chosen",
         300,
         300,
         0,
         {},
         "24 48 96 128 all300*",
         false,
         false,
         false,
         "",
         300,
         0},
        {"a start from a longer session is shown as stored",
         100,
         24,
         400,
         {},
         "24* 48 96 all100",
         true,
         true,
         false,
         "#400\u2013#99 / 100",
         24,
         400},
        {"window below 16 is taken as 16", 40, 4, 0, Next{}, "24 all40", true, false, true,
         "#0\u2013#15 / 40", 4, 8},
    };
    for (const auto& c : cases) {
        // All cases share one loop, so the trace is what names the failing case.
        SCOPED_TRACE(c.name);
        const ZoomRow row = zoom_row(c.n, c.window, c.start, c.click);
        EXPECT_EQ(chip_list(row), c.chips);
        EXPECT_EQ(row.navigation, c.navigation);
        EXPECT_EQ(row.prev_enabled, c.prev);
        EXPECT_EQ(row.next_enabled, c.next);
        // The range text is asked for only when the row has navigation.
        EXPECT_EQ(row.navigation ? zoom_range_text(row, c.n) : "", c.range);
        EXPECT_EQ(row.window, c.new_window);
        EXPECT_EQ(row.window_start, c.new_start);
    }
}

TEST(ZoomRow, PrevInTheSameFrameMovesTheRangeTextButNotTheEnabledStates) {
    // The start began at 24: after Prev the text reads from 0, while Prev
    // stays enabled for this frame as it was when the row began.
    const ZoomRow row = zoom_row(300, 48, 24, Prev{});
    // Half of 48 is 24, so one Prev from 24 lands exactly on 0.
    EXPECT_EQ(row.window_start, 0u);
    EXPECT_EQ(zoom_range_text(row, 300), "#0\u2013#47 / 300");
    EXPECT_TRUE(row.prev_enabled);
}

TEST(ZoomRow, EffectiveWindowAndChartHeight) {
    // The window is cut to the frame count but never goes below 16: 25 frames with 64 give 25,
    // while 10 frames with 64 give 16.
    const struct {
        std::uint64_t n, window, want;
    } windows[] = {{0, 64, 16},  {10, 64, 16},    {25, 64, 25},   {300, 64, 64},
                   {300, 4, 16}, {300, 300, 300}, {100, 300, 100}};
    for (const auto& w : windows) {
        EXPECT_EQ(effective_window(w.n, w.window), w.want) << w.n << " / " << w.window;
    }
    // Height is 0.21 of the available size, rounded to a whole number and kept within 112 to 170.
    const struct {
        float available, want;
    } heights[] = {
        {0.0F, 112.0F},     // at least 480 counts: 100.8, raised to 112
        {600.0F, 126.0F},   // 126
        {602.0F, 126.0F},   // 126.42
        {604.0F, 127.0F},   // 126.84
        {1000.0F, 170.0F},  // 210, cut to 170
        {-5.0F, 112.0F},
    };
    for (const auto& h : heights) {
        // Exact float comparison works here because the expected heights are whole numbers.
        EXPECT_EQ(gop_chart_height(h.available), h.want) << h.available;
    }
}

}  // namespace
}  // namespace ondrel::gop
