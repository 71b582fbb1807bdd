// The wall in a real window under Xvfb with the real application, the live
// video engine and camera frames on the GPU: stub decoders paint one colour
// per camera, and the real ffmpeg watches GStreamer's RTSP server.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gl_textures/gl_texture_store.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/rtsp_testing/gstreamer_server.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/test_support/scripted_chooser.hpp"
#include "ondrel/wall/live_wall.hpp"
#include "ondrel/window/native_window.hpp"
#include "sdl_events.hpp"
#include "wall_geometry.hpp"
#include "xvfb.hpp"

namespace ondrel::wall {
namespace {

namespace fs = std::filesystem;
namespace shots = window::testing;
namespace act = application::actions;
using namespace std::chrono_literals;

// Packed as red, green, blue from the high byte down, the same form pixel() returns, so the two
// can be compared directly.
constexpr std::uint32_t kChartBackground = 0x0B0E13;  // dark theme

// Drops the fraction of the coordinates and reads four bytes per pixel, leaving alpha out. In an
// image 1000 wide, (2.7, 1.2) becomes byte (1 * 1000 + 2) * 4 = 4008. Nothing checks the range, so
// callers must pass a point inside the image.
std::uint32_t pixel(const window::RgbaImage& img, float x, float y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4;
    return std::uint32_t{img.pixels[i]} << 16U | std::uint32_t{img.pixels[i + 1]} << 8U |
           img.pixels[i + 2];
}

class WallWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server_.emplace();
        ASSERT_TRUE(server_->running());
        // The process id keeps runs at the same time apart; a directory left by an earlier process
        // with the same id is cleared first.
        dir = fs::temp_directory_path() / ("ondrel-wall-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        saved_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        // The reverse of the order in open(): the application was given the texture store, and the
        // store's GL textures need the window's context to be released.
        app.reset();
        textures.reset();
        win.reset();
        ::setenv("PATH", saved_path_.c_str(), 1);
        // The path is still empty if SetUp() ended before it was named.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The ffmpeg stand-in first in PATH.
    void use_stub_ffmpeg() {
        // PATH then holds this directory alone, so a search for ffmpeg can end only at the stub.
        // PATH belongs to the whole process, and programs started from it inherit the change.
        fs::create_symlink(ONDREL_FFMPEG_STUB, dir / "bin" / "ffmpeg");
        ::setenv("PATH", (dir / "bin").string().c_str(), 1);
    }

    void open() {
        window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
        o.inner_size = {1000.0F, 740.0F};  // inside the test server's screen
        // Window state and settings live in the test's own directory, so no test reads or changes
        // the user's files or sees those of another.
        o.state_file = dir / "window-state.json";
        // last_frame() is what the pixel checks read, so frames have to be captured.
        o.capture_frames = true;
        o.desktop_theme_bus.reset();
        auto opened = window::NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        win = std::move(*opened);
        // Created after the window, whose GL context the textures need.
        textures = std::make_unique<gl_textures::GlTextureStore>();
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        services.file_chooser = chooser;
        services.camera_monitor = [](std::function<void()> repaint) {
            return std::make_unique<cameras::LiveCameraMonitor>(std::move(repaint),
                                                                live::MonitorOptions{10ms});
        };
        app = application::create_app(
            win->ctx(), std::nullopt,
            [](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                // The theme is fixed here rather than taken from the settings; the expected
                // background colour depends on it.
                ecomp::apply_theme(ecomp::ThemeTokens::dark_preset(), ui);
                std::vector<application::Action> actions;
                show_live_wall_split(ui, s, d, actions);
                return actions;
            },
            *textures, std::move(services));
        app->view.show_startup = false;
        // One frame at once, so there is a layout and an accessibility log before a test asks for
        // anything.
        frame();
    }
    // step() is told not to wait, and when it returns false run_frame() takes over with the same
    // build function. A call therefore does not depend on an event having arrived.
    void frame() {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        if (!win->step(build, std::chrono::milliseconds(0))) win->run_frame(build);
    }
    ::testing::AssertionResult frames_until(const std::function<bool()>& done,
                                            std::chrono::seconds limit = 60s) {
        // The condition is checked between frames, since the application's state moves on only as
        // they run; the limit is in time, not in a number of frames.
        return gui::testing::frames_until([this] { frame(); }, done,
                                          gui::testing::FrameBudget::lasting(limit));
    }
    // Hands the action to the application directly, without a click, so it takes effect before the
    // next frame.
    void act_now(application::Action action) {
        (void)app->dispatch_action(std::move(action), win->ctx());
    }
    // Starts watching at once and leaves the credentials empty. The tests count on the ids
    // following the order of adding: the first camera is "cam-1", the second "cam-2".
    void add_camera(const std::string& name, const std::string& url) {
        act_now(act::AddCamera{application::AddCameraRequest{.name = name,
                                                             .url = url,
                                                             .username = "",
                                                             .password = "",
                                                             .vendor = std::nullopt,
                                                             .watch = true,
                                                             .transport = model::Transport::Tcp}});
    }
    // Reads the log of the latest frame, so a frame must run after a change before the answer
    // reflects it. Empty if no tile of that name was laid out; a tile scrolled out of view can
    // still have a rectangle, which callers must check.
    std::optional<gui::Rect> video(std::string_view name) const {
        const gui::AccessibilityLog& log = win->ctx().accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (n.role == gui::Role::Image && log.text(n.label) == name) return n.rect;
        }
        return std::nullopt;
    }
    // Answers the open file dialog with the path and runs frames until the application is done
    // with it, so that the notice can be checked next. False if the chooser did not take the
    // answer or 10 s went by.
    bool closed_with(std::string path) {
        return chooser->answer(std::move(path)) &&
               frames_until([this] { return !app->pending_dialog.busy(); }, 10s);
    }

    fs::path dir;
    std::shared_ptr<test_support::ScriptedFileChooser> chooser =
        std::make_shared<test_support::ScriptedFileChooser>();
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<gl_textures::GlTextureStore> textures;
    std::unique_ptr<application::DiagnosticsApp> app;

  private:
    // Members are destroyed in reverse order, so this one goes before the window declared above
    // it. The window must therefore be closed in TearDown(), while its server still runs.
    std::optional<shots::Xvfb> server_;
    std::string saved_path_;
};

// Distinct colours, none near the theme's greys.
std::uint32_t camera_colour(std::size_t i) {
    constexpr std::uint32_t kColours[] = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835};
    // Later cameras get a mix of steps that repeat after 7, 5 and 3, so no two of the first 105
    // computed colours are alike. For i = 4 that is 0x200000 * 5 + 0x2000 * 6 + 0x20 * 4 =
    // 0xA0C080. The largest factors, 7, 6 and 5, keep each part within its own byte.
    if (i < 4) return kColours[i];
    return static_cast<std::uint32_t>(0x200000 * (i % 7 + 1) + 0x2000 * (i % 5 + 2) +
                                      0x20 * (i % 3 + 3));
}

class StubWall : public WallWindow {
  protected:
    // Stub cameras "Stub 1" … painting camera_colour(0) …, watched until
    // each has its texture.
    void show_stub_cameras(std::size_t count, settings::WallLayout layout) {
        // Before open(), so the stub is in place by the time the application exists.
        use_stub_ffmpeg();
        open();
        act_now(act::SetWallLayout{layout});
        for (std::size_t i = 0; i < count; ++i) {
            // The colour travels in the URL as six hex digits, padded with zeros: 0x43A047 is
            // written as color=43A047.
            add_camera(fmt::format("Stub {}", i + 1),
                       fmt::format("rtsp://stub/color={:06X}/fps=10/frames=-1", camera_colour(i)));
        }
        // A texture exists only once a camera's first picture has arrived. The extra frames then
        // make sure the captured image shows it.
        ASSERT_TRUE(frames_until([&] { return app->wall->texture_ids.size() == count; }));
        for (int i = 0; i < 3; ++i) frame();
    }
};

TEST_F(StubWall, CamerasFillTheirTilesLetterboxedInTwoByTwo) {
    // A failed ASSERT inside the helper returns from the helper alone; this wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(show_stub_cameras(4, settings::WallLayout::Grid2x2));
    const window::RgbaImage img = win->last_frame();
    shots::save_gallery_shot(img, "wall_2x2.png");
    for (std::size_t i = 0; i < 4; ++i) {
        const auto area = video(fmt::format("Stub {}", i + 1));
        ASSERT_TRUE(area) << i;
        const gui::Rect picture = letterbox_rect(*area);
        const gui::Vec2 c = picture.center();
        // The stub paints one flat colour, so the pixel at the centre is enough to tell which
        // camera is in which tile.
        EXPECT_EQ(pixel(img, c.x, c.y), camera_colour(i)) << "tile " << i + 1;
        // Bars on the two sides the picture leaves free: above and below
        // in this window, beside it in a wider one.
        if (picture.min.y - area->min.y > picture.min.x - area->min.x) {
            // With a bar wider than 6, the sample halfway across it is more than 3 away from both
            // edges and cannot pick up a blended pixel.
            ASSERT_GT(picture.min.y - area->min.y, 6.0F);
            EXPECT_EQ(pixel(img, c.x, (area->min.y + picture.min.y) / 2.0F), kChartBackground);
            EXPECT_EQ(pixel(img, c.x, (area->max.y + picture.max.y) / 2.0F), kChartBackground);
        } else {
            ASSERT_GT(picture.min.x - area->min.x, 6.0F);
            EXPECT_EQ(pixel(img, (area->min.x + picture.min.x) / 2.0F, c.y), kChartBackground);
            EXPECT_EQ(pixel(img, (area->max.x + picture.max.x) / 2.0F, c.y), kChartBackground);
        }
    }
    EXPECT_EQ(textures->live_count(), 4U);
    EXPECT_EQ(textures->stats().rejected, 0U);
    // A lower limit, because the cameras go on sending pictures while frames run; the number of
    // textures, in contrast, is exact.
    EXPECT_GE(textures->stats().uploads, 4U);
    // The total is in nanoseconds, so dividing by 1e6 gives milliseconds: 8,000,000 over 4 uploads
    // prints 2.000.
    std::printf("upload: %llu frames, %.3f ms each\n",
                static_cast<unsigned long long>(textures->stats().uploads),
                static_cast<double>(textures->stats().time.count()) / 1e6 /
                    static_cast<double>(textures->stats().uploads));

    // Pictures that are not whole camera frames never reach the GPU.
    const std::vector<std::uint8_t> short_frame(live::kFrameBytes - 3, 0xFF);
    const cameras::TextureId second = app->wall->texture_ids.at("cam-2");
    // The first call gives the right size with three bytes too few, the second a size of 2 by 1
    // that does not match the data. They go straight to the store and no frame runs in between, so
    // the count goes from 0 to exactly 2.
    textures->update(second, {short_frame, live::kFrameWidth, live::kFrameHeight});
    textures->update(second, {short_frame, 2, 1});
    EXPECT_EQ(textures->stats().rejected, 2U);

    // A stopped camera gives its texture back and shows the placeholder.
    act_now(act::StopWatching{"cam-1"});
    // The texture is given back as frames run, and the captured image has to be newer than the
    // stop.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(textures->live_count(), 3U);
    const window::RgbaImage after = win->last_frame();
    const gui::Rect first = letterbox_rect(*video("Stub 1"));
    EXPECT_NE(pixel(after, first.center().x, first.center().y), camera_colour(0));
}

TEST_F(StubWall, SixteenCamerasInFourByFour) {
    ASSERT_NO_FATAL_FAILURE(show_stub_cameras(16, settings::WallLayout::Grid4x4));
    const window::RgbaImage img = win->last_frame();
    shots::save_gallery_shot(img, "wall_4x4.png");
    EXPECT_EQ(textures->live_count(), 16U);
    // Cells keep their minimum size in this small window: what is in view
    // shows its camera, the rest is reached by scrolling.
    std::size_t checked = 0;
    // Checks the colour only if the picture's centre is in view, and returns whether it was. The
    // limit of 300 leaves a little room beside the dock, which is 284 wide.
    const auto shown_whole = [&](const window::RgbaImage& shot, std::size_t i) {
        const auto area = video(fmt::format("Stub {}", i + 1));
        if (!area) return false;
        const gui::Vec2 c = letterbox_rect(*area).center();
        // Right of the dock, inside the window.
        if (c.x < 300.0F || c.y < 0.0F || c.x >= static_cast<float>(shot.width) ||
            c.y >= static_cast<float>(shot.height)) {
            return false;
        }
        EXPECT_EQ(pixel(shot, c.x, c.y), camera_colour(i)) << "tile " << i + 1;
        return true;
    };
    for (std::size_t i = 0; i < 16; ++i) checked += shown_whole(img, i) ? 1U : 0U;
    EXPECT_GE(checked, 4U);
    // The label is the same on every tile, so the button is found by place: below the video and
    // centred within its width. Tiles further down the column match as well; the first in the log
    // is taken, which relies on upper rows being logged first.
    const auto diagnose_of = [&](std::string_view camera) -> std::optional<gui::Rect> {
        const auto area = video(camera);
        if (!area) return std::nullopt;
        const gui::AccessibilityLog& log = win->ctx().accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == "Diagnose" && n.rect.min.y > area->max.y &&
                n.rect.center().x > area->min.x && n.rect.center().x < area->max.x) {
                return n.rect;
            }
        }
        return std::nullopt;
    };
    const auto last = diagnose_of("Stub 16");
    ASSERT_TRUE(last);
    // Makes the scrolling below meaningful: if the column were in view from the start, the later
    // checks would hold without it.
    EXPECT_GT(last->max.x, static_cast<float>(img.width)) << "the last column starts out of view";

    // Scrolled right and down as far as it goes, the bottom right tiles are
    // in view whole and the last column's right edge too, each Diagnose
    // inside its tile.
    shots::push_wheel(letterbox_rect(*video("Stub 6")).center(), {60.0F, -60.0F});
    for (int i = 0; i < 4; ++i) frame();
    const window::RgbaImage scrolled = win->last_frame();
    shots::save_gallery_shot(scrolled, "wall_4x4_scrolled.png");
    // Counted from 0: 3, 7 and 11 are the last column's upper tiles, 14 and 15 the last two of the
    // bottom row.
    for (const std::size_t i : {3U, 7U, 11U, 14U, 15U}) {
        const std::string name = fmt::format("Stub {}", i + 1);
        SCOPED_TRACE(name);
        const auto diagnose = diagnose_of(name);
        ASSERT_TRUE(diagnose);
        EXPECT_LE(diagnose->max.x, static_cast<float>(scrolled.width));
        EXPECT_LE(diagnose->max.x, video(name)->max.x + 0.01F);
        // The upper rows may have scrolled out at the top, so only their right edge is tested; the
        // bottom row must also show its colour and lie fully inside the window.
        if (i < 12) continue;
        EXPECT_TRUE(shown_whole(scrolled, i));
        EXPECT_GE(diagnose->min.x, 300.0F);
        EXPECT_LE(diagnose->max.y, static_cast<float>(scrolled.height));
    }
}

TEST_F(WallWindow, EmptyWallWithAUrlTyped) {
    open();
    // Written into the form's state directly. The text is what brings up the third button, Watch.
    app->view.probe_url = "rtsp://10.0.0.7/live";
    for (int i = 0; i < 4; ++i) frame();
    const window::RgbaImage img = win->last_frame();
    shots::save_gallery_shot(img, "wall_empty.png");
    // The empty wall's buttons, right of the dock (which has a scan button too).
    std::size_t buttons = 0;
    const gui::AccessibilityLog& log = win->ctx().accessibility();
    for (const gui::AccessNode& n : log.nodes()) {
        const std::string_view label = log.text(n.label);
        // Anything that starts left of 284 belongs to the dock, so its scan button is not counted.
        if (n.rect.min.x < 284.0F) continue;
        if (label == "Scan LAN Cameras" || label == "Open PCAP" || label == "Watch") ++buttons;
    }
    EXPECT_EQ(buttons, 3U);
    // The panel's chart background around the content.
    EXPECT_EQ(pixel(img, static_cast<float>(img.width) - 60.0F, 400.0F), kChartBackground);
}

TEST_F(WallWindow, StubCameraSnapshotThroughTheSaveDialog) {
    use_stub_ffmpeg();
    open();
    add_camera("Stub", "rtsp://stub/color=43A047/fps=10/frames=-1");
    // A snapshot needs a picture, so the action waits until the camera has a texture.
    ASSERT_TRUE(frames_until([this] { return app->wall->texture_ids.size() == 1; }));
    act_now(act::SaveSnapshot{"cam-1"});
    const fs::path png = dir / "snap.png";
    ASSERT_TRUE(closed_with(png.string()));
    // An ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Snapshot saved") << app->notice->detail;
    EXPECT_TRUE(fs::exists(png));
}

TEST_F(WallWindow, RealFfmpegShowsAMovingPictureRecordsAndSnapshots) {
    // Both tools are needed: ffmpeg to watch and record, ffprobe to measure the recording at the
    // end. The shell returns 0 only if it finds the two of them.
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") !=
        0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    rtsp_testing::GStreamerOptions options;
    options.codec = "h264";
    // Kept in the test's scope so that the server runs until the end; port 0 means that it did not
    // start.
    const rtsp_testing::GStreamerServer camera(options);
    if (camera.port() == 0) GTEST_SKIP() << "GStreamer's RTSP server could not start";
    open();
    // Built by hand because add_camera() leaves the credentials empty. The space in the password
    // checks that it reaches the stream's login in one piece.
    act_now(act::AddCamera{application::AddCameraRequest{.name = "GStreamer",
                                                         .url = camera.url(),
                                                         .username = "user",
                                                         .password = "pa ss",
                                                         .vendor = std::nullopt,
                                                         .watch = true,
                                                         .transport = model::Transport::Tcp}});
    // Both conditions are needed: a camera can be live before its first picture has become a
    // texture.
    ASSERT_TRUE(frames_until(
        [this] {
            const auto found = app->wall->statuses.find("cam-1");
            return found != app->wall->statuses.end() &&
                   found->second.status == live::WatchStatus::Live &&
                   app->wall->texture_ids.contains("cam-1");
        },
        90s));
    ASSERT_TRUE(frames_until([this] { return video("GStreamer").has_value(); }, 5s));
    const gui::Rect picture = letterbox_rect(*video("GStreamer"));
    // Copies the red, green and blue bytes of the picture, 2 pixels in from its edges, into a
    // string that can be compared whole. The rectangle is fixed once, so both images are cut at
    // the same place.
    const auto crop = [&](const window::RgbaImage& img) {
        std::string bytes;
        for (auto y = static_cast<std::uint32_t>(picture.min.y + 2);
             y < static_cast<std::uint32_t>(picture.max.y - 2); ++y) {
            for (auto x = static_cast<std::uint32_t>(picture.min.x + 2);
                 x < static_cast<std::uint32_t>(picture.max.x - 2); ++x) {
                const std::size_t i = (std::size_t{y} * img.width + x) * 4;
                bytes.append(reinterpret_cast<const char*>(&img.pixels[i]), 3);
            }
        }
        return bytes;
    };
    frame();
    const window::RgbaImage first = win->last_frame();
    shots::save_gallery_shot(first, "wall_live_ffmpeg_1.png");
    // Waits by running frames, so new pictures keep being uploaded and drawn during the second.
    const auto later = std::chrono::steady_clock::now() + 1s;
    (void)frames_until([&] { return std::chrono::steady_clock::now() >= later; });
    const window::RgbaImage second = win->last_frame();
    shots::save_gallery_shot(second, "wall_live_ffmpeg_2.png");
    EXPECT_NE(crop(first), crop(second)) << "the picture did not move in a second";
    bool live_badge = false;
    for (const gui::AccessNode& n : win->ctx().accessibility().nodes()) {
        if (win->ctx().accessibility().text(n.label) == "LIVE") live_badge = true;
    }
    EXPECT_TRUE(live_badge);

    act_now(act::SaveSnapshot{"cam-1"});
    const fs::path png = dir / "live.png";
    ASSERT_TRUE(closed_with(png.string()));
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Snapshot saved") << app->notice->detail;
    std::ifstream in(png, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 24U);
    // PNG stores numbers with the high byte first. After 8 bytes of signature and 8 of length and
    // type, the first chunk holds the width at 16 and the height at 20, hence the 24 bytes asked
    // for above. The cast matters: 640 is 00 00 02 80, and a signed 0x80 would spill into the
    // higher bytes.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24U |
               std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16U |
               std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8U |
               std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
    };
    EXPECT_EQ(be32(16), 640U);
    EXPECT_EQ(be32(20), 360U);

    // The first toggle asks for a file and starts recording once the dialog is answered; the
    // second one, below, stops it without a dialog.
    act_now(act::ToggleRecording{"cam-1"});
    const fs::path mp4 = dir / "live.mp4";
    ASSERT_TRUE(closed_with(mp4.string()));
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Recording started") << app->notice->detail;
    // ffmpeg opens the file once it has probed the stream; then 3 s.
    ASSERT_TRUE(frames_until([&] { return fs::exists(mp4); }, 30s));
    const auto stop_at = std::chrono::steady_clock::now() + 3s;
    (void)frames_until([&] { return std::chrono::steady_clock::now() >= stop_at; });
    act_now(act::ToggleRecording{"cam-1"});
    // No frame runs between the stop and this check, so the file must be finished when the action
    // returns.
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Recording saved") << app->notice->detail;
    // The output is the bare number of seconds, written to a file together with any error text.
    // Text that is not a number reads as 0 and fails the check, which then prints it.
    const std::string probe =
        fmt::format("ffprobe -v error -show_entries format=duration -of csv=p=0 '{}' > '{}' 2>&1",
                    mp4.string(), (dir / "duration.txt").string());
    ASSERT_EQ(std::system(probe.c_str()), 0);
    std::ifstream duration_file(dir / "duration.txt");
    const std::string report{std::istreambuf_iterator<char>(duration_file), {}};
    // Half a second less than the 3 s waited, to allow for the time ffmpeg needs to start and
    // stop.
    EXPECT_GE(std::atof(report.c_str()), 2.5)
        << report << " for " << fs::file_size(mp4) << " bytes";
}

}  // namespace
}  // namespace ondrel::wall
