/*
 * Checks the camera wall by putting inputs straight into a WallFixture (saved cameras, watch
 * statuses, textures, the form's draft), running a few frames and reading back what was drawn and
 * asked for. Labels and rectangles come from accessibility nodes, colours and borders from painted
 * shapes, and user intent from the list of actions. The fixture records actions without carrying
 * them out, so a test that needs a new state sets it by hand and runs more frames. Nodes are
 * looked up again after frames have run, since earlier pointers belong to an earlier frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "camera_tile.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "wall_fixture.hpp"
#include "wall_geometry.hpp"

namespace ondrel::wall::testing {
namespace {

namespace act = application::actions;
using live::WatchStatus;
using settings::WallLayout;

// Numbers start at 1, so the camera at index 0 has the id "cam-1" and the name "Camera 1", with
// the same number in its host. Every camera gets a host of its own, which the password test relies
// on. No watch status is set, so the cameras start in standby.
void add_cameras(WallFixture& f, std::size_t count, WallLayout layout) {
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        f.settings.saved_cameras.push_back(
            camera("cam-" + n, "Camera " + n, "rtsp://10.0.0." + n + "/live"));
    }
    f.settings.wall_layout = layout;
}

TEST(WallView, TilesFillTheGridRowMajorInSettingsOrderThenEmptySlots) {
    WallFixture f;
    add_cameras(f, 3, WallLayout::Grid2x2);
    f.frames(3);
    const gui::Rect a = f.video("Camera 1");
    const gui::Rect b = f.video("Camera 2");
    const gui::Rect c = f.video("Camera 3");
    // With two columns, cameras 1 and 2 share the top row and camera 3 wraps to the first column
    // of the second: equal left edges, and a top below camera 1's bottom.
    EXPECT_LT(a.min.x, b.min.x);
    EXPECT_FLOAT_EQ(a.min.y, b.min.y);
    EXPECT_FLOAT_EQ(a.min.x, c.min.x);
    EXPECT_GT(c.min.y, a.max.y);
    // Slots are numbered by cell, not by how many are free: three cameras in four cells leave slot
    // 4, and there is no slot 3.
    const gui::AccessNode* slot = f.find("CAM SLOT 4 — Add camera in left dock");
    ASSERT_NE(slot, nullptr);
    // The slot's rectangle is compared with a video's, which lies 8 inside its tile. The check
    // below therefore adds 8 to reach the tile's edge before it measures the gap.
    EXPECT_GT(slot->rect.min.x, c.max.x);
    EXPECT_EQ(f.find("CAM SLOT 3 — Add camera in left dock"), nullptr);
    // Equal cells, 10 apart.
    EXPECT_FLOAT_EQ(slot->rect.min.x - (c.max.x + 8.0F), 10.0F);
}

TEST(WallView, CamerasBeyondTheLayoutAreLeftOutAndALargerLayoutShowsThem) {
    WallFixture f;
    add_cameras(f, 5, WallLayout::Grid2x2);
    f.frames(3);
    // The dock lists every saved camera; the grid has no tile for the fifth.
    const auto named = f.all("Camera 5");
    // The name alone would also match the dock's row, so the Image role is what tells a tile's
    // video apart.
    EXPECT_TRUE(std::none_of(named.begin(), named.end(),
                             [](const gui::AccessNode* n) { return n->role == gui::Role::Image; }));
    // The layout is read from the settings again on later frames. Five cameras in nine cells leave
    // slots 6 to 9 empty, so slot 9 must now exist.
    f.settings.wall_layout = WallLayout::Grid3x3;
    f.frames(2);
    EXPECT_GT(f.video("Camera 5").width(), 0.0F);
    EXPECT_NE(f.find("CAM SLOT 9 — Add camera in left dock"), nullptr);
}

TEST(WallView, SmallPaneKeepsMinimumCellsAndScrolls) {
    WallFixture f;
    add_cameras(f, 16, WallLayout::Grid4x4);
    // Small enough to force the minimum cell size: beside a dock of 284 at most 696 is left, or
    // 174 for each of four columns, under the floor of 220. In height, 620 / 4 = 155 is under 196.
    f.h.screen = {980.0F, 620.0F};
    float buttons = 0.0F;
    // The buttons' width depends on the theme's style, so it has to be measured inside a frame and
    // after the theme is applied.
    f.h.frame([&](gui::Ui& ui) {
        ecomp::apply_theme(f.tokens, ui);
        buttons = camera_tile_min_width(ui);
    });
    f.frames(3);
    const gui::Rect first = f.video("Camera 1");
    // Video width is the cell less the tile's margins; the cell is as narrow
    // as the floor or the tile's buttons allow.
    EXPECT_GT(buttons, 220.0F) << "four labelled buttons need more than the floor";
    // The tile's margin of 8 on both sides makes up the 16.
    EXPECT_FLOAT_EQ(first.width(), std::max(220.0F, buttons) - 16.0F);
    // Of a cell 196 high, 90 goes to the rest of the tile, which leaves 106 for the video; that is
    // above the video's own floor of 90.
    EXPECT_FLOAT_EQ(first.height(), std::max(196.0F - 90.0F, 90.0F));
    // The last row lies below the pane until the grid is scrolled.
    EXPECT_GT(f.video("Camera 16").min.y, 620.0F);
    // The pointer must be over the grid for the wheel to reach its scroll area. Four rows of 196
    // with three gaps of 10 make 814, so a wheel of 2000 overshoots and the offset stops at the
    // end.
    f.h.move(first.center());
    f.h.pending.emplace_back(gui::WheelEvent{{0.0F, -2000.0F}, {}});
    f.frames(2);
    EXPECT_LT(f.video("Camera 16").max.y, 620.0F);
}

TEST(WallView, FourByFourInTheFirstWindowReachesEveryTileWhole) {
    // Both states are run because their button labels differ, and with them the width a tile
    // needs.
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "watched and recording" : "standby");
        WallFixture f;  // the first window size
        add_cameras(f, 16, WallLayout::Grid4x4);
        if (recording) {
            for (const auto& camera : f.settings.saved_cameras) {
                auto status = watch_status(WatchStatus::Live);
                status.recording = true;
                f.watch[camera.id] = status;
            }
        }
        f.frames(3);
        const auto panes = f.rects();
        // The pane has no label to search for, so it is recognised by its background fill and by a
        // right edge that touches the screen's.
        const auto pane = std::find_if(panes.begin(), panes.end(), [&](const gui::RectShape& r) {
            return r.fill == f.tokens.background && r.rect.max.x == f.h.screen.x;
        });
        ASSERT_NE(pane, panes.end());
        // The grid's viewport: the pane inside its margins, less the bars.
        const float gutter = gui::scroll_bar_gutter(f.h.ctx.style()->spacing.scroll);
        const float right = pane->rect.max.x - 14.0F - gutter;
        const float bottom = pane->rect.max.y - 10.0F - gutter;
        EXPECT_GT(f.video("Camera 4").max.x, right) << "the fourth column starts out of view";

        // Each Diagnose sits whole in its tile, after the other buttons.
        const char* rec = recording ? "Stop Rec" : "Rec MP4";
        for (int i = 1; i <= 16; ++i) {
            const std::string name = "Camera " + std::to_string(i);
            SCOPED_TRACE(name);
            const gui::AccessNode* diagnose = f.tile_button(name, "Diagnose");
            const gui::AccessNode* record = f.tile_button(name, rec);
            ASSERT_NE(diagnose, nullptr);
            ASSERT_NE(record, nullptr);
            // At least 5 must stay free between the two buttons, so Diagnose may not overlap or
            // touch the record button when space is short.
            EXPECT_GE(diagnose->rect.min.x, record->rect.max.x + 5.0F);
            // The small tolerance takes up float rounding where Diagnose ends exactly at the
            // video's right edge.
            EXPECT_LE(diagnose->rect.max.x, f.video(name).max.x + 0.01F);
        }

        // Scrolled to the far corner, the last column and row show whole.
        const gui::Rect start = f.video("Camera 1");
        // Camera 6 sits in the second row and second column, so it is a place for the pointer away
        // from the grid's outer edges. The wheel overshoots on both axes and ends in the bottom
        // right corner.
        f.h.move(f.video("Camera 6").center());
        f.h.pending.emplace_back(gui::WheelEvent{{-5000.0F, -5000.0F}, {}});
        f.frames(2);
        // These are the cameras of the last column. Camera 16 is in the last row as well, so it
        // tests the right and the bottom limit at once.
        for (const int i : {4, 8, 12, 16}) {
            const std::string name = "Camera " + std::to_string(i);
            SCOPED_TRACE(name);
            const gui::AccessNode* diagnose = f.tile_button(name, "Diagnose");
            ASSERT_NE(diagnose, nullptr);
            EXPECT_LE(diagnose->rect.max.x, right);
            EXPECT_LE(diagnose->rect.max.y, bottom);
            EXPECT_LE(f.video(name).max.x + 8.0F, right) << "the tile's own edge too";
        }
        // And back: Shift with the wheel moves sideways only.
        f.h.modifiers.shift = true;
        // The event itself is vertical; the held modifier is what turns it sideways. Shift stays
        // set while the frames handle the event and is cleared afterwards so that it does not
        // affect later input.
        f.h.pending.emplace_back(gui::WheelEvent{{0.0F, 5000.0F}, {}});
        f.frames(2);
        f.h.modifiers.shift = false;
        // The left edge is back where it began while the top is still above its starting place,
        // which shows that the vertical offset was left alone.
        EXPECT_FLOAT_EQ(f.video("Camera 1").min.x, start.min.x);
        EXPECT_LT(f.video("Camera 1").min.y, start.min.y) << "still scrolled down";
    }
}

TEST(WallView, HeaderCountsEveryLiveCameraAndSwitchesLayouts) {
    WallFixture f;
    add_cameras(f, 2, WallLayout::Single);
    f.watch["cam-1"] = watch_status(WatchStatus::Live);
    f.watch["cam-2"] = watch_status(WatchStatus::Live);  // watched, not shown in 1×1
    // Connecting is not live, so three statuses still have to give a count of 2.
    f.watch["cam-9"] = watch_status(WatchStatus::Connecting);
    f.frames(3);
    ASSERT_NE(f.find("Multi-Camera Live Monitor Wall"), nullptr);
    ASSERT_NE(f.find("2 LIVE · 1×1"), nullptr);
    EXPECT_EQ(f.find("FFmpeg not in PATH (Probe-only)"), nullptr);

    // The chips read 1×1 … 4×4 from left to right; a click asks for the layout.
    float last_x = 0.0F;
    for (const auto& [label, layout] :
         {std::pair{"1×1", WallLayout::Single}, std::pair{"2×2", WallLayout::Grid2x2},
          std::pair{"3×3", WallLayout::Grid3x3}, std::pair{"4×4", WallLayout::Grid4x4}}) {
        // Looked up anew for each label, because the click and the frame at the end of the loop
        // replace the nodes.
        const gui::AccessNode* chip = f.find(label);
        ASSERT_NE(chip, nullptr) << label;
        EXPECT_GT(chip->rect.min.x, last_x);
        // Single stays the selected chip through the whole loop: a click asks for a layout but
        // leaves the settings as they are. A chip that reports no selected state counts as not
        // selected.
        EXPECT_EQ(chip->selected.value_or(false), layout == WallLayout::Single) << label;
        last_x = chip->rect.min.x;
        f.click_at(chip->rect.center());
        // The whole list is compared, so a second action or one left from the previous chip fails
        // as well.
        EXPECT_EQ(f.actions, std::vector<Action>{act::SetWallLayout{layout}}) << label;
        f.frame();
    }

    // Without statuses the count must fall to 0 rather than vanish, and the missing tool must
    // bring up its notice.
    f.watch.clear();
    f.ffmpeg = false;
    f.frames(2);
    EXPECT_NE(f.find("0 LIVE · 1×1"), nullptr);
    EXPECT_NE(f.find("FFmpeg not in PATH (Probe-only)"), nullptr);
}

TEST(WallView, TileShowsItsStatusInBadgeTitleAndDetail) {
    struct Case {
        const char* name;
        // Without a value the camera gets no entry in the watch map at all, which the tile must
        // show as standby.
        std::optional<live::CameraWatchStatus> status;
        const char* badge;
        const char* title;
        // An empty string marks the case whose expected text is worked out later, since it depends
        // on the width the video gets.
        std::string detail;
        // Shows the transport, except when live, where the picture's size and rate take its place.
        const char* corner;
    };
    const std::string long_error =
        "Connection to tcp://10.0.0.1:554 failed: Connection refused after several retries";
    const Case cases[] = {
        {"unwatched", std::nullopt, "STANDBY", "Stream in Standby", "rtsp://10.0.0.1/live", "TCP"},
        {"connecting", watch_status(WatchStatus::Connecting, "Connecting…"), "CONNECTING",
         "Connecting stream…", "Connecting…", "TCP"},
        {"live without a frame", watch_status(WatchStatus::Live), "LIVE", "Awaiting video frame…",
         "rtsp://10.0.0.1/live", "640×360 · 10.0 fps"},
        {"reconnecting", watch_status(WatchStatus::Reconnecting, "Reconnecting in 2 s"),
         "RECONNECT", "Reconnecting stream…", "Reconnecting in 2 s", "TCP"},
        {"error", watch_status(WatchStatus::Error, long_error), "ERROR", "Stream Error",
         // 4×4 at 1380 wide: the detail is cut to fit its video area.
         "", "TCP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallFixture f;
        add_cameras(f, 1, WallLayout::Grid4x4);
        if (c.status) f.watch["cam-1"] = *c.status;
        f.frames(3);
        EXPECT_NE(f.find(c.badge), nullptr);
        EXPECT_NE(f.find(c.corner), nullptr);
        // Title and detail are checked as painted text, which comes paired with its colour; badge
        // and corner are found by their labels.
        const auto texts = f.texts();
        const auto has = [&](std::string_view t) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const auto& p) { return p.first == t; });
        };
        EXPECT_TRUE(has(c.title));
        const gui::Rect v = f.video("Camera 1");
        // The expected text is cut by the same helper at the video's real width. The ending is
        // checked below, or a width that needs no cut would let this case pass without testing
        // one.
        const std::string detail =
            c.detail.empty() ? shorten_detail(long_error, v.width()) : c.detail;
        if (c.detail.empty()) {
            EXPECT_TRUE(detail.ends_with("…"));
        }
        const auto found = std::find_if(texts.begin(), texts.end(),
                                        [&](const auto& p) { return p.first == detail; });
        ASSERT_NE(found, texts.end()) << detail;
        const auto palette = analysis::analysis_palette(true);
        // Red is kept for the Error state; Reconnecting, though also a sign of trouble, stays
        // muted.
        EXPECT_EQ(found->second, c.status && c.status->status == WatchStatus::Error
                                     ? palette.red
                                     : f.tokens.text_muted);
    }
}

TEST(WallView, BorderFollowsRecordingThenSelection) {
    struct Case {
        const char* name;
        bool recording;
        bool selected;
        bool red;
        bool accent;
        float width;
    };
    // Recording wins over selection: with both set the border is red and not accent. Either one
    // thickens it from 1 to 1.5.
    const Case cases[] = {
        {"plain", false, false, false, false, 1.0F},
        {"selected", false, true, false, true, 1.5F},
        {"recording", true, false, true, false, 1.5F},
        {"selected and recording", true, true, true, false, 1.5F},
    };
    const auto palette = analysis::analysis_palette(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallFixture f;
        add_cameras(f, 1, WallLayout::Single);
        auto status = watch_status(WatchStatus::Live);
        status.recording = c.recording;
        // Set in every case, also when nothing records, so the check for "REC 12s" shows that the
        // badge depends on the flag and not on the seconds.
        status.recording_secs = 12;
        f.watch["cam-1"] = status;
        if (c.selected) f.draft.selected_camera = "cam-1";
        f.frames(3);
        const gui::Rect v = f.video("Camera 1");
        const auto rects = f.rects();
        // Several rectangles can lie under the video's centre; the raised fill together with the
        // corner radius of 8 picks out the tile's own frame.
        const auto tile = std::find_if(rects.begin(), rects.end(), [&](const gui::RectShape& r) {
            return r.fill == f.tokens.surface_raised && r.rect.contains(v.center()) &&
                   r.corner_radius == gui::CornerRadius::same(8);
        });
        ASSERT_NE(tile, rects.end());
        const gui::Color32 expected = c.red      ? palette.red
                                      : c.accent ? f.tokens.accent
                                                 : f.tokens.border;
        EXPECT_EQ(tile->stroke.color, expected);
        EXPECT_FLOAT_EQ(tile->stroke.width, c.width);
        EXPECT_EQ(f.find("REC 12s") != nullptr, c.recording);
        EXPECT_EQ(f.tile_button("Camera 1", "Stop Rec") != nullptr, c.recording);
        EXPECT_EQ(f.tile_button("Camera 1", "Rec MP4") != nullptr, !c.recording);
    }
}

TEST(WallView, FramePaintsTheTextureLetterboxedAndAGoneTextureThePlaceholder) {
    WallFixture f;
    add_cameras(f, 1, WallLayout::Single);
    f.watch["cam-1"] = watch_status(WatchStatus::Live);
    // The number has no meaning beyond being easy to find among the meshes.
    f.textures["cam-1"] = 77;
    f.frames(3);
    const auto meshes = f.meshes();
    const auto picture = std::find_if(meshes.begin(), meshes.end(),
                                      [](const gui::MeshShape& m) { return m.texture == 77; });
    ASSERT_NE(picture, meshes.end());
    const auto vertices = f.h.ctx.shape_log().vertices(picture->vertices);
    ASSERT_EQ(vertices.size(), 4U);
    const gui::Rect expected = letterbox_rect(f.video("Camera 1"));
    // Vertices 0 and 2 are opposite corners, top left and bottom right. With texture coordinates
    // from 0,0 to 1,1 the whole frame is shown, upright and not cropped.
    EXPECT_EQ(vertices[0].pos, expected.min);
    EXPECT_EQ(vertices[2].pos, expected.max);
    EXPECT_EQ(vertices[0].uv, (gui::Vec2{0, 0}));
    EXPECT_EQ(vertices[2].uv, (gui::Vec2{1, 1}));
    // Vertex colour tints a texture, so white is needed for the camera's colours to come through
    // unchanged.
    EXPECT_EQ(vertices[1].color, gui::Color32::from_hex(0xFFFFFF));
    const gui::AccessNode* png = f.tile_button("Camera 1", "PNG");
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(png->enabled);

    // The status stays Live. The tile must therefore go by the texture when it chooses the
    // placeholder and disables PNG.
    f.textures.clear();
    f.frames(2);
    const auto after = f.meshes();
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [](const gui::MeshShape& m) { return m.texture == 77; }));
    const auto texts = f.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const auto& p) { return p.first == "Awaiting video frame…"; }));
    png = f.tile_button("Camera 1", "PNG");
    ASSERT_NE(png, nullptr);
    EXPECT_FALSE(png->enabled);
}

TEST(WallView, EachTileButtonAppendsExactlyOneAction) {
    struct Case {
        const char* name;
        std::optional<WatchStatus> status;
        bool recording;
        bool frame;
        // Labels in the order they are clicked; a button without an action must be there, yet its
        // click must ask for nothing.
        std::vector<std::pair<const char*, std::optional<Action>>> buttons;
    };
    const Case cases[] = {
        {"standby",
         std::nullopt,
         false,
         false,
         {{"Watch", act::WatchCamera{"cam-1"}},
          {"PNG", std::nullopt},  // disabled without a frame
          {"Rec MP4", act::ToggleRecording{"cam-1"}},
          {"Diagnose", act::DiagnoseCamera{"cam-1"}}}},
        {"live and recording",
         WatchStatus::Live,
         true,
         true,
         {{"Stop", act::StopWatching{"cam-1"}},
          {"PNG", act::SaveSnapshot{"cam-1"}},
          {"Stop Rec", act::ToggleRecording{"cam-1"}},
          {"Diagnose", act::DiagnoseCamera{"cam-1"}}}},
        {"error",
         WatchStatus::Error,
         false,
         false,
         {{"Stop", act::StopWatching{"cam-1"}}, {"Rec MP4", act::ToggleRecording{"cam-1"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallFixture f;
        add_cameras(f, 1, WallLayout::Grid2x2);
        f.ffmpeg = false;  // recording stays offered; the application reports the failure
        if (c.status) {
            auto s = watch_status(*c.status);
            s.recording = c.recording;
            f.watch["cam-1"] = s;
        }
        if (c.frame) f.textures["cam-1"] = 5;
        f.frames(3);
        // Clicking the video loads a camera into the form, while clicking a button on the same
        // tile must not. The copy is compared once all of the case's buttons have been clicked.
        const application::ViewState before = f.draft;
        for (const auto& [label, action] : c.buttons) {
            const gui::AccessNode* b = f.tile_button("Camera 1", label);
            ASSERT_NE(b, nullptr) << label;
            f.click_at(b->rect.center());
            // Since the action is not carried out, the status does not change and the labels of
            // one case stay valid from click to click.
            EXPECT_EQ(f.actions, action ? std::vector<Action>{*action} : std::vector<Action>{})
                << label;
            f.frame();
        }
        EXPECT_EQ(f.draft, before);
    }
}

TEST(WallView, DiagnoseHugsTheTilesRightEdge) {
    WallFixture f;
    add_cameras(f, 1, WallLayout::Single);
    f.frames(3);
    const gui::AccessNode* diagnose = f.tile_button("Camera 1", "Diagnose");
    ASSERT_NE(diagnose, nullptr);
    // An exact match: a single tile has room to spare, and that room must go before Diagnose, not
    // after it.
    EXPECT_FLOAT_EQ(diagnose->rect.max.x, f.video("Camera 1").max.x);
}

TEST(WallView, VideoClickLoadsTheCameraIntoTheFormAndKeepsThePasswordOnlyForItsHost) {
    WallFixture f;
    add_cameras(f, 2, WallLayout::Grid2x2);
    // Gives the second camera a transport of its own, so the check further down can see that it
    // was copied to the form.
    f.settings.saved_cameras[1].transport = model::Transport::Udp;
    f.draft.probe_url = "rtsp://10.0.0.1/live";
    f.draft.probe_username = "admin";
    f.draft.probe_password = "secret-of-camera-1";
    f.frames(3);

    // Same host: the typed password stays.
    f.click_at(f.video("Camera 1").center());
    // Loading the form changes the draft alone; it must not start a probe or a watch.
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.selected_camera, "cam-1");
    EXPECT_EQ(f.draft.probe_url, "rtsp://10.0.0.1/live");
    // The typed "admin" gives way to the clicked camera's user name even where the password is
    // kept.
    EXPECT_EQ(f.draft.probe_username, "viewer");
    EXPECT_EQ(f.draft.probe_password, "secret-of-camera-1");

    // Another host: it goes, so the next probe cannot send it there.
    f.click_at(f.video("Camera 2").center());
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.selected_camera, "cam-2");
    EXPECT_EQ(f.draft.probe_url, "rtsp://10.0.0.2/live");
    EXPECT_EQ(f.draft.probe_transport, model::Transport::Udp);
    EXPECT_EQ(f.draft.probe_password, "");
}

TEST(WallView, EmptyWallOffersScanAndOpenThenWatchOnceAUrlIsTyped) {
    WallFixture f;
    f.frames(3);
    ASSERT_NE(f.find("Live Camera Monitor Ready"), nullptr);
    const gui::AccessNode* scan = f.find("Scan LAN Cameras");
    const gui::AccessNode* open = f.find("Open PCAP");
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(f.find("Watch"), nullptr);
    // The buttons share one width, at least 176 while there are two of them and at least 152 once
    // Watch joins.
    EXPECT_FLOAT_EQ(scan->rect.width(), open->rect.width());
    EXPECT_GE(scan->rect.width(), 176.0F);
    f.click_at(scan->rect.center());
    EXPECT_EQ(f.actions, std::vector<Action>{act::ScanLan{}});
    f.click_at(f.find("Open PCAP")->rect.center());
    EXPECT_EQ(f.actions, std::vector<Action>{act::OpenCaptureDialog{}});

    // A URL of blanks counts as none, so Watch stays away.
    f.draft.probe_url = "  ";
    f.frames(2);
    EXPECT_EQ(f.find("Watch"), nullptr);

    // The spaces around the URL and the password are deliberate: they must arrive in the request
    // untouched, so trimming may decide whether Watch is shown but not what it sends.
    f.draft.probe_url = " rtsp://u:p@10.0.0.7/live ";
    f.draft.probe_username = "admin";
    f.draft.probe_password = " pw ";
    f.draft.probe_transport = model::Transport::Udp;
    f.frames(2);
    const gui::AccessNode* watch = f.find("Watch");
    ASSERT_NE(watch, nullptr);
    scan = f.find("Scan LAN Cameras");
    EXPECT_FLOAT_EQ(watch->rect.width(), scan->rect.width());
    EXPECT_GE(watch->rect.width(), 152.0F);
    EXPECT_LT(watch->rect.width(), 176.0F);
    f.click_at(watch->rect.center());
    // The wall has no field for a name or a vendor, so both stay unset. The watch flag makes one
    // click both save the camera and start it.
    const application::AddCameraRequest request{.name = "",
                                                .url = " rtsp://u:p@10.0.0.7/live ",
                                                .username = "admin",
                                                .password = " pw ",
                                                .vendor = std::nullopt,
                                                .watch = true,
                                                .transport = model::Transport::Udp};
    EXPECT_EQ(f.actions, std::vector<Action>{act::AddCamera{request}});

    // While a scan runs its button is drawn but does nothing.
    f.scanning = true;
    f.frames(2);
    scan = f.find("Scan LAN Cameras");
    ASSERT_NE(scan, nullptr);
    EXPECT_FALSE(scan->enabled);
    f.click_at(scan->rect.center());
    EXPECT_TRUE(f.actions.empty());
}

TEST(WallView, SplitStartsWithTheDockAt284) {
    WallFixture f;
    add_cameras(f, 1, WallLayout::Single);
    f.frames(3);
    const auto rects = f.rects();
    // The dock is the surface-coloured rectangle that starts at the window's left edge.
    const auto dock = std::find_if(rects.begin(), rects.end(), [&](const gui::RectShape& r) {
        return r.fill == f.tokens.surface && r.rect.min.x == 0.0F;
    });
    ASSERT_NE(dock, rects.end());
    EXPECT_FLOAT_EQ(dock->rect.width(), 284.0F);
}

}  // namespace
}  // namespace ondrel::wall::testing
