// bench-links: ui-shell app-launch app-application engine-diagnosis text-core
// The shell's dialogs in the headless harness, one whole frame of the
// application each: the startup dialog steady and on the frame that opens it
// (measured first, so drawn twice; goal under 3 ms), Preferences open (goal
// under 3 ms), the first frame after picking a language in Preferences (goal
// under 50 ms), and start-up: the application created, fonts included, and
// its first whole frame drawn (goal under 800 ms). The counters give the
// font atlas: its texture in pixels and bytes, and the glyphs baked.
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <benchmark/benchmark.h>

#include "../app/cameras/tests/fakes.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/text/utf8.hpp"

namespace {

using namespace ondrel;
using namespace ondrel::application;
using Clock = std::chrono::steady_clock;

// A settings file with a few recent sources and the language given.
std::filesystem::path settings_file(const char* name, std::string language) {
    const auto file = bench::bench_dir(name) / "settings.json";
    std::filesystem::remove(file);
    settings::Settings s;
    s.language_code = std::move(language);
    s.recent_sources = {
        {settings::SourceKind::LiveUrl, "Gate", "rtsp://10.0.0.5/gate", model::Transport::Tcp},
        {settings::SourceKind::PcapFile, "lobby.pcap", "/c/lobby.pcap", model::Transport::AutoDual},
        {settings::SourceKind::SessionFile, "old.odsession", "/c/old.odsession",
         model::Transport::Udp},
    };
    (void)settings::SettingsStore(file).save(s);
    return file;
}

void report_atlas(benchmark::State& state, const gui::Context& ctx) {
    const auto info = ctx.font_atlas_info();
    state.counters["atlas_w"] = info.texture_width;
    state.counters["atlas_h"] = info.texture_height;
    state.counters["atlas_MB"] = static_cast<double>(info.texture_bytes) / (1024.0 * 1024.0);
    state.counters["glyphs"] = static_cast<double>(info.glyphs);
    state.counters["builds"] = static_cast<double>(info.builds);
}

struct Bench {
    gui::testing::Harness harness;
    cameras::FakeTextureStore textures;
    std::unique_ptr<DiagnosticsApp> app;
    std::size_t passes = 0;

    explicit Bench(const char* name) : Bench(settings_file(name, "en")) {}
    explicit Bench(const std::filesystem::path& file) {
        harness.screen = {1380.0F, 860.0F};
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

// Preferences open, a language chosen: its first frame. English again
// between iterations, untimed.
constexpr std::array kSwitchLanguages = {"ja", "zh-Hant", "ko", "ru"};

void BM_FirstFrameAfterLanguage(benchmark::State& state) {
    const char* language = kSwitchLanguages.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(language);
    Bench b("dialogs-language");
    b.app->view.show_startup = false;
    b.app->view.active_modal = ActiveModal::Settings;
    b.frames(5);
    // Once the background bake after start-up is done.
    b.harness.ctx.build_fonts();
    for (auto _ : state) {
        (void)b.app->dispatch_action(actions::SetLanguage{language}, b.harness.ctx);
        state.SetIterationTime(b.frame());
        (void)b.app->dispatch_action(actions::SetLanguage{"en"}, b.harness.ctx);
        b.frames(2);
    }
    report_atlas(state, b.harness.ctx);
}
BENCHMARK(BM_FirstFrameAfterLanguage)
    ->DenseRange(0, static_cast<int>(kSwitchLanguages.size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A language picked on the first frame after start-up, before the background
// bake can be done: from the pick to the end of the first whole frame (the
// first after the pick, and any it asks for at once).
void BM_FirstWholeFrameAfterEarlyLanguage(benchmark::State& state) {
    const char* language = kSwitchLanguages.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(language);
    const auto file = settings_file("dialogs-early-language", "en");
    for (auto _ : state) {
        auto b = std::make_unique<Bench>(file);
        b->app->view.show_startup = false;
        b->app->view.active_modal = ActiveModal::Settings;
        (void)b->frame();
        const auto start = Clock::now();
        (void)b->app->dispatch_action(actions::SetLanguage{language}, b->harness.ctx);
        (void)b->frame();
        (void)b->harness.frames_on_own([&](gui::Ui& ui) { b->app->update(ui); }, 4);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        b.reset();
    }
}
BENCHMARK(BM_FirstWholeFrameAfterEarlyLanguage)
    ->DenseRange(0, static_cast<int>(kSwitchLanguages.size()) - 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A character typed for the first time (into the URL field): the frame that
// meets it, the next (which hands it to the background bake) and the frame
// that puts the bake in use; the iteration's time is the longest of the
// three, `whole_ms` the time from meeting it to drawing it.
void BM_FramesWhileANewCharacterIsBaked(benchmark::State& state) {
    Bench b("dialogs-new-character");
    b.app->view.show_startup = false;
    b.frames(3);
    b.harness.ctx.build_fonts();
    b.frames(2);
    const auto scheduler = b.harness.ctx.repaint_scheduler();
    char32_t next = 0x8000;  // ideographs no catalog text uses
    double whole = 0.0;
    double longest = 0.0;
    double swapped = 0.0;  // iterations whose third frame put the bake in use
    for (auto _ : state) {
        state.PauseTiming();
        std::string url = "rtsp://cam/";
        for (;; ++next) {
            std::string one;
            text::append_utf8(one, next);
            if (!b.harness.ctx.missing_glyphs(one, gui::FontId{}).empty()) {
                url += one;
                break;
            }
        }
        b.app->view.probe_url = url;
        state.ResumeTiming();
        const auto start = Clock::now();
        double frame = b.frame();
        // The next repaint asked for is the end of the bake.
        scheduler->clear();
        frame = std::max(frame, b.frame());
        while (!scheduler->deadline()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto builds = b.harness.ctx.font_atlas_info().builds;
        frame = std::max(frame, b.frame());
        swapped += b.harness.ctx.font_atlas_info().builds > builds ? 1.0 : 0.0;
        whole += std::chrono::duration<double>(Clock::now() - start).count();
        longest = std::max(longest, frame);
        state.SetIterationTime(frame);
    }
    state.counters["whole_ms"] =
        benchmark::Counter(whole * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest * 1000.0;
    state.counters["swapped"] = benchmark::Counter(swapped, benchmark::Counter::kAvgIterations);
    report_atlas(state, b.harness.ctx);
}
BENCHMARK(BM_FramesWhileANewCharacterIsBaked)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// From nothing to the first whole frame, as the window starts: the context,
// the application with its fonts and settings, and frames until none is
// asked for at once (the first may meet characters the atlas lacks). The
// settings name English or Japanese.
void BM_StartupToFirstWholeFrame(benchmark::State& state) {
    const auto file = settings_file("dialogs-first-frame", state.range(0) == 0 ? "en" : "ja");
    state.SetLabel(state.range(0) == 0 ? "en" : "ja");
    double frames = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto b = std::make_unique<Bench>(file);
        (void)b->frame();
        frames += 1.0 + b->harness.frames_on_own([&](gui::Ui& ui) { b->app->update(ui); }, 4);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        report_atlas(state, b->harness.ctx);
        b.reset();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstWholeFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
