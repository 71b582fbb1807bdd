// bench-links: ui-wall app-launch app-gl-textures app-application platform-window app-i18n
// The live wall's view: one pass of the wall split with sixteen live tiles
// and stand-in textures in the headless harness (goal under 2 ms); under
// Xvfb with llvmpipe, sixteen cameras at 10 frames a second for 30 s through
// the real window, the GPU texture store and the live video engine (decoders
// stood in for by this program, started as "ffmpeg"): UI-thread CPU (goal
// under 30 % of a core), frames drawn a second (goal at most 60) and the time
// of one frame's upload. WALL_SOAK_SECS changes the run's length.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "../platform/window/tests/xvfb.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gl_textures/gl_texture_store.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/wall/live_wall.hpp"

namespace {

using namespace ondrel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The decoder stand-in: a solid frame at 10 a second until the reader goes.
int run_as_decoder(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "-version") == 0) return 0;
    std::vector<char> frame(live::kFrameBytes, 0x50);
    auto next = Clock::now();
    for (unsigned k = 0;; ++k) {
        frame[0] = static_cast<char>(k);
        for (std::size_t at = 0; at < frame.size();) {
            const ssize_t n = write(1, frame.data() + at, frame.size() - at);
            if (n <= 0) return 0;
            at += static_cast<std::size_t>(n);
        }
        next += 100ms;
        std::this_thread::sleep_until(next);
    }
}

settings::Settings sixteen_cameras() {
    settings::Settings s;
    s.wall_layout = settings::WallLayout::Grid4x4;
    for (int i = 1; i <= 16; ++i) {
        settings::SavedCamera c;
        c.id = fmt::format("cam-{}", i);
        c.name = fmt::format("Camera {}", i);
        c.sanitized_url = fmt::format("rtsp://10.0.0.{}/live", i);
        s.saved_cameras.push_back(std::move(c));
    }
    return s;
}

void BM_WallPassSixteenLiveTiles(benchmark::State& state) {
    gui::testing::Harness h;
    h.screen = {1380.0F, 860.0F};
    ecomp::install_fonts(h.ctx);
    ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    const model::StreamSession session = model::StreamSession::empty();
    const diagnosis::DiagnosisSummary summary;
    const settings::Settings settings = sixteen_cameras();
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;
    for (const auto& c : settings.saved_cameras) {
        live::CameraWatchStatus s;
        s.status = live::WatchStatus::Live;
        s.width = live::kFrameWidth;
        s.height = live::kFrameHeight;
        s.fps = 10.0F;
        watch[c.id] = s;
        textures[c.id] = watch.size();
    }
    application::ViewState view = application::initial_view_state(settings, false);
    const application::AppSnapshot snapshot =
        application::snapshot_of(session, summary, settings, watch, textures);
    double seconds = 0.0;
    const auto pass = [&](gui::Ui& ui) {
        ecomp::apply_theme(ecomp::ThemeTokens::dark_preset(), ui);
        const auto start = Clock::now();
        application::ViewState draft = view;
        std::vector<application::Action> actions;
        wall::show_live_wall_split(ui, snapshot, draft, actions);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int i = 0; i < 5; ++i) h.frame(pass);
    for (auto _ : state) {
        seconds = 0.0;
        h.frame(pass);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WallPassSixteenLiveTiles)->UseManualTime()->Unit(benchmark::kMicrosecond);

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_SixteenCamerasXvfb(benchmark::State& state) {
    window::testing::Xvfb server;
    if (!server.running()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const fs::path dir = bench::bench_dir("wall-view");
    fs::create_directories(dir / "bin");
    fs::remove(dir / "bin" / "ffmpeg");
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), dir / "bin" / "ffmpeg");
    const std::string saved_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir / "bin").string().c_str(), 1);
    fs::remove(dir / "settings.json");

    window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
    o.inner_size = {1000.0F, 740.0F};
    o.state_file = dir / "window-state.json";
    o.persist = false;
    o.desktop_theme_bus.reset();
    auto opened = window::NativeWindow::open(o);
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    window::NativeWindow& win = **opened;
    {
        gl_textures::GlTextureStore textures;
        application::AppServices services{
            settings::SettingsStore(dir / "settings.json"), std::nullopt, {}, {}};
        auto app = application::create_app(
            win.ctx(), std::nullopt,
            [](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                ecomp::apply_theme(ecomp::ThemeTokens::dark_preset(), ui);
                std::vector<application::Action> actions;
                wall::show_live_wall_split(ui, s, d, actions);
                return actions;
            },
            textures, std::move(services));
        app->view.show_startup = false;
        (void)app->dispatch_action(
            application::actions::SetWallLayout{settings::WallLayout::Grid4x4}, win.ctx());
        for (int i = 1; i <= 16; ++i) {
            (void)app->dispatch_action(
                application::actions::AddCamera{
                    application::AddCameraRequest{.name = fmt::format("Camera {}", i),
                                                  .url = fmt::format("rtsp://10.0.0.{}/live", i),
                                                  .username = "",
                                                  .password = "",
                                                  .vendor = std::nullopt,
                                                  .watch = true,
                                                  .transport = model::Transport::Tcp}},
                win.ctx());
        }
        const auto build = [&](gui::Ui& ui) { app->update(ui); };
        for (const auto until = Clock::now() + 3s; Clock::now() < until;) {
            (void)win.step(build, 50ms);
        }
        const char* secs = std::getenv("WALL_SOAK_SECS");
        const auto length = std::chrono::seconds(secs != nullptr ? std::atoi(secs) : 30);
        for (auto _ : state) {
            std::size_t frames = 0;
            const auto uploads_before = textures.stats().uploads;
            const auto upload_time_before = textures.stats().time;
            const double cpu_before = thread_cpu_seconds();
            const auto start = Clock::now();
            while (Clock::now() - start < length) {
                if (win.step(build, 100ms)) ++frames;
            }
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            const auto uploads = textures.stats().uploads - uploads_before;
            const auto upload_time = textures.stats().time - upload_time_before;
            state.SetIterationTime(wall);
            state.counters["frames_per_s"] = static_cast<double>(frames) / wall;
            state.counters["ui_cpu_percent"] = 100.0 * (thread_cpu_seconds() - cpu_before) / wall;
            state.counters["uploads_per_s"] = static_cast<double>(uploads) / wall;
            state.counters["upload_ms"] =
                uploads == 0 ? 0.0
                             : std::chrono::duration<double, std::milli>(upload_time).count() /
                                   static_cast<double>(uploads);
        }
        app.reset();
    }
    ::setenv("PATH", saved_path.c_str(), 1);
}
BENCHMARK(BM_SixteenCamerasXvfb)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (fs::path(argv[0]).filename() == "ffmpeg") return run_as_decoder(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
