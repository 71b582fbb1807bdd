// The first run under Xvfb with the real window, application and worker: the
// startup dialog greets a start without a source, a typed URL is probed with
// GStreamer's server and its progress shows in the empty state, the example
// and a recent capture open, Preferences and About show, and the About link
// reaches the desktop's opener. Each state is photographed.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "dialogs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "shell_window_fixture.hpp"

namespace ondrel::shell {
namespace {

using namespace testing;

struct FirstRun : ShellWindow {
    // The hero's fill, just inside its frame left of the brand mark.
    std::uint32_t hero_fill() {
        const std::optional<gui::Rect> title =
            rect_of("Watch, record & troubleshoot any IP camera locally");
        EXPECT_TRUE(title);
        if (!title) return 0;
        const window::RgbaImage img = win->last_frame();
        const float x = title->min.x - 8.0F - 38.0F - 14.0F + 5.0F;
        return pixel(img, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(title->min.y));
    }
    void settle() {
        for (int i = 0; i < 4; ++i) frame();
    }
    void write_settings(const settings::Settings& s) {
        ASSERT_TRUE(settings::SettingsStore(dir / "settings.json").save(s));
    }
};

TEST_F(FirstRun, TypedUrlIsProbedWithItsProgressInTheEmptyState) {
    rtsp_testing::GStreamerOptions options;
    options.codec = "h264";
    rtsp_testing::GStreamerServer rtsp(options);
    if (rtsp.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    open();
    settle();
    ASSERT_TRUE(shown("Enter Studio"));
    for (const bool dark : {true, false}) {
        app->settings.theme =
            dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light;
        settle();
        EXPECT_EQ(hero_fill(), dark ? 0x0F1722U : 0xECF6FEU);
        shots::save_gallery_shot(win->last_frame(),
                                 dark ? "startup_dialog_dark.png" : "startup_dialog_light.png");
    }
    app->settings.theme = settings::ThemePreference::Dark;
    settle();

    click("rtsp://user:pass@192.168.1.100:554/stream");
    const std::string typed =
        "rtsp://user:pa%20ss@127.0.0.1:" + std::to_string(rtsp.port()) + "/live";
    type(typed);
    EXPECT_EQ(app->view.probe_url, typed);
    click("Run Probe");
    EXPECT_FALSE(app->view.show_startup);
    EXPECT_FALSE(shown("Enter Studio"));
    ASSERT_TRUE(frames_until([&] { return shown(rtsp.url()); }));
    EXPECT_FALSE(shown(typed));
    EXPECT_TRUE(shown("Stop"));
    ASSERT_TRUE(frames_until([&] { return app->progress && app->progress->packets > 0; }));
    settle();
    shots::save_gallery_shot(win->last_frame(), "empty_state_probe.png");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Diagnosis complete", 0) == 0; }))
        << "last status: " << status;
    EXPECT_FALSE(shown("Stop"));
}

TEST_F(FirstRun, ExampleTraceLoadsAndTheEmptyStateIdles) {
    open();
    settle();
    // Closed without a choice: the Diagnosis tab offers the ways in.
    click("Enter Studio");
    EXPECT_FALSE(app->view.show_startup);
    app->active_tab = application::WorkspaceTab::Overview;
    settle();
    EXPECT_TRUE(shown("No Stream Probe Loaded Yet"));
    EXPECT_TRUE(shown("Live Wall"));
    shots::save_gallery_shot(win->last_frame(), "empty_state_idle.png");

    app->view.show_startup = true;
    settle();
    click("Example Trace");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Example trace loaded", 0) == 0; }))
        << "last status: " << status;
    EXPECT_FALSE(shown("Enter Studio"));
}

TEST_F(FirstRun, RecentCaptureOpensAndAVanishedOneFails) {
    settings::Settings s;
    const std::string capture = std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap";
    const std::string gone = (dir / "gone.pcap").string();
    s.recent_sources = {
        {settings::SourceKind::PcapFile, "gone.pcap", gone, model::Transport::AutoDual},
        {settings::SourceKind::PcapFile, "h264-tcp-interleaved.pcap", capture,
         model::Transport::AutoDual},
    };
    write_settings(s);
    open();
    settle();
    ASSERT_TRUE(shown("Recent Cameras & Captures"));
    click("gone.pcap");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Operation failed", 0) == 0; }))
        << "last status: " << status;
    EXPECT_EQ(app->settings.recent_sources.size(), 2U);

    app->view.show_startup = true;
    settle();
    click("h264-tcp-interleaved.pcap");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Diagnosis complete", 0) == 0; }))
        << "last status: " << status;
}

TEST_F(FirstRun, PreferencesAndAboutShowAndTheLinkReachesTheOpener) {
    // A stand-in opener first on PATH records what it is asked to open.
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path record = dir / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string old_path = path != nullptr ? path : "";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

    open();
    settle();
    click("Enter Studio");
    app->view.active_modal = application::ActiveModal::Settings;
    settle();
    ASSERT_TRUE(shown("简体中文"));
    ASSERT_TRUE(shown("Русский"));
    shots::save_gallery_shot(win->last_frame(), "preferences_dialog.png");
    click("Close");
    EXPECT_EQ(app->view.active_modal, application::ActiveModal::None);

    app->view.active_modal = application::ActiveModal::About;
    settle();
    shots::save_gallery_shot(win->last_frame(), "about_dialog.png");
    click(kMakerPageUrl);
    std::string opened;
    ASSERT_TRUE(frames_until(
        [&] {
            std::ifstream in(record);
            opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return !opened.empty();
        },
        20s));
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(opened, kMakerPageUrl);
}

// Where each labelled widget of the last frame lies.
std::map<std::string, gui::Rect> labelled_rects(const gui::AccessibilityLog& log) {
    std::map<std::string, gui::Rect> rects;
    for (const gui::AccessNode& n : log.nodes()) {
        const std::string_view label = log.text(n.label);
        if (!label.empty()) rects.emplace(label, n.rect);
    }
    return rects;
}

// How many pixels of two frames differ by more than `tolerance` in a channel.
std::size_t pixels_apart(const window::RgbaImage& a, const window::RgbaImage& b, int tolerance) {
    std::size_t apart = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.pixels.size(), b.pixels.size()); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}) > tolerance) {
                ++apart;
                break;
            }
        }
    }
    return apart;
}

// The first frame at start, drawn on its own, uses what its passes measured
// (the dialog's size, its tiles' texts, the scroll areas' content): every
// widget lies where the frames after it put it.
TEST_F(FirstRun, TheFirstFrameShowsTheStartupDialogAsTheFramesAfterIt) {
    // The least window: the dialog's body takes the height its footer leaves.
    window_size = {980.0F, 620.0F};
    open();
    frame();
    const std::map<std::string, gui::Rect> first = labelled_rects(win->ctx().accessibility());
    const std::uint32_t first_fill = hero_fill();
    shots::save_gallery_shot(win->last_frame(), "startup_first_frame.png");
    const window::RgbaImage first_image = win->last_frame();
    settle();
    // The atlas baked for every language meanwhile may shade a glyph's edge
    // a step differently; nothing moved.
    ASSERT_EQ(win->last_frame().pixels.size(), first_image.pixels.size());
    EXPECT_EQ(pixels_apart(first_image, win->last_frame(), 8), 0U);
    const std::map<std::string, gui::Rect> settled = labelled_rects(win->ctx().accessibility());
    ASSERT_TRUE(first.contains("Enter Studio"));
    std::size_t compared = 0;
    for (const auto& [label, rect] : first) {
        const auto later = settled.find(label);
        if (later == settled.end()) continue;
        EXPECT_EQ(rect, later->second) << label;
        ++compared;
    }
    EXPECT_GE(compared, 10U);
    EXPECT_EQ(first_fill, hero_fill());
}

TEST_F(FirstRun, CompactDensityPhotograph) {
    open([](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
        ecomp::ThemeTokens t = product_tokens(s.settings.theme, ui.ctx().system_theme());
        t.comfortable = false;
        ecomp::apply_theme(t, ui);
        std::vector<application::Action> actions;
        show_startup_dialog(ui, s, d, actions);
        return actions;
    });
    settle();
    EXPECT_EQ(hero_fill(), 0x0F1722U);
    shots::save_gallery_shot(win->last_frame(), "startup_dialog_compact.png");
}

}  // namespace
}  // namespace ondrel::shell
