// bench-links: ecomp-core gui-toolkit
//
// Kit cards per pass in the headless toolkit: an overview-like page (four
// stat tiles with 120-value sparklines, six cards with a heading and ten
// key-value rows each) and the file-drop overlay alone over 1380 × 860.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/drop_overlay.hpp"
#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/stat_tile.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

// Times two scenes in the headless GUI harness: a page of stat tiles and cards, and the drop
// overlay painted by itself. Each benchmark owns a Driver with a fixed screen, prepares its data
// and build callback, draws one untimed frame and then times further frames of the same scene.
struct Driver : gui::testing::Harness {
    Driver() { screen = {1380.0F, 860.0F}; }
};

const ecomp::ThemeTokens kTokens = ecomp::ThemeTokens::dark_preset();

void page(gui::Ui& ui, const std::vector<float>& series) {
    ecomp::apply_theme(kTokens, ui);
    gui::UiBuilder tiles;
    tiles.layout = gui::Layout::left_to_right(gui::Align::Min);
    (void)ui.child(std::move(tiles), [&](gui::Ui& r) {
        for (int i = 0; i < 4; ++i) {
            ecomp::StatTileOptions o;
            o.width = 300.0F;
            o.height = 94.0F;
            o.label = "Startup";
            o.value = "412 ms";
            o.delta_text = "+2.1%";
            o.delta_tone = ecomp::Tone::Success;
            o.icon = 56;
            o.sparkline = series;
            (void)ecomp::show_stat_tile(r, o);
        }
    });
    for (int c = 0; c < 6; ++c) {
        ecomp::CardOptions o;
        o.bordered = true;
        o.size = ecomp::CardSize::Compact;
        // The six cards have identical content, so the loop index gives each one its own id.
        o.id = static_cast<std::uint64_t>(c);
        (void)ecomp::show_card(ui, o, {}, [&](gui::Ui& body) {
            ecomp::SectionOptions s;
            s.title = "Sequence parameters";
            s.icon = 56;
            (void)ecomp::show_section(body, s);
            // Set after the heading is shown, so it applies to the rows that follow, which then
            // have no vertical gap between them.
            body.set_item_spacing({8.0F, 0.0F});
            // The two flags vary by row: the first is true on even rows, the second on all but the
            // last, k = 9.
            for (int k = 0; k < 10; ++k) {
                (void)ecomp::show_key_value_row(body, "Profile", "High 4.1", k % 2 == 0, k < 9);
            }
        });
    }
}

void BM_OverviewPage(benchmark::State& state) {
    Driver d;
    std::vector<float> series;
    // Filled before the loop, so the sine calls are not timed. The argument runs from 0 to 23.8,
    // nearly four full waves.
    for (int i = 0; i < 120; ++i) series.push_back(std::sin(static_cast<float>(i) * 0.2F));
    const auto build = [&](gui::Ui& ui) { page(ui, series); };
    d.frame(build);
    for (auto _ : state) d.frame(build);
}
BENCHMARK(BM_OverviewPage)->Unit(benchmark::kMillisecond);

void BM_DropOverlay(benchmark::State& state) {
    Driver d;
    // Paints straight through the painter without apply_theme, so the result holds the overlay and
    // the bare frame around it.
    const auto build = [&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        ecomp::paint_drop_overlay(p, gui::Rect::from_min_size({}, {1380.0F, 860.0F}), 10, true,
                                  kTokens.accent,
                                  "Drop capture.pcap to inspect PCAP or .odsession");
    };
    d.frame(build);
    for (auto _ : state) d.frame(build);
}
BENCHMARK(BM_DropOverlay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
