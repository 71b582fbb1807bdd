// The dock in a real window under Xvfb, dark theme on the left and light on
// the right, written under the build's screenshot folder for looking at.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "dock_fixture.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::wall::testing {
namespace {

namespace shots = window::testing;

struct DockGallery : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
    }
    // The dock of `f` in both themes, each half with its own copy of the draft.
    void shoot(const std::string& file, DockFixture& f) {
        const auto dir =
            std::filesystem::temp_directory_path() / ("ondrel-dock-" + std::to_string(::getpid()));
        auto opened = shots::open_gallery_window("Ondrel wall dock", {700.0F, 860.0F}, dir);
        ASSERT_TRUE(opened) << opened.error();
        ecomp::add_font_catalog((*opened)->ctx(), i18n::product_catalog_tables());
        shots::run_themed_halves(**opened, [&](gui::Ui& c, const ecomp::ThemeTokens& k) {
            (void)ecomp::show_with_scoped_theme(c, k, [&](gui::Ui& p) {
                p.painter().rect_filled(p.max_rect(), {}, k.surface);
                application::ViewState draft = f.draft;
                std::vector<Action> actions;
                show_wall_dock(p, f.snapshot(), draft, actions);
            });
        });
        const window::RgbaImage img = (*opened)->last_frame();
        shots::save_gallery_shot(img, file);
        opened->reset();
        std::filesystem::remove_all(dir);
    }
    std::optional<shots::Xvfb> server;
};

TEST_F(DockGallery, Empty) {
    DockFixture f;
    shoot("wall_dock_empty.png", f);
}

TEST_F(DockGallery, DiscoveredCamerasAndAFilledForm) {
    DockFixture f;
    for (int i = 1; i <= 12; ++i) f.discovered.push_back(discovered_camera(i));
    f.discovered[0].name = "Lobby entrance, north side, second floor landing camera";
    f.draft.camera_name = "Gate";
    f.draft.camera_host = "192.168.1.100";
    f.draft.camera_template = 3;
    f.draft.camera_stream = 1;
    f.draft.probe_username = "admin";
    f.draft.probe_password = "not shown";
    shoot("wall_dock_discovered.png", f);
}

TEST_F(DockGallery, SavedCamerasInEveryState) {
    DockFixture f;
    f.scanning = true;
    const live::WatchStatus states[] = {live::WatchStatus::Connecting, live::WatchStatus::Live,
                                        live::WatchStatus::Reconnecting, live::WatchStatus::Error};
    f.settings.saved_cameras = {saved_camera(1), saved_camera(2), saved_camera(3), saved_camera(4),
                                saved_camera(5)};
    for (int i = 0; i < 4; ++i) {
        live::CameraWatchStatus s;
        s.camera_id = "cam-" + std::to_string(i + 2);
        s.status = states[i];
        f.watch.emplace(s.camera_id, s);
    }
    f.draft.selected_camera = "cam-3";
    f.draft.camera_host = "rtsp://admin:hunter2@10.0.0.3/live";
    shoot("wall_dock_saved.png", f);
}

}  // namespace
}  // namespace ondrel::wall::testing
