// bench-links: ui-shell app-launch app-application platform-window engine-diagnosis
// The main window: one pass of show_main_window with the example trace loaded
// in the headless harness (goal under 1.5 ms); under Xvfb, the start of the
// real window to its first presented frame (goal under 800 ms) and ten idle
// seconds (goal: no frame drawn, under 1 % of a CPU).
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

#include "../app/cameras/tests/fakes.hpp"
#include "../platform/window/tests/xvfb.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;
using namespace ondrel::application;
using Clock = std::chrono::steady_clock;

// Each name gets its own settings path, and the file is deleted first, so a run never reads
// settings left by an earlier one; removing a missing file is not an error. The monitor factory
// ignores the callback it is given and returns a fake.
AppServices bench_services(const char* name) {
    const auto file = bench::bench_dir(name) / "settings.json";
    std::filesystem::remove(file);
    return AppServices{
        settings::SettingsStore(file), std::nullopt,
        [](std::function<void()>) { return std::make_unique<cameras::FakeMonitor>(); }, nullptr};
}

// The clock sits inside the view callback, so the reported time covers show_main_window alone and
// leaves out the rest of app->update and the harness frame. If one frame runs the callback several
// times, the durations add up.
void BM_MainWindowPassExampleTrace(benchmark::State& state) {
    gui::testing::Harness harness;
    harness.screen = {1380.0F, 860.0F};
    cameras::FakeTextureStore textures;
    // The callback holds these two by reference, so they are declared before the application and
    // outlive it.
    double seconds = 0.0;
    bool timing = false;
    auto app = create_app(
        harness.ctx, std::nullopt,
        [&](gui::Ui& ui, const AppSnapshot& s, ViewState& d) {
            const auto start = Clock::now();
            auto actions = shell::show_main_window(ui, s, d);
            if (timing) seconds += std::chrono::duration<double>(Clock::now() - start).count();
            return actions;
        },
        textures, bench_services("main-window"));
    app->apply_session(diagnosis::build_example_session());
    app->view.show_startup = false;
    // Warm-up frames let layout and caches settle before anything is timed.
    for (int i = 0; i < 5; ++i) harness.frame([&](gui::Ui& ui) { app->update(ui); });
    timing = true;
    for (auto _ : state) {
        // Cleared for each iteration, because SetIterationTime expects the time of that iteration
        // and not a running total.
        seconds = 0.0;
        harness.frame([&](gui::Ui& ui) { app->update(ui); });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_MainWindowPassExampleTrace)->UseManualTime()->Unit(benchmark::kMicrosecond);

// User plus system time of the whole process, across its threads; other processes, such as the X
// server, are not in it. For example, 1.2 s user and 0.3 s system give 1.5.
double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The program's window, smaller to fit the test server, keeping nothing.
tl::expected<std::unique_ptr<window::NativeWindow>, std::string> open_bench_window(
    const char* name) {
    // Starting from the program's own options keeps the measured window close to the real one;
    // only the fields below differ.
    window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
    o.inner_size = {1000.0F, 700.0F};
    o.state_file = bench::bench_dir(name) / "window-state.json";
    o.persist = false;
    o.desktop_theme_bus.reset();
    return window::NativeWindow::open(o);
}

// One start per iteration: the window, the application and its first frame.
void BM_StartToFirstFrameXvfb(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the window that is connected to it. Its
    // own start falls outside the measured time.
    window::testing::Xvfb server;
    if (!server.running()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        auto opened = open_bench_window("main-window-start");
        if (!opened) {
            state.SkipWithError(opened.error().c_str());
            return;
        }
        cameras::FakeTextureStore textures;
        auto app = create_app((*opened)->ctx(), std::nullopt, &shell::show_main_window, textures,
                              bench_services("main-window-start"));
        (*opened)->run_frame([&](gui::Ui& ui) { app->update(ui); });
        // Read before the teardown below, so closing the application and the window does not
        // count.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The application was built on the window's context and the texture store, so it goes
        // while both still exist.
        app.reset();
    }
}
BENCHMARK(BM_StartToFirstFrameXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten seconds of an open window nobody touches.
void BM_IdleTenSecondsXvfb(benchmark::State& state) {
    window::testing::Xvfb server;
    if (!server.running()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    auto opened = open_bench_window("main-window-idle");
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    window::NativeWindow& win = **opened;
    cameras::FakeTextureStore textures;
    auto app = create_app(win.ctx(), std::nullopt, &shell::show_main_window, textures,
                          bench_services("main-window-idle"));
    app->view.show_startup = false;
    const auto build = [&](gui::Ui& ui) { app->update(ui); };
    // Settle: fonts, menu widths, the first layout.
    for (const auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
        (void)win.step(build, std::chrono::milliseconds(50));
    }
    for (auto _ : state) {
        std::size_t frames = 0;
        const double cpu_before = cpu_seconds();
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(10)) {
            // Only steps that report a drawn frame are counted; an idle window should leave this
            // at zero.
            if (win.step(build, std::chrono::milliseconds(100))) ++frames;
        }
        // The last step can run past the ten seconds, so the percentage uses the time really
        // elapsed: 0.1 s of CPU over 10 s is 1 %.
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu_before) / wall;
    }
    app.reset();
}
// A single iteration, as the counters are overwritten and not summed.
BENCHMARK(BM_IdleTenSecondsXvfb)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
