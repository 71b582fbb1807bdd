// bench-links: ui-analysis ecomp-core gui-toolkit engine-diagnosis engine-session
//
// The analysis charts per pass in the headless toolkit, over the example trace
// grown to a capture's bounds (360 access units, 601 telemetry points) with
// its handshake grown to 40 steps: each chart alone, and the GOP chart with
// the pointer over a bar.
#include <optional>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "ondrel/analysis/gop_chart.hpp"
#include "ondrel/analysis/ladder.hpp"
#include "ondrel/analysis/scope_chart.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;

const ecomp::CatalogEntry kTexts[] = {
    {"gop.empty", "No video access units captured in this session."},
    {"gop.chart_caption", "Showing frames #{start}..#{end} of {total}  (Click any bar to inspect)"},
    {"gop.badge_loss", "PACKET LOSS"},
    {"gop.badge_cascade", "CORRUPTED CASCADE"},
    {"ov.scope_empty", "Awaiting RTP media packets for live telemetry scope..."},
    {"ov.scope_title", "Bitrate, Jitter & Packet-Loss Oscilloscope"},
    {"ov.ladder_title", "RTSP Handshake Sequence Ladder"},
    {"ov.steps_count", "{count} steps"},
    {"ov.ladder_empty", "No RTSP handshake messages captured yet."},
    {"ov.ladder_client", "CLIENT"},
    {"ov.ladder_camera", "CAMERA"},
};
const ecomp::CatalogRef kCatalog{kTexts, {}, ecomp::LanguageId::English};

// Built on the first call and shared by all charts afterwards. That call comes from the settling
// frames in run, or from an earlier benchmark, so the growing is not timed.
const model::StreamSession& session() {
    static const model::StreamSession s = [] {
        model::StreamSession grown = bench::session_at_bounds();
        // A copy of the original steps, since the list itself grows in the loop. It must not be
        // empty, as its size is the divisor below.
        const auto steps = grown.handshake;
        while (grown.handshake.size() < 40) {
            auto step = steps[grown.handshake.size() % steps.size()];
            // The copies cycle through the originals, each moved later by 7.5 ms times its index.
            // With ten original steps, the eleventh would be the first one again, 75 ms later.
            step.offset_ms += static_cast<double>(grown.handshake.size()) * 7.5;
            grown.handshake.push_back(std::move(step));
        }
        return grown;
    }();
    return s;
}

struct Driver : gui::testing::Harness {
    Driver() { screen = {1380.0F, 860.0F}; }
};

// Shared frame of the chart benchmarks: applies the theme, opens a child area and calls `body` in
// it, once per iteration. Theme and child area are therefore part of every figure, which is what
// the empty pass measures.
template <class Body>
void run(benchmark::State& state, Body body, std::optional<gui::Vec2> pointer = std::nullopt) {
    Driver d;
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(tokens, ui);
        gui::UiBuilder b;
        // Spans (20, 20) to (1220, 820), which fits the 1380 by 860 screen of the driver.
        b.max_rect = gui::Rect::from_min_size({20.0F, 20.0F}, {1200.0F, 800.0F});
        (void)ui.child(std::move(b), [&](gui::Ui& c) { body(c); });
    };
    // The pointer moves before the settling, so the timed frames all see it resting in place and
    // none pays for its arrival.
    if (pointer) d.move(*pointer);
    // Lets the layout come to rest first; one-time work of the first frames stays outside the
    // loop.
    d.settle(build);
    for (auto _ : state) d.frame(build);
}

// The pass around the charts, for subtracting.
void BM_EmptyPass(benchmark::State& state) {
    run(state, [](gui::Ui&) {});
}
BENCHMARK(BM_EmptyPass)->Unit(benchmark::kMillisecond);

void BM_GopChart(benchmark::State& state) {
    run(state, [](gui::Ui& ui) {
        const auto& units = session().access_units;
        benchmark::DoNotOptimize(
            analysis::paint_gop_chart(ui, kCatalog, units, 40, 0, units.size(), 240.0F));
    });
}
BENCHMARK(BM_GopChart)->Unit(benchmark::kMillisecond);

// Same call as BM_GopChart with only the pointer added, so the difference between the two is the
// cost of hovering. Keep their arguments alike.
void BM_GopChartHovered(benchmark::State& state) {
    run(
        state,
        [](gui::Ui& ui) {
            const auto& units = session().access_units;
            benchmark::DoNotOptimize(
                analysis::paint_gop_chart(ui, kCatalog, units, 40, 0, units.size(), 240.0F));
        },
        gui::Vec2{600.0F, 150.0F});
}
BENCHMARK(BM_GopChartHovered)->Unit(benchmark::kMillisecond);

// The pointer rests inside the child area, so this figure includes whatever the card does under a
// pointer.
void BM_ScopeCard(benchmark::State& state) {
    run(
        state, [](gui::Ui& ui) { analysis::show_scope_card(ui, kCatalog, session()); },
        gui::Vec2{600.0F, 120.0F});
}
BENCHMARK(BM_ScopeCard)->Unit(benchmark::kMillisecond);

void BM_LadderCard(benchmark::State& state) {
    // Captured by reference below; it lives until run returns, which covers every frame that reads
    // it.
    const std::optional<std::string> selected = "rtsp-6";
    run(
        state,
        [&](gui::Ui& ui) {
            benchmark::DoNotOptimize(analysis::show_ladder_card(ui, kCatalog, session(), selected));
        },
        gui::Vec2{600.0F, 200.0F});
}
BENCHMARK(BM_LadderCard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
