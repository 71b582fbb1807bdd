#include "wall_geometry.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/model/source.hpp"
#include "tile_texts.hpp"

namespace ondrel::wall {
namespace {

using settings::WallLayout;

TEST(WallGeometry, CellsShareThePaneAndNeverShrinkBelowTheMinimum) {
    struct Case {
        WallLayout layout;
        gui::Vec2 pane;
        CellSize cell;
        std::size_t slots;
        std::string_view label;
    };
    const Case cases[] = {
        {WallLayout::Single, {1000, 600}, {1000, 600}, 1, "1×1"},
        {WallLayout::Grid2x2, {1000, 600}, {495, 295}, 4, "2×2"},
        {WallLayout::Grid3x3, {980, 620}, {320, 200}, 9, "3×3"},
        {WallLayout::Grid4x4, {1070, 830}, {260, 200}, 16, "4×4"},
        // A small pane: the minimum holds and the grid scrolls.
        {WallLayout::Grid4x4, {500, 400}, {220, 196}, 16, "4×4"},
        {WallLayout::Single, {100, 50}, {220, 196}, 1, "1×1"},
        {WallLayout::Grid2x2, {450, 1000}, {220, 495}, 4, "2×2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(wall_cell_size(c.layout, c.pane), c.cell);
        EXPECT_EQ(layout_slots(c.layout), c.slots);
        EXPECT_EQ(layout_label(c.layout), c.label);
    }
}

TEST(WallGeometry, GridScrollsEitherWayOnlyWhereItsCellsOverflow) {
    struct Case {
        const char* name;
        WallLayout layout;
        gui::Vec2 pane;
        float min_width;  // what the widest tile's buttons need
        WallGrid grid;
    };
    constexpr float kGutter = 6.0F;
    const Case cases[] = {
        // The cells fill the pane; no bar.
        {"fits", WallLayout::Grid2x2, {1000, 600}, 0, {{495, 295}, {1000, 600}}},
        // The right bar narrows the cells.
        {"too short", WallLayout::Grid4x4, {1060, 690}, 0, {{256, 196}, {1054, 814}}},
        // The bottom bar lowers them.
        {"too narrow", WallLayout::Grid4x4, {600, 900}, 0, {{220, 216}, {910, 894}}},
        // The tiles' buttons need more than a share, or less.
        {"wide buttons", WallLayout::Grid4x4, {1060, 690}, 310, {{310, 196}, {1270, 814}}},
        {"narrow buttons", WallLayout::Grid2x2, {1000, 600}, 310, {{495, 295}, {1000, 600}}},
        // The bottom bar makes the grid too short as well.
        {"one bar brings the other", WallLayout::Single, {200, 198}, 0, {{220, 196}, {220, 196}}},
        {"both ways at the floor", WallLayout::Grid4x4, {500, 400}, 0, {{220, 196}, {910, 814}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wall_grid(c.layout, c.pane, c.min_width, kGutter), c.grid);
    }
}

TEST(WallGeometry, PictureIsLetterboxedTo16By9InsideTheInset) {
    struct Case {
        const char* name;
        gui::Rect video;
        gui::Rect picture;
    };
    const Case cases[] = {
        // Wide: full height of the inset, centred across.
        {"wide", {{0, 0}, {402, 92}}, {{121, 1}, {281, 91}}},
        // Tall: full width of the inset, centred down.
        {"tall", {{10, 20}, {172, 320}}, {{11, 125}, {171, 215}}},
        {"exact", {{0, 0}, {162, 92}}, {{1, 1}, {161, 91}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gui::Rect r = letterbox_rect(c.video);
        EXPECT_FLOAT_EQ(r.min.x, c.picture.min.x);
        EXPECT_FLOAT_EQ(r.min.y, c.picture.min.y);
        EXPECT_FLOAT_EQ(r.max.x, c.picture.max.x);
        EXPECT_FLOAT_EQ(r.max.y, c.picture.max.y);
    }
}

TEST(WallGeometry, EmptyWallButtonsShareTheRowByDensityAndCount) {
    struct Case {
        const char* name;
        float text_width;
        bool comfortable;
        float auto_width;
        float content_width;
        std::size_t count;
        float common;
    };
    const Case cases[] = {
        // Two buttons: at least 176, short labels do not matter.
        {"two, comfortable", 60, true, 106, 540, 2, 176},
        {"two, compact", 60, false, 98.5F, 540, 2, 176},
        // Three: the minimum drops to 152.
        {"three, comfortable", 60, true, 106, 540, 3, 152},
        // A label wider than the minimum widens all, up to their share of the row.
        {"wide label", 130.2F, true, 176.2F, 540, 2, 177},
        {"widest capped by share", 200, true, 246, 540, 3, 174},
        // A narrow panel: the share wins, but never below 110.
        {"narrow", 60, true, 106, 200, 2, 110},
        {"narrow three", 60, false, 98.5F, 328, 3, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float widest = auto_button_width(c.text_width, c.comfortable);
        EXPECT_FLOAT_EQ(widest, c.auto_width);
        EXPECT_FLOAT_EQ(empty_wall_button_width(c.content_width, c.count, widest), c.common);
    }
    EXPECT_FLOAT_EQ(auto_button_width(0, true), 46);
    EXPECT_FLOAT_EQ(auto_button_width(0, false), 38.5F);
    EXPECT_FLOAT_EQ(empty_wall_content_width(1200), 540);
    EXPECT_FLOAT_EQ(empty_wall_content_width(360), 328);
}

TEST(WallGeometry, DetailIsCutToTheVideoAreasWidthInCharacters) {
    const std::string thirty(30, 'x');
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::string shown;
    };
    const Case cases[] = {
        // ⌊(200 − 32) / 6.6⌋ = 25 characters at most.
        {"fits exactly", std::string(25, 'a'), 200, std::string(25, 'a')},
        {"one too many", std::string(26, 'a'), 200, std::string(24, 'a') + "…"},
        // Narrow: never fewer than 16.
        {"narrow", thirty, 60, std::string(15, 'x') + "…"},
        // Characters, not bytes: "é" is two bytes and one character.
        {"multi-byte", "é" + std::string(30, 'b'), 140, "é" + std::string(14, 'b') + "…"},
        {"short", "rtsp://cam/", 400, "rtsp://cam/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shorten_detail(c.text, c.width), c.shown);
    }
}

TEST(WallGeometry, ViewfinderMarksSitSixteenPointsIn) {
    const auto marks = viewfinder_marks({{100, 50}, {300, 250}});
    // Top-left bracket, bottom-right bracket, the four ticks.
    EXPECT_EQ(marks[0], (MarkSegment{{116, 66}, {132, 66}, 1.5F}));
    EXPECT_EQ(marks[1], (MarkSegment{{116, 66}, {116, 82}, 1.5F}));
    EXPECT_EQ(marks[6], (MarkSegment{{284, 234}, {268, 234}, 1.5F}));
    EXPECT_EQ(marks[7], (MarkSegment{{284, 234}, {284, 218}, 1.5F}));
    EXPECT_EQ(marks[8], (MarkSegment{{200, 66}, {200, 75}, 1.0F}));
    EXPECT_EQ(marks[9], (MarkSegment{{200, 225}, {200, 234}, 1.0F}));
    EXPECT_EQ(marks[10], (MarkSegment{{116, 150}, {125, 150}, 1.0F}));
    EXPECT_EQ(marks[11], (MarkSegment{{275, 150}, {284, 150}, 1.0F}));
}

TEST(TileTexts, StatusGivesBadgeToneAndPlaceholder) {
    struct Case {
        live::WatchStatus status;
        StatusLook look;
    };
    const Case cases[] = {
        {live::WatchStatus::Standby, {"wall.badge_standby", ecomp::Tone::Neutral, "wall.standby"}},
        {live::WatchStatus::Connecting,
         {"wall.badge_connecting", ecomp::Tone::Accent, "wall.connecting"}},
        {live::WatchStatus::Live, {"wall.badge_live", ecomp::Tone::Success, "wall.awaiting_frame"}},
        {live::WatchStatus::Reconnecting,
         {"wall.badge_reconnecting", ecomp::Tone::Warning, "wall.reconnecting"}},
        {live::WatchStatus::Error, {"wall.badge_error", ecomp::Tone::Danger, "wall.stream_error"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(status_look(c.status), c.look) << static_cast<int>(c.status);
        // The tone carries the status' number.
        EXPECT_EQ(static_cast<int>(c.look.tone), static_cast<int>(c.status));
    }
}

TEST(TileTexts, CornerLabelDetailAndRecordingBadge) {
    live::CameraWatchStatus live_status;
    live_status.status = live::WatchStatus::Live;
    live_status.width = 640;
    live_status.height = 360;
    live_status.fps = 10.0F;
    live::CameraWatchStatus slow = live_status;
    slow.fps = 7.25F;  // ties to even: 7.2
    live::CameraWatchStatus connecting = live_status;
    connecting.status = live::WatchStatus::Connecting;
    connecting.status_text = "Connecting to rtsp://cam/live";

    EXPECT_EQ(tile_corner_label(&live_status, model::Transport::Tcp), "640×360 · 10.0 fps");
    EXPECT_EQ(tile_corner_label(&slow, model::Transport::Tcp), "640×360 · 7.2 fps");
    EXPECT_EQ(tile_corner_label(&connecting, model::Transport::Udp), "UDP");
    EXPECT_EQ(tile_corner_label(nullptr, model::Transport::AutoDual), "Auto TCP+UDP");
    EXPECT_EQ(tile_corner_label(nullptr, model::Transport::Tcp), "TCP");

    EXPECT_EQ(tile_detail(&connecting, "rtsp://cam/"), "Connecting to rtsp://cam/live");
    EXPECT_EQ(tile_detail(&live_status, "rtsp://cam/"), "rtsp://cam/");
    EXPECT_EQ(tile_detail(nullptr, "rtsp://cam/"), "rtsp://cam/");

    EXPECT_EQ(recording_badge_text(0), "REC 0s");
    EXPECT_EQ(recording_badge_text(12), "REC 12s");
}

}  // namespace
}  // namespace ondrel::wall
