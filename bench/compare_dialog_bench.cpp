// bench-links: ui-shell-compare app-application engine-diagnosis
// The A/B dialog: one frame of it in the headless harness with both sessions
// at the bounds of a capture, the baseline's diagnosis included (goal under
// 4 ms), and that diagnosis alone.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

#include "../app/cameras/tests/fakes.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/compare/compare_modal.hpp"
#include "ondrel/diagnosis/baseline_comparison.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;
using namespace ondrel::application;
using Clock = std::chrono::steady_clock;

// Runs the application in the harness with the compare dialog as its drawing callback, and reports
// just the time spent in that callback, not the rest of the frame. The sessions, the comparison
// and the open dialog are put in place first, then a few untimed frames let the state settle. The
// callback adds to a shared total, which the loop clears before each frame and hands over as that
// iteration's time.
void BM_CompareDialogFrameAtBounds(benchmark::State& state) {
    gui::testing::Harness harness;
    harness.screen = {1380.0F, 860.0F};
    cameras::FakeTextureStore textures;
    const auto file = bench::bench_dir("compare-dialog") / "settings.json";
    // Removes what an earlier run may have left, so saved settings can't change what is measured.
    std::filesystem::remove(file);
    AppServices services;
    services.settings_store = settings::SettingsStore(file);
    services.camera_monitor = [](std::function<void()>) {
        return std::make_unique<cameras::FakeMonitor>();
    };
    // Captured by reference in the callback below, so it is declared before app and outlives it.
    double seconds = 0.0;
    auto app = create_app(
        harness.ctx, std::nullopt,
        [&](gui::Ui& ui, const AppSnapshot& s, ViewState& d) {
            std::vector<Action> actions;
            const auto start = Clock::now();
            compare::show_compare_modal(ui, s, d, actions);
            // Added up rather than assigned, because a frame can take more than one pass and each
            // draw of the dialog counts.
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            return actions;
        },
        textures, std::move(services));
    model::StreamSession baseline = bench::session_at_bounds();
    baseline.source = model::ProbeSource{model::ProbeSource::Sample{"Baseline at bounds"}};
    app->apply_session(bench::session_at_bounds());
    app->baseline = baseline;
    // Reads app->session, so it has to follow apply_session; otherwise the baseline would be
    // compared with the session held before.
    app->comparison = diagnosis::compare_with_baseline(*app->baseline, app->session);
    // Keeps the startup dialog out of the frames, leaving the compare dialog as the one open.
    app->view.show_startup = false;
    app->view.active_modal = ActiveModal::Compare;
    for (int i = 0; i < 5; ++i) harness.frame([&](gui::Ui& ui) { app->update(ui); });
    for (auto _ : state) {
        // Drops the time gathered by the warm-up frames or the previous iteration.
        seconds = 0.0;
        harness.frame([&](gui::Ui& ui) { app->update(ui); });
        state.SetIterationTime(seconds);
    }
    // Had the dialog closed along the way, the times would no longer describe an open one, so the
    // result is marked as an error.
    if (app->view.active_modal != ActiveModal::Compare) state.SkipWithError("the dialog closed");
}
BENCHMARK(BM_CompareDialogFrameAtBounds)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DiagnoseBaselineAtBounds(benchmark::State& state) {
    // Built once outside the loop, so making the session is not part of the diagnosis time.
    const model::StreamSession session = bench::session_at_bounds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(diagnosis::diagnose_session(session));
    }
}
BENCHMARK(BM_DiagnoseBaselineAtBounds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
