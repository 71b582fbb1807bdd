// bench-links: ui-overview app-application app-i18n engine-diagnosis engine-export
//
// One pass of the Diagnosis page in the headless toolkit (goal under 3 ms),
// with the example trace grown to a capture's bounds: 25,000 RTP records,
// 360 access units in the GOP preview, 601 telemetry points, 40 handshake
// steps, five findings and the five recipes; and the allocations per pass.
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/overview/overview_workspace.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;

model::StreamSession page_session() {
    model::StreamSession s = bench::session_at_bounds();
    const auto steps = s.handshake;
    s.handshake.clear();
    for (std::size_t i = 0; i < 40; ++i) s.handshake.push_back(steps[i % steps.size()]);
    const auto findings = s.findings;
    while (s.findings.size() < 5)
        s.findings.push_back(findings[s.findings.size() % findings.size()]);
    return s;
}

void BM_OverviewPassAtBounds(benchmark::State& state) {
    const model::StreamSession session = page_session();
    const diagnosis::DiagnosisSummary verdict = diagnosis::diagnose_session(session);
    const std::vector<exports::ClientRecipe> recipes = exports::build_client_recipes(session);
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    const settings::Settings settings;
    const std::unordered_map<std::string, live::CameraWatchStatus> watch;
    const std::unordered_map<std::string, cameras::TextureId> textures;
    application::ViewState draft;

    gui::testing::Harness h;
    h.screen = {1380.0F, 860.0F};
    ecomp::install_fonts(h.ctx);
    ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    std::vector<application::Action> actions;
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(tokens, ui);
        application::AppSnapshot snap =
            application::snapshot_of(session, verdict, settings, watch, textures);
        snap.recipes = recipes;
        snap.baseline = &baseline;
        snap.active_tab = application::WorkspaceTab::Overview;
        actions.clear();
        overview::show_overview_workspace(ui, snap, draft, actions);
    };
    for (int i = 0; i < 5; ++i) h.frame(build);
    // The pointer over the GOP preview, as while reading it.
    h.move({1000.0F, 500.0F});
    h.frame(build);
    std::size_t allocations = 0;
    std::size_t passes = 0;
    for (auto _ : state) {
        const std::size_t before = bench::alloc_counter.allocations.load();
        h.frame(build);
        allocations += bench::alloc_counter.allocations.load() - before;
        ++passes;
    }
    state.counters["allocs_per_pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(passes));
}
BENCHMARK(BM_OverviewPassAtBounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
