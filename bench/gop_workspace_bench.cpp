// bench-links: ui-gop app-application app-i18n ecomp-core gui-toolkit engine-diagnosis
// engine-session
//
// One pass of the GOP & Codec tab in the headless toolkit over the example
// trace grown to a capture's bounds (360 access units) with the All window,
// so every bar is drawn, a frame with warnings selected and the pointer over
// a bar; and the same with the 24-frame window and its navigation.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gop/gop_workspace.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;

void run(benchmark::State& state, std::uint64_t window) {
    const model::StreamSession session = bench::session_at_bounds();
    const diagnosis::DiagnosisSummary diagnosis;
    const settings::Settings settings;
    const std::unordered_map<std::string, live::CameraWatchStatus> watch;
    const std::unordered_map<std::string, cameras::TextureId> textures;
    application::ViewState view;
    view.gop_window = window == 0 ? session.access_units.size() : window;
    view.gop_window_start = window == 0 ? 0 : 100;
    view.selected_frame = 120;

    gui::testing::Harness h;
    h.screen = {1380.0F, 860.0F};
    ecomp::install_fonts(h.ctx);
    ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    std::vector<application::Action> actions;
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(tokens, ui);
        application::AppSnapshot snapshot =
            application::snapshot_of(session, diagnosis, settings, watch, textures);
        snapshot.active_tab = application::WorkspaceTab::Gop;
        gui::UiBuilder b;
        b.max_rect = gui::Rect::from_min_size({0.0F, 120.0F}, {1380.0F, 710.0F});
        (void)ui.child(std::move(b), [&](gui::Ui& c) {
            application::ViewState draft = view;
            actions.clear();
            gop::show_gop_workspace(c, snapshot, draft, actions);
        });
    };
    h.move({600.0F, 300.0F});
    h.settle(build, 4);
    for (auto _ : state) h.frame(build);
    state.counters["access_units"] = static_cast<double>(session.access_units.size());
}

void BM_GopTabAllWindow(benchmark::State& state) {
    run(state, 0);
}
BENCHMARK(BM_GopTabAllWindow)->Unit(benchmark::kMillisecond);

void BM_GopTabZoomed24(benchmark::State& state) {
    run(state, 24);
}
BENCHMARK(BM_GopTabZoomed24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
