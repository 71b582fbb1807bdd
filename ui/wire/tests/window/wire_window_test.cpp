// The Wire & RTP workspace in a real window under Xvfb with the real
// application: the example trace in RTP mode with a marked packet in the
// inspector, in both themes, and in RTCP mode; written under the build's
// screenshot folder for looking at.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/window/native_window.hpp"
#include "ondrel/wire/wire_workspace.hpp"
#include "xvfb.hpp"

namespace ondrel::wire {
namespace {

namespace fs = std::filesystem;
namespace shots = window::testing;

struct WireWindow : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
        dir = fs::temp_directory_path() / ("ondrel-wire-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
        o.inner_size = {1000.0F, 700.0F};  // inside the test server's screen
        o.state_file = dir / "window-state.json";
        o.capture_frames = true;
        o.desktop_theme_bus.reset();
        auto opened = window::NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        win = std::move(*opened);
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        app = application::create_app(
            win->ctx(), std::nullopt,
            [this](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                std::vector<application::Action> actions;
                // The theme and page background the main window would give.
                const ecomp::ThemeTokens tokens =
                    dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
                (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& page) {
                    page.painter().rect_filled(page.max_rect(), {}, tokens.background);
                    show_wire_workspace(page, s, d, actions);
                });
                return actions;
            },
            textures, std::move(services));
        app->view.show_startup = false;
        app->active_tab = application::WorkspaceTab::Wire;
    }
    void TearDown() override {
        app.reset();
        win.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
    void frames(int n) {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        for (int i = 0; i < n; ++i) {
            if (!win->step(build, std::chrono::milliseconds(0))) win->run_frame(build);
        }
    }

    std::optional<shots::Xvfb> server;
    fs::path dir;
    cameras::FakeTextureStore textures;
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<application::DiagnosticsApp> app;
    bool dark = true;
};

TEST_F(WireWindow, RtpModeWithInspectorAndRtcpMode) {
    app->apply_session(diagnosis::build_example_session());
    // A marked packet with a continuity warning when the trace has one, so the
    // inspector shows every badge kind it can.
    const auto& packets = app->session.rtp_packets;
    for (const model::RtpPacketRecord& p : packets) {
        if (p.marker) app->view.selected_packet = p.id;
        if (p.marker && p.warning) break;
    }
    app->view.selected_message = "rtsp-6";
    for (const bool dark_theme : {true, false}) {
        dark = dark_theme;
        frames(6);
        const window::RgbaImage img = win->last_frame();
        shots::save_gallery_shot(img, dark_theme ? "wire_rtp_dark.png" : "wire_rtp_light.png");
        // The raw message box shows the chart background.
        EXPECT_TRUE(shots::colours_in(img).contains(dark_theme ? 0x0B0E13U : 0xF1F5F9U));
    }

    dark = true;
    app->view.show_rtcp = true;
    frames(6);
    shots::save_gallery_shot(win->last_frame(), "wire_rtcp_dark.png");
}

}  // namespace
}  // namespace ondrel::wire
