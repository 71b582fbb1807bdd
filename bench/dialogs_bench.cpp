// bench-links: ui-shell app-launch app-application engine-diagnosis
// The shell's dialogs in the headless harness, one whole frame of the
// application each: the startup dialog steady and on the frame that opens it
// (measured first, so drawn twice; goal under 3 ms), Preferences open (goal
// under 3 ms), and the first frame after switching to Japanese, which
// rebuilds the font atlas with the language's glyphs (reported).
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include <benchmark/benchmark.h>

#include "../app/cameras/tests/fakes.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;
using namespace ondrel::application;
using Clock = std::chrono::steady_clock;

struct Bench {
    gui::testing::Harness harness;
    cameras::FakeTextureStore textures;
    std::unique_ptr<DiagnosticsApp> app;
    std::size_t passes = 0;

    explicit Bench(const char* name) {
        harness.screen = {1380.0F, 860.0F};
        const auto file = bench::bench_dir(name) / "settings.json";
        std::filesystem::remove(file);
        settings::Settings s;
        s.recent_sources = {
            {settings::SourceKind::LiveUrl, "Gate", "rtsp://10.0.0.5/gate", model::Transport::Tcp},
            {settings::SourceKind::PcapFile, "lobby.pcap", "/c/lobby.pcap",
             model::Transport::AutoDual},
            {settings::SourceKind::SessionFile, "old.odsession", "/c/old.odsession",
             model::Transport::Udp},
        };
        (void)settings::SettingsStore(file).save(s);
        AppServices services;
        services.settings_store = settings::SettingsStore(file);
        services.camera_monitor = [](std::function<void()>) {
            return std::make_unique<cameras::FakeMonitor>();
        };
        app = create_app(harness.ctx, std::nullopt, &shell::show_main_window, textures,
                         std::move(services));
    }
    // One frame of the application; its wall time.
    double frame() {
        const auto start = Clock::now();
        passes = harness.frame([&](gui::Ui& ui) { app->update(ui); }).passes;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) (void)frame();
    }
};

void BM_StartupDialogFrame(benchmark::State& state) {
    Bench b("dialogs-startup");
    b.frames(5);
    for (auto _ : state) state.SetIterationTime(b.frame());
    state.counters["passes"] = static_cast<double>(b.passes);
}
BENCHMARK(BM_StartupDialogFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The frame that opens the dialog again (File ▸ Quick Connect), with the
// dialog measured in a pass that is thrown away.
void BM_StartupDialogOpeningFrame(benchmark::State& state) {
    Bench b("dialogs-startup-open");
    b.frames(5);
    double passes = 0.0;
    for (auto _ : state) {
        b.app->view.show_startup = false;
        b.frames(2);
        b.app->view.show_startup = true;
        state.SetIterationTime(b.frame());
        passes += static_cast<double>(b.passes);
    }
    state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupDialogOpeningFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PreferencesFrame(benchmark::State& state) {
    Bench b("dialogs-preferences");
    b.app->view.show_startup = false;
    b.app->view.active_modal = ActiveModal::Settings;
    b.frames(5);
    for (auto _ : state) state.SetIterationTime(b.frame());
    state.counters["passes"] = static_cast<double>(b.passes);
}
BENCHMARK(BM_PreferencesFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Preferences open, Japanese chosen: the frame after the action rebuilds the
// atlas. English again between iterations, untimed.
void BM_FirstFrameAfterJapanese(benchmark::State& state) {
    Bench b("dialogs-language");
    b.app->view.show_startup = false;
    b.app->view.active_modal = ActiveModal::Settings;
    b.frames(5);
    for (auto _ : state) {
        (void)b.app->dispatch_action(actions::SetLanguage{"ja"}, b.harness.ctx);
        state.SetIterationTime(b.frame());
        (void)b.app->dispatch_action(actions::SetLanguage{"en"}, b.harness.ctx);
        b.frames(2);
    }
}
BENCHMARK(BM_FirstFrameAfterJapanese)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
