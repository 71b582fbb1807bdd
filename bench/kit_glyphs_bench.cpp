// bench-links: ecomp-core gui-toolkit text-core
//
// Glyphs baked on demand, with the kit's fonts installed (English, so nothing
// beyond Latin is baked up front):
// - a frame that meets 200 ideographs the atlas lacks, the rebuild before the
//   next frame, and that next frame, which draws them;
// - a steady frame of 2,000 labels in mixed scripts (no rebuild may happen:
//   the "builds" counter stays 0);
// - the atlas after text met 5,000 distinct characters, 500 a frame: the
//   texture stays within the bound the on-demand limit sets.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/text/utf8.hpp"

namespace {

using namespace ondrel;

struct Driver : gui::testing::Harness {
    Driver() {
        screen = {1380.0F, 1200.0F};
        ecomp::install_fonts(ctx);
        ecomp::apply_theme_to_ctx(ecomp::ThemeTokens::dark_preset(), ctx);
        ctx.build_fonts();
    }
};

// `count` ideographs from `first`, as labels of 10.
std::vector<std::string> ideograph_labels(char32_t first, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; i += 10) {
        std::string label;
        for (int k = i; k < i + 10 && k < count; ++k)
            text::append_utf8(label, first + static_cast<char32_t>(k));
        out.push_back(label);
    }
    return out;
}

void draw_labels(gui::Ui& ui, const std::vector<std::string>& labels) {
    for (const auto& label : labels) ui.label(label);
}

void report(benchmark::State& state, const gui::Context& ctx, std::uint64_t builds_before) {
    const auto info = ctx.font_atlas_info();
    state.counters["texture_MB"] = static_cast<double>(info.texture_bytes) / (1024.0 * 1024.0);
    state.counters["texture_w"] = info.texture_width;
    state.counters["texture_h"] = info.texture_height;
    state.counters["on_demand"] = static_cast<double>(info.on_demand);
    state.counters["builds"] = static_cast<double>(info.builds - builds_before);
}

// Each iteration meets 200 ideographs not met before (old ones give way at
// the limit, as they would in use). Arg 0: the frame that meets them; 1: the
// rebuild; 2: the frame after it.
void BM_TwoHundredNewIdeographs(benchmark::State& state) {
    Driver d;
    char32_t next = 0x4E00;
    for (auto _ : state) {
        state.PauseTiming();
        if (next + 200 > 0x9FA0) next = 0x4E00;
        const auto labels = ideograph_labels(next, 200);
        next += 200;
        const auto frame = [&](gui::Ui& ui) { draw_labels(ui, labels); };
        if (state.range(0) == 0) state.ResumeTiming();
        d.frame(frame);
        if (state.range(0) == 0) state.PauseTiming();
        if (state.range(0) == 1) state.ResumeTiming();
        d.ctx.build_fonts();
        if (state.range(0) == 1) state.PauseTiming();
        if (state.range(0) == 2) state.ResumeTiming();
        d.frame(frame);
        if (state.range(0) == 2) state.PauseTiming();
        state.ResumeTiming();
    }
    report(state, d.ctx, 0);
}
// The same rebuild on a fresh context: the 200 are the only characters baked
// on demand.
void BM_FirstTwoHundredIdeographsRebuild(benchmark::State& state) {
    const auto labels = ideograph_labels(0x4E00, 200);
    const auto frame = [&](gui::Ui& ui) { draw_labels(ui, labels); };
    std::uint64_t builds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Driver d;
        d.frame(frame);
        builds = d.ctx.font_atlas_info().builds;
        state.ResumeTiming();
        d.ctx.build_fonts();
        state.PauseTiming();
        report(state, d.ctx, builds - 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstTwoHundredIdeographsRebuild)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

BENCHMARK(BM_TwoHundredNewIdeographs)
    ->ArgName("part")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // Every iteration rebuilds the atlas whichever part it times.
    ->Iterations(10);

void BM_SteadyMixedScriptFrame(benchmark::State& state) {
    Driver d;
    const std::vector<std::string> samples = {
        "前门摄像头 · 主码流", "カメラの設定",           "카메라 연결 실패",   "Камера-2.pcap",
        "Κάμερα εισόδου",      "a=rtpmap:96 H264/90000", "RTP 12345 · 2.5 ms", "Ошибка 401",
    };
    std::vector<std::string> labels;
    for (int i = 0; i < 2000; ++i)
        labels.push_back(samples[static_cast<std::size_t>(i) % samples.size()]);
    // A grid of table cells: 40 columns, 50 rows, proportional and
    // monospace alternating.
    const auto frame = [&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const float x = static_cast<float>(i % 40) * 34.0F;
            const float y = static_cast<float>(i / 40) * 24.0F;
            const gui::FontId font{
                12.5F, i % 2 == 0 ? gui::FontFamily::Proportional : gui::FontFamily::Monospace, {}};
            (void)p.text({x, y}, gui::Align2::left_top(), labels[i], font,
                         gui::Color32::from_hex(0xF4F5FA));
        }
    };
    d.frame(frame);
    d.frame(frame);
    const auto builds = d.ctx.font_atlas_info().builds;
    for (auto _ : state) d.frame(frame);
    report(state, d.ctx, builds);
}
BENCHMARK(BM_SteadyMixedScriptFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AtlasAfterFiveThousandCharacters(benchmark::State& state) {
    for (auto _ : state) {
        Driver d;
        const auto builds = d.ctx.font_atlas_info().builds;
        for (char32_t first = 0x4E00; first < 0x4E00 + 5000; first += 500) {
            const auto labels = ideograph_labels(first, 500);
            d.frame([&](gui::Ui& ui) { draw_labels(ui, labels); });
        }
        d.ctx.build_fonts();
        report(state, d.ctx, builds);
    }
}
BENCHMARK(BM_AtlasAfterFiveThousandCharacters)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
