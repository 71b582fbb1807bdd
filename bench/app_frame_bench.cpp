// bench-links: app-application
// The application's frame loop with the drawing stubbed out: an idle pass
// (goal under 20 µs, no allocation beyond the two status texts), a pass
// draining 32 progress events (goal under 50 µs), and applying a session at
// the bounds of a capture (goal under 16 ms).
#include <chrono>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "../app/cameras/tests/fakes.hpp"
#include "alloc_counter.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;
using namespace ondrel::application;

// The app comes last so that it is destroyed before the harness and the textures it was created
// with.
struct BenchApp {
    gui::testing::Harness harness;
    cameras::FakeTextureStore textures;
    std::unique_ptr<DiagnosticsApp> app;

    BenchApp() {
        const auto file = bench::bench_dir("app-frame") / "settings.json";
        // Removes settings from an earlier run, so that every run starts from the same state.
        std::filesystem::remove(file);
        AppServices services{
            settings::SettingsStore(file), std::nullopt,
            [](std::function<void()>) { return std::make_unique<cameras::FakeMonitor>(); },
            nullptr};
        // The draw callback does nothing and returns an empty vector, which allocates nothing, so
        // the allocations counted are those of the update itself.
        app = create_app(
            harness.ctx, std::nullopt,
            [](gui::Ui&, const AppSnapshot&, ViewState&) { return std::vector<Action>{}; },
            textures, std::move(services));
        // Takes the first update out of the measurements, with its one-time work.
        harness.frame([this](gui::Ui& ui) { app->update(ui); });
    }

    // One frame; the time and the allocations of the update alone.
    void timed_frame(benchmark::State& state, std::size_t& allocations) {
        harness.frame([&](gui::Ui& ui) {
            // The counter is read before the clock starts and again after it stops, so reading it
            // costs no measured time. The harness's own allocations around the update stay out of
            // the difference.
            const std::size_t before = bench::alloc_counter.allocations.load();
            const auto start = std::chrono::steady_clock::now();
            app->update(ui);
            const auto end = std::chrono::steady_clock::now();
            allocations += bench::alloc_counter.allocations.load() - before;
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        });
    }
};

void BM_IdleUpdatePass(benchmark::State& state) {
    BenchApp bench_app;
    std::size_t allocations = 0;
    for (auto _ : state) bench_app.timed_frame(state, allocations);
    // An average over all iterations, so an allocation made only now and then shows as a fraction.
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleUpdatePass)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrainProgressEvents32(benchmark::State& state) {
    BenchApp bench_app;
    DiagnosticsApp& app = *bench_app.app;
    // The worker's queue, fed by the benchmark instead of the worker thread.
    auto [sender, receiver] = worker::make_channel<worker::WorkerEvent>(worker::kEventCapacity);
    // The app now reads from the benchmark's channel, while the sender stays in this function and
    // fills it before each frame.
    app.worker.events = std::move(receiver);
    // Has to be set before the loop, which dereferences it to stamp every event with the ticket of
    // the running job.
    app.probe_job = worker::JobTicket{app.generation, 1};
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Sent outside the timed frame, so neither the time nor the allocations for building the
        // events count. The result of try_send is dropped, so the channel needs room for all 32 or
        // the frame drains fewer.
        for (int i = 0; i < 32; ++i) {
            (void)sender.try_send(worker::WorkerEvent{
                worker::WorkerEvent::Progress{*app.probe_job, "Capturing media (1200 RTP pkts)...",
                                              1200, 0.5f, probe::ProbePhase::Tcp}});
        }
        bench_app.timed_frame(state, allocations);
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrainProgressEvents32)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ApplySessionAtBounds(benchmark::State& state) {
    BenchApp bench_app;
    const model::StreamSession bounds = bench::session_at_bounds();
    // Set once before the loop, so each session is applied with a baseline present.
    bench_app.app->baseline = diagnosis::build_sample_baseline();
    for (auto _ : state) {
        state.PauseTiming();
        // Applying consumes the session, so every iteration needs its own copy, made with the
        // clock paused.
        model::StreamSession copy = bounds;
        state.ResumeTiming();
        bench_app.app->apply_session(std::move(copy));
    }
}
BENCHMARK(BM_ApplySessionAtBounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
