// The dialog in a real window under Xvfb with the real application: the
// example trace against its baseline in both themes, and the guide with
// nothing loaded. The photographs land under build/ci/screenshots.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::compare {
namespace {

namespace fs = std::filesystem;
namespace shots = window::testing;

// Packs one pixel as 0xRRGGBB so it compares directly with hex colours; the fourth byte of each
// pixel is left out. Fractions are cut off, so (2.5, 1.0) in an image 10 wide reads column 2 of
// row 1, at byte (10 + 2) * 4 = 48. The point must lie inside the image.
std::uint32_t pixel(const window::RgbaImage& img, float x, float y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4;
    return std::uint32_t{img.pixels[i]} << 16U | std::uint32_t{img.pixels[i + 1]} << 8U |
           img.pixels[i + 2];
}

struct CompareWindow : ::testing::Test {
    void SetUp() override {
        // The skip leaves SetUp here, but TearDown still runs, with app and win null and dir
        // empty.
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
        // The process id keeps test processes running at the same time out of each other's
        // directory; the removal below clears what an earlier process with the same id left
        // behind.
        dir = fs::temp_directory_path() / ("ondrel-compare-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
        o.inner_size = {1000.0F, 760.0F};
        o.state_file = dir / "window-state.json";
        // The tests read their picture back through last_frame().
        o.capture_frames = true;
        o.desktop_theme_bus.reset();
        auto opened = window::NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        win = std::move(*opened);
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        services.camera_monitor = [](std::function<void()>) {
            return std::make_unique<cameras::FakeMonitor>();
        };
        app = application::create_app(win->ctx(), std::nullopt, shell::show_main_window, textures,
                                      std::move(services));
    }
    // The application goes before the window whose context it was created with. The server is left
    // to the fixture's own destruction.
    void TearDown() override {
        app.reset();
        win.reset();
        // dir is still empty when SetUp stopped before naming it.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs n passes without waiting for events: when step() returns false, run_frame() runs the
    // pass instead, so an idle window still advances.
    void frames(int n) {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        for (int i = 0; i < n; ++i) {
            if (!win->step(build, std::chrono::milliseconds(0))) win->run_frame(build);
        }
    }
    // The first widget with that name: the session cards' badges come
    // before the table's column titles.
    std::optional<gui::Rect> rect_of(std::string_view label) const {
        // The whole label has to match. An absent label gives nullopt, which the tests use as
        // their check that a text is on screen.
        const gui::AccessibilityLog& log = win->ctx().accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) return n.rect;
        }
        return std::nullopt;
    }

    // Declared first and so destroyed last, after the window that is shown on it.
    std::optional<shots::Xvfb> server;
    fs::path dir;
    cameras::FakeTextureStore textures;
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<application::DiagnosticsApp> app;
};

TEST_F(CompareWindow, ExampleAgainstItsBaselineInBothThemes) {
    frames(1);
    ASSERT_FALSE(app->dispatch_action(application::actions::LoadExampleTrace{}, win->ctx()));
    app->view.active_modal = application::ActiveModal::Compare;
    for (const bool dark : {true, false}) {
        app->settings.theme =
            dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light;
        // The theme is written straight into the settings, so passes have to run before the
        // picture shows it. The picture and the rectangles looked up below both come from the last
        // of them.
        frames(6);
        const window::RgbaImage img = win->last_frame();
        shots::save_gallery_shot(img,
                                 dark ? "compare_dialog_dark.png" : "compare_dialog_light.png");
        // Baseline A's bar in amber along its card's left edge, Active B's in
        // the accent colour along its own.
        const auto a = rect_of("Baseline A");
        const auto b = rect_of("Active B");
        ASSERT_TRUE(a && b);
        // The label starts 14 points inside its card, and 1.5 more lands within the bar: a label
        // at x = 40 samples 27.5, which is column 27. Points serve as pixel positions unchanged,
        // so this relies on a scale of one pixel per point.
        const float a_bar = a->min.x - 14.0F + 1.5F;
        const float b_bar = b->min.x - 14.0F + 1.5F;
        EXPECT_EQ(pixel(img, a_bar, a->center().y), dark ? 0xF59E0BU : 0xD97706U);
        // Only a difference from A's bar is checked here, not the exact accent colour.
        EXPECT_NE(pixel(img, b_bar, b->center().y), pixel(img, a_bar, a->center().y));
        EXPECT_TRUE(rect_of("RTP LOSS"));
        EXPECT_TRUE(rect_of("Copy A/B Diff"));
    }
}

TEST_F(CompareWindow, GuideWithoutASession) {
    // No trace is loaded first, so the dialog has no session to compare and shows its guide.
    app->view.active_modal = application::ActiveModal::Compare;
    frames(6);
    shots::save_gallery_shot(win->last_frame(), "compare_dialog_guide.png");
    EXPECT_TRUE(rect_of("Open PCAP"));
    EXPECT_TRUE(rect_of("Load Example Trace"));
    EXPECT_TRUE(rect_of("No baseline pinned yet"));
}

}  // namespace
}  // namespace ondrel::compare
