// bench-links: ecomp-core
// CPU time of whole headless frames (painting, then the toolkit's tessellation)
// that show icons; an empty frame is the baseline to subtract.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"

namespace {

using ondrel::ecomp::IconId;
using ondrel::gui::Color32;
using ondrel::gui::Rect;

struct Placed {
    IconId id;
    Rect rect;
};

void run_frames(benchmark::State& state, const std::vector<Placed>& icons) {
    ondrel::gui::Context ctx;
    double time = 1.0;
    const Color32 ink = Color32::from_rgb(230, 232, 236);
    const std::function<void(ondrel::gui::Ui&)> build = [&](ondrel::gui::Ui& ui) {
        ondrel::gui::Painter p = ui.painter();
        for (const auto& icon : icons) ondrel::ecomp::paint_icon(icon.id, p, icon.rect, ink);
    };
    auto frame = [&] {
        ondrel::gui::RawInput in;
        in.time = time;
        in.screen_size = {1380, 860};
        time += 1.0 / 60.0;
        ctx.run(std::move(in), build);
    };
    for (int i = 0; i < 3; ++i) frame();  // pools and atlas warmed up
    const std::size_t before = ondrel::bench::alloc_counter.allocations.load();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(ondrel::bench::alloc_counter.allocations.load() - before) /
        static_cast<double>(state.iterations()));
}

Rect cell(int i, float size) {
    return Rect::from_min_size(
        {static_cast<float>(i % 40) * (size + 8) + 8, static_cast<float>(i / 40) * (size + 8) + 8},
        {size, size});
}

void BM_EmptyFrame(benchmark::State& state) {
    run_frames(state, {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_AllIconsAt16(benchmark::State& state) {
    std::vector<Placed> icons;
    for (int id = 0; id < ondrel::ecomp::ICON_NONE; ++id)
        icons.push_back({static_cast<IconId>(id), cell(id, 16)});
    run_frames(state, icons);
}
BENCHMARK(BM_AllIconsAt16)->Unit(benchmark::kMicrosecond);

// What a main window shows: toolbar, tabs, status bar and one open menu.
void BM_MainWindowIcons(benchmark::State& state) {
    const IconId shown[] = {
        51,  104, 106, 101, 169, 47,  81, 93, 79,  // toolbar
        202, 177, 129, 170,                        // tabs
        132,                                       // status bar notice
        169, 104, 106, 51,  167, 101, 28,          // an open menu
    };
    std::vector<Placed> icons;
    int i = 0;
    for (const auto id : shown) {
        icons.push_back({id, cell(i, 14)});
        ++i;
    }
    run_frames(state, icons);
}
BENCHMARK(BM_MainWindowIcons)->Unit(benchmark::kMicrosecond);

// One icon forty times at 16 points, to rank the icons by cost.
void BM_OneIcon(benchmark::State& state) {
    std::vector<Placed> icons;
    for (int i = 0; i < 40; ++i)
        icons.push_back({static_cast<IconId>(state.range(0)), cell(i, 16)});
    run_frames(state, icons);
}
BENCHMARK(BM_OneIcon)->DenseRange(0, 229)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
