// bench-links: ui-wall app-application app-i18n
// The wall dock: one headless frame with 64 discovered and 16 saved cameras,
// a few of them watched and one selected (goal under 1 ms a pass).
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/wall/wall_dock.hpp"

namespace {

using namespace ondrel;

void BM_WallDockPass(benchmark::State& state) {
    gui::testing::Harness harness;
    harness.screen = {1380.0F, 860.0F};
    ecomp::install_fonts(harness.ctx);
    ecomp::add_font_catalog(harness.ctx, i18n::product_catalog_tables());
    const model::StreamSession session = model::StreamSession::empty();
    const diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    const std::unordered_map<std::string, cameras::TextureId> textures;
    std::vector<discovery::DiscoveredCamera> discovered;
    for (int i = 0; i < 64; ++i) {
        const std::string host = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        discovered.push_back({host, "Camera " + std::to_string(i), "Hikvision",
                              "rtsp://" + host + ":554/Streaming/Channels/101", std::nullopt,
                              std::nullopt});
    }
    for (int i = 0; i < 16; ++i) {
        const std::string id = "cam-" + std::to_string(i + 1);
        settings.saved_cameras.push_back({id, "Saved camera " + std::to_string(i + 1),
                                          "rtsp://10.1.0." + std::to_string(i) + "/live", "admin",
                                          model::Transport::Tcp, std::nullopt});
        if (i % 3 == 0) {
            live::CameraWatchStatus s;
            s.camera_id = id;
            s.status = static_cast<live::WatchStatus>(1 + i % 4);
            watch.emplace(id, s);
        }
    }
    application::ViewState view = application::initial_view_state(settings, false);
    view.camera_host = "192.168.1.100";
    view.selected_camera = "cam-4";
    application::AppSnapshot snapshot =
        application::snapshot_of(session, diagnosis, settings, watch, textures);
    snapshot.discovered = discovered;
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    const auto build = [&](gui::Ui& root) {
        ecomp::apply_theme(tokens, root);
        gui::UiBuilder pane;
        pane.id_salt = gui::Id::from_text("dock-pane");
        pane.max_rect = gui::Rect{{12.0F, 10.0F}, {332.0F, 850.0F}};
        gui::Ui ui = root.new_child(std::move(pane));
        application::ViewState draft = view;
        std::vector<application::Action> actions;
        wall::show_wall_dock(ui, snapshot, draft, actions);
        benchmark::DoNotOptimize(actions);
    };
    for (int i = 0; i < 5; ++i) harness.frame(build);
    for (auto _ : state) harness.frame(build);
}
BENCHMARK(BM_WallDockPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
