// bench-links: ui-wire app-application engine-capture engine-diagnosis
//
// The Wire & RTP workspace drawn by the real application over the headless
// harness, at the bounds of a session (25,000 RTP packet rows) and with the
// 60 s UDP capture of make_large_captures.sh imported:
// - a frame with the packet table scrolled to the middle (goal under 3 ms);
// - a search keystroke: the frame that takes it and commits the refiltered
//   rows, then the frame that draws them (goal under 16 ms);
// - a click on the Offset header, flipping between ascending and descending,
//   and the frame that draws the new order (goal under 16 ms);
// - a frame with a transcript of 20,000 messages (goal under 3 ms).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "../app/cameras/tests/fakes.hpp"
#include "bench_dir.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/wire/wire_workspace.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;
namespace fs = std::filesystem;

std::string large_capture() {
    const char* dir = std::getenv("ONDREL_BENCH_CAPTURES");
    return std::string(dir ? dir : "/tmp/ondrel-bench-captures") + "/large-udp.pcap";
}

// The imported 60 s capture, once per run; none when it was not recorded.
const model::StreamSession* capture_session() {
    static const std::optional<model::StreamSession> session =
        []() -> std::optional<model::StreamSession> {
        if (!fs::exists(large_capture())) return std::nullopt;
        auto imported = capture::import_capture_file(large_capture());
        if (!imported) return std::nullopt;
        return std::move(*imported);
    }();
    return session ? &*session : nullptr;
}

model::StreamSession long_transcript() {
    model::StreamSession s = diagnosis::build_example_session();
    const auto messages = s.messages;
    s.messages.clear();
    for (std::size_t i = 0; i < 20000; ++i) {
        auto m = messages[i % messages.size()];
        m.id = fmt::format("rtsp-{}", i + 1);
        m.offset_ms = 15.0 + static_cast<double>(i) * 3.0;
        s.messages.push_back(std::move(m));
    }
    return s;
}

struct WireBench {
    gui::testing::Harness harness;
    cameras::FakeTextureStore textures;
    std::unique_ptr<application::DiagnosticsApp> app;

    explicit WireBench(model::StreamSession session) {
        harness.screen = {1380.0F, 860.0F};
        const auto file = bench::bench_dir("wire-workspace") / "settings.json";
        std::filesystem::remove(file);
        application::AppServices services{
            settings::SettingsStore(file), std::nullopt,
            [](std::function<void()>) { return std::make_unique<cameras::FakeMonitor>(); },
            nullptr};
        app = application::create_app(
            harness.ctx, std::nullopt,
            [](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                std::vector<application::Action> actions;
                wire::show_wire_workspace(ui, s, d, actions);
                return actions;
            },
            textures, std::move(services));
        app->view.show_startup = false;
        app->active_tab = application::WorkspaceTab::Wire;
        app->apply_session(std::move(session));
        for (int i = 0; i < 4; ++i) frame();
    }

    void frame() {
        harness.frame([this](gui::Ui& ui) { app->update(ui); });
    }
    // One frame; returns the time of the update alone.
    double timed_frame() {
        double seconds = 0.0;
        harness.frame([&](gui::Ui& ui) {
            const auto start = std::chrono::steady_clock::now();
            app->update(ui);
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        return seconds;
    }
    std::optional<gui::Vec2> centre_of(std::string_view label) const {
        const gui::AccessibilityLog& log = harness.ctx.accessibility();
        std::optional<gui::Vec2> found;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) found = n.rect.center();
        }
        return found;
    }
    // A wheel over the packet table down to its middle row.
    void scroll_table_to_middle() {
        const auto row = centre_of("Row 1");
        if (!row) return;
        harness.move(*row);
        harness.pending.emplace_back(
            gui::WheelEvent{{0, -static_cast<float>(app->packet_rows.size()) * 12.0F}, {}});
        for (int i = 0; i < 3; ++i) frame();
    }
};

enum Source : int { Bounds = 0, Capture = 1 };

std::optional<model::StreamSession> source_session(benchmark::State& state) {
    if (state.range(0) == Bounds) return bench::session_at_bounds();
    if (const model::StreamSession* s = capture_session()) return *s;
    state.SkipWithError("run bench/make_large_captures.sh first (large-udp.pcap is missing)");
    return std::nullopt;
}

// The rows and the first row the table shows, to see where it is scrolled.
void label_rows(benchmark::State& state, const WireBench& b) {
    state.counters["rows"] = static_cast<double>(b.app->packet_rows.size());
    const gui::AccessibilityLog& log = b.harness.ctx.accessibility();
    double first = 0.0;
    for (const gui::AccessNode& n : log.nodes()) {
        const std::string_view label = log.text(n.label);
        if (n.role != gui::Role::ListItem || !label.starts_with("Row ")) continue;
        const double row = std::strtod(std::string(label.substr(4)).c_str(), nullptr);
        if (first == 0.0 || row < first) first = row;
    }
    state.counters["first_row"] = first;
}

void BM_WireFrameTableAtMiddle(benchmark::State& state) {
    auto session = source_session(state);
    if (!session) return;
    WireBench b(std::move(*session));
    b.scroll_table_to_middle();
    for (auto _ : state) state.SetIterationTime(b.timed_frame());
    label_rows(state, b);
}

void BM_WireSearchKeystroke(benchmark::State& state) {
    auto session = source_session(state);
    if (!session) return;
    WireBench b(std::move(*session));
    const auto field = b.centre_of("Filter seq, SSRC, PT, warning...");
    if (!field) return state.SkipWithError("no search field");
    b.harness.click(*field);
    b.harness.text("4");
    for (int i = 0; i < 3; ++i) b.frame();
    bool longer = true;
    for (auto _ : state) {
        // "4" and "41" in turn: every keystroke changes the query.
        if (longer) {
            b.harness.text("1");
        } else {
            b.harness.key(gui::Key::Backspace);
        }
        longer = !longer;
        state.SetIterationTime(b.timed_frame() + b.timed_frame());
    }
    label_rows(state, b);
}

void BM_WireSortClickOffset(benchmark::State& state) {
    auto session = source_session(state);
    if (!session) return;
    WireBench b(std::move(*session));
    const auto header = b.centre_of("Offset");
    if (!header) return state.SkipWithError("no Offset header");
    for (auto _ : state) {
        // Ascending, then descending, by the offset.
        b.harness.click(*header);
        state.SetIterationTime(b.timed_frame() + b.timed_frame());
    }
    label_rows(state, b);
}

void BM_WireTranscriptFrame(benchmark::State& state) {
    WireBench b(long_transcript());
    for (auto _ : state) state.SetIterationTime(b.timed_frame());
    state.counters["messages"] = static_cast<double>(b.app->session.messages.size());
}

BENCHMARK(BM_WireFrameTableAtMiddle)
    ->Arg(Bounds)
    ->Arg(Capture)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireSearchKeystroke)
    ->Arg(Bounds)
    ->Arg(Capture)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireSortClickOffset)
    ->Arg(Bounds)
    ->Arg(Capture)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireTranscriptFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
