// A desktop without a file chooser (a private bus with no portal on it), the
// real application drawn by the main window over the headless harness: Open
// PCAP, Ctrl+O and every Export row each say so on the status bar, the
// opening ones with the other ways to open a capture.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../../../app/cameras/tests/fakes.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kOpenWarning =
    "No file chooser available \u2014 Install a desktop portal with a file-chooser backend "
    "(such as xdg-desktop-portal-gtk), or open a capture by argument or by dropping it on the "
    "window.";
constexpr std::string_view kSaveWarning =
    "No file chooser available \u2014 Install a desktop portal with a file-chooser backend "
    "(such as xdg-desktop-portal-gtk) to choose where to save.";

class NoChooser : public ::testing::Test {
  public:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ondrel-no-chooser-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        h.screen = {1380.0F, 860.0F};
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        services.camera_monitor = [](std::function<void()>) {
            return std::make_unique<cameras::FakeMonitor>();
        };
        services.file_chooser = std::make_shared<platform::PortalFileChooser>(bus.address());
        app = application::create_app(
            h.ctx, std::nullopt,
            [this](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                status = std::string(s.status_text);
                return show_main_window(ui, s, d);
            },
            textures, std::move(services));
        app->view.show_startup = false;
        settle();
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }

    void frame() {
        h.frame([this](gui::Ui& ui) { app->update(ui); });
    }
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }
    // The centre of the last frame's widget with that name and role.
    std::optional<gui::Vec2> find(std::string_view label, gui::Role role) const {
        const gui::AccessibilityLog& log = h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && n.role == role) return n.rect.center();
        }
        return std::nullopt;
    }
    void click(std::string_view label, gui::Role role) {
        const std::optional<gui::Vec2> at = find(label, role);
        ASSERT_TRUE(at) << "no widget named " << label;
        h.click(*at);
        settle();
    }
    // Frames until the chooser has answered and its notice is on the status bar.
    ::testing::AssertionResult warned(std::string_view warning) {
        return gui::testing::frames_until(
            [this] { frame(); }, [this, warning] { return status == warning; },
            gui::testing::FrameBudget::lasting(10s, 2ms), "the chooser's warning");
    }

    test_support::FakePortalBus bus{test_support::FakePortalOptions::without_portal()};
    gui::testing::Harness h;
    fs::path dir;
    cameras::FakeTextureStore textures;
    std::unique_ptr<application::DiagnosticsApp> app;
    std::string status;
};

TEST_F(NoChooser, OpenPcapCtrlOAndEveryExportRowWarnOnTheStatusBar) {
    ::testing::internal::CaptureStderr();
    (void)app->dispatch_action(application::actions::LoadExampleTrace{}, h.ctx);
    settle();
    ASSERT_FALSE(app->session.rtp_packets.empty()) << status;
    const std::uint64_t generation = app->generation;

    const auto dismiss = [this] {
        app->notice.reset();
        settle();
        ASSERT_NE(status, kOpenWarning);
        ASSERT_NE(status, kSaveWarning);
    };
    click("Open PCAP", gui::Role::Button);
    EXPECT_TRUE(warned(kOpenWarning)) << "Open PCAP: " << status;
    dismiss();
    h.key(gui::Key::O, gui::Modifiers{.ctrl = true});
    EXPECT_TRUE(warned(kOpenWarning)) << "Ctrl+O: " << status;
    for (const std::string_view row :
         {"JSON Telemetry (.json)", "PDF Proof Report (.pdf)", "Interactive HTML (.html)",
          "Markdown Report (.md)", "Shareable Archive (.odsession)", "Raw Annex-B (.h264)"}) {
        dismiss();
        click("Export", gui::Role::Button);
        click(row, gui::Role::MenuItem);
        EXPECT_TRUE(warned(kSaveWarning)) << row << ": " << status;
    }
    (void)::testing::internal::GetCapturedStderr();
    // Nothing else happened: no file was opened and no export started.
    EXPECT_EQ(app->generation, generation);
    EXPECT_FALSE(app->export_job);
    EXPECT_TRUE(app->settings.recent_sources.empty());
}

}  // namespace
}  // namespace ondrel::shell
