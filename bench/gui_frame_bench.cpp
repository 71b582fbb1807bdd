// bench-links: gui-toolkit
//
// One frame of the toolkit with 2,000 laid-out widgets (labels and buttons in
// rows), headless: layout, interaction, shape log, accessibility records and
// tessellation into ImGui draw lists. Counts the heap allocations of a frame in
// steady state.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"

namespace {

using namespace ondrel::gui;

constexpr int rows = 200;
constexpr int per_row = 10;  // five labels and five buttons

struct Texts {
    std::vector<std::string> labels;
    std::vector<std::string> buttons;
    Texts() {
        for (int i = 0; i < rows * per_row / 2; ++i) {
            labels.push_back("Packet " + std::to_string(i));
            buttons.push_back("Open " + std::to_string(i));
        }
    }
};

void build_rows(Ui& ui, const Texts& texts, int& clicks) {
    for (int r = 0; r < rows; ++r) {
        ui.horizontal([&texts, &clicks, r](Ui& row) {
            for (int c = 0; c < per_row / 2; ++c) {
                const auto i = static_cast<std::size_t>(r * per_row / 2 + c);
                row.label(texts.labels[i]);
                if (row.button(texts.buttons[i]).clicked) ++clicks;
            }
        });
    }
}

void BM_Frame2000Widgets(benchmark::State& state) {
    Context ctx;
    const Texts texts;
    int clicks = 0;
    double time = 0.0;
    const auto build = [&](Ui& ui) { build_rows(ui, texts, clicks); };
    auto frame = [&] {
        RawInput in;
        in.time = time;
        in.screen_size = {2400.0F, 6000.0F};
        time += 1.0 / 60.0;
        return ctx.run(std::move(in), build);
    };
    for (int i = 0; i < 5; ++i) (void)frame();  // settle pools and last-frame records
    std::size_t frames = 0;
    const std::size_t before = ondrel::bench::alloc_counter.allocations.load();
    for (auto _ : state) {
        auto out = frame();
        benchmark::DoNotOptimize(out);
        ++frames;
    }
    const std::size_t after = ondrel::bench::alloc_counter.allocations.load();
    state.counters["widgets"] = static_cast<double>(rows * per_row);
    state.counters["shapes"] = static_cast<double>(ctx.shape_log().shape_count());
    state.counters["allocs_per_frame"] =
        frames == 0 ? 0.0 : static_cast<double>(after - before) / static_cast<double>(frames);
    benchmark::DoNotOptimize(clicks);
}
BENCHMARK(BM_Frame2000Widgets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
