// bench-links: app-application test-fake-portal
// The dispatcher: a search keystroke in the packet table over 25,000 records
// (the frame's commit, the filter and the kept selection; goal under 8 ms),
// and 1,000 mixed actions that start no job (goal under 1 ms).
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../app/cameras/tests/fakes.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/test_support/scripted_chooser.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;
using namespace ondrel::application;

// The app is declared last and so destroyed first, while the harness and the textures it was given
// still exist. Its draw callback keeps `this`, so a BenchApp has to stay where it was built.
struct BenchApp {
    gui::testing::Harness harness;
    cameras::FakeTextureStore textures;
    std::string search;  // what the search field holds in the next frame
    std::unique_ptr<DiagnosticsApp> app;

    BenchApp() {
        const auto file = bench::bench_dir("action-dispatch") / "settings.json";
        // Settings left by an earlier run would otherwise change the starting state.
        std::filesystem::remove(file);
        AppServices services{
            settings::SettingsStore(file), std::nullopt,
            [](std::function<void()>) { return std::make_unique<cameras::FakeMonitor>(); },
            std::make_shared<test_support::ScriptedFileChooser>()};
        // The callback stands in for the drawing: it writes the search text into the draft, as a
        // typed key would, and returns no actions.
        app = create_app(
            harness.ctx, std::nullopt,
            [this](gui::Ui&, const AppSnapshot&, ViewState& draft) {
                draft.packet_query.query = search;
                return std::vector<Action>{};
            },
            textures, std::move(services));
        // One frame runs here so that the work of the first update stays out of the measurements.
        harness.frame([this](gui::Ui& ui) { app->update(ui); });
    }
};

void BM_SearchKeystroke25k(benchmark::State& state) {
    BenchApp bench_app;
    bench_app.app->apply_session(bench::session_at_bounds());
    // This id begins with both search texts used below, so the selected packet can match under
    // either.
    bench_app.app->view.selected_packet = "rtp-1234";
    // Typing one more digit, then taking it back: every frame changes the query.
    const std::string texts[] = {"rtp-12", "rtp-123"};
    std::size_t next = 0;
    for (auto _ : state) {
        // The index runs 0, 1, 0, 1, so no two frames in a row hold the same query.
        bench_app.search = texts[next++ % 2];
        bench_app.harness.frame([&](gui::Ui& ui) {
            // Only the update is timed, not the harness's work around it; the time reported here
            // counts because the benchmark is registered with UseManualTime.
            const auto start = std::chrono::steady_clock::now();
            bench_app.app->update(ui);
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        });
    }
    state.counters["visible_rows"] = static_cast<double>(bench_app.app->packet_rows.size());
}
BENCHMARK(BM_SearchKeystroke25k)->UseManualTime()->Unit(benchmark::kMillisecond);

std::vector<Action> mixed_actions() {
    std::vector<Action> actions;
    actions.reserve(1000);
    // Each round adds ten actions and the size is checked once a round, so 100 rounds give exactly
    // 1000. A number of actions per round that does not divide 1000 would overshoot. The tab
    // values run from 0 to 3.
    for (int i = 0; actions.size() < 1000; ++i) {
        actions.emplace_back(actions::SetTab{static_cast<WorkspaceTab>(i % 4)});
        actions.emplace_back(actions::PinBaseline{});
        actions.emplace_back(actions::DismissNotice{});
        actions.emplace_back(actions::SwapBaseline{});
        actions.emplace_back(actions::ClearBaseline{});
        actions.emplace_back(actions::CopyText{"Recipe", "ffplay -rtsp_transport tcp rtsp://h/s"});
        actions.emplace_back(actions::Export{exports::ExportKind::Json});
        actions.emplace_back(actions::WatchCamera{"cam-9"});
        actions.emplace_back(actions::StopWatching{"cam-9"});
        actions.emplace_back(actions::AddCamera{});
    }
    return actions;
}

void BM_Dispatch1000MixedActions(benchmark::State& state) {
    BenchApp bench_app;
    DiagnosticsApp& app = *bench_app.app;
    gui::Context& ctx = bench_app.harness.ctx;
    for (auto _ : state) {
        // Dispatching moves out of the actions, so each iteration needs a new list, built while
        // the clock stands still. The app itself is kept, and its state carries over from one
        // iteration to the next.
        state.PauseTiming();
        std::vector<Action> actions = mixed_actions();
        state.ResumeTiming();
        for (Action& action : actions) {
            benchmark::DoNotOptimize(app.dispatch_action(std::move(action), ctx));
        }
    }
}
BENCHMARK(BM_Dispatch1000MixedActions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
