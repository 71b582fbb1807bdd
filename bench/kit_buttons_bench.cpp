// bench-links: ecomp-core gui-toolkit
//
// Kit buttons per pass in the headless toolkit: the main window's toolbar and
// status bar (12 buttons, 6 icon buttons, 4 badges, a busy progress bar and a
// status bar with a pill), 500 kit buttons in rows against 500 of the
// toolkit's plain buttons, and the toolkit memory of a static window over
// 10,000 frames.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/progress.hpp"
#include "ondrel/ecomp/status_bar.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

// Times frames of kit widgets in the headless GUI harness: a toolbar with a status bar, and 500
// kit buttons against 500 plain ones under the same theme. Each benchmark owns a Driver, which
// fixes the screen size, and hands a build callback to frame(). Three of them draw five frames
// before the timed loop, which keeps first-frame setup out of the result. BM_StaticWindowMemory
// instead counts temporary memory entries early and late in a long run and reports the difference
// as a counter.
struct Driver : gui::testing::Harness {
    Driver() { screen = {1380.0F, 860.0F}; }
};

const ecomp::ThemeTokens kTokens = ecomp::ThemeTokens::dark_preset();

void toolbar_and_status(gui::Ui& ui) {
    ecomp::apply_theme(kTokens, ui);
    // Static, so the vector is built on the first frame only and does not add an allocation to
    // each measured one. The views point at string literals, which live as long as the program.
    static const std::vector<std::string_view> segments = {"RTP 12 044", "loss 0.2 %", "25.0 fps"};
    ecomp::StatusBarOptions status;
    status.text = "Probe finished with 3 warnings";
    status.detail = std::string_view("rtsp://camera.local/stream");
    status.tone = ecomp::Tone::Warning;
    status.segments = segments;
    status.id = gui::Id::from_text("status");
    status.rounded_bottom = true;
    (void)ecomp::show_status_bar_panel(ui, status);
    (void)ui.horizontal([](gui::Ui& row) {
        // The loop below runs to a fixed 12, so this list and that bound must change together.
        static const char* labels[] = {"Probe", "Stop",   "Open",    "Save", "Export", "Compare",
                                       "Pin",   "Report", "Recipes", "Wall", "Wire",   "GOP"};
        for (int i = 0; i < 12; ++i) {
            ecomp::ButtonOptions o;
            o.label = labels[i];
            o.variant = i == 0 ? ecomp::ButtonVariant::Primary : ecomp::ButtonVariant::Secondary;
            // Buttons 0, 3, 6 and 9 (Probe, Save, Pin, Wall) get an icon and the other eight have
            // none, so both layouts are covered.
            o.leading_icon = static_cast<ecomp::IconId>(i % 3 == 0 ? 104 : ecomp::ICON_NONE);
            o.selected = i == 9;
            (void)ecomp::show_button(row, o);
        }
        for (int i = 0; i < 6; ++i) {
            ecomp::IconButtonOptions o;
            o.icon = 101;
            o.tooltip = "Settings";
            o.size = ecomp::IconButtonSize::Toolbar;
            o.dot = i == 2 ? ecomp::Tone::Success : ecomp::Tone::None;
            (void)ecomp::show_icon_button(row, o);
        }
        // The index is cast straight to a Tone, so the tones drawn follow the numeric order of
        // that enum.
        for (int i = 0; i < 4; ++i) {
            (void)ecomp::show_badge(row, {"LIVE", static_cast<ecomp::Tone>(i)});
        }
    });
    ecomp::ProgressOptions p = ecomp::ProgressOptions{}.with_height(7.0F);
    p.busy = true;
    p.caption = "Probing";
    (void)ecomp::show_progress(ui, p);
}

void BM_ToolbarAndStatusBar(benchmark::State& state) {
    Driver d;
    for (int i = 0; i < 5; ++i) (void)d.frame(toolbar_and_status);
    for (auto _ : state) benchmark::DoNotOptimize(d.frame(toolbar_and_status));
}
BENCHMARK(BM_ToolbarAndStatusBar)->Unit(benchmark::kMicrosecond);

// Holds the 500 texts ready-made, so that building strings is not timed along with the buttons.
struct Labels {
    std::vector<std::string> texts;
    Labels() {
        for (int i = 0; i < 500; ++i) texts.push_back("Open " + std::to_string(i));
    }
};

void BM_500KitButtons(benchmark::State& state) {
    Driver d;
    const Labels labels;
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(kTokens, ui);
        for (int r = 0; r < 50; ++r) {
            (void)ui.horizontal([&](gui::Ui& row) {
                for (int c = 0; c < 10; ++c) {
                    ecomp::ButtonOptions o;
                    // Row and column map to one index: r = 0, c = 0 is text 0, and r = 49, c = 9
                    // is text 499, the last.
                    o.label = labels.texts[static_cast<std::size_t>(r * 10 + c)];
                    (void)ecomp::show_button(row, o);
                }
            });
        }
    };
    for (int i = 0; i < 5; ++i) (void)d.frame(build);
    for (auto _ : state) benchmark::DoNotOptimize(d.frame(build));
}
BENCHMARK(BM_500KitButtons)->Unit(benchmark::kMillisecond);

// Uses the same grid, texts, theme and warm-up as BM_500KitButtons, so the two results differ by
// the button call. Change both together to keep them comparable.
void BM_500PlainButtons(benchmark::State& state) {
    Driver d;
    const Labels labels;
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(kTokens, ui);
        for (int r = 0; r < 50; ++r) {
            (void)ui.horizontal([&](gui::Ui& row) {
                for (int c = 0; c < 10; ++c) {
                    (void)row.button(labels.texts[static_cast<std::size_t>(r * 10 + c)]);
                }
            });
        }
    };
    for (int i = 0; i < 5; ++i) (void)d.frame(build);
    for (auto _ : state) benchmark::DoNotOptimize(d.frame(build));
}
BENCHMARK(BM_500PlainButtons)->Unit(benchmark::kMillisecond);

// The toolkit's memory entries after 100 and after 10,000 frames of the same
// window: a growth means a widget leaks state per frame.
void BM_StaticWindowMemory(benchmark::State& state) {
    for (auto _ : state) {
        Driver d;
        const auto count = [&d] {
            return d.ctx.read_memory([](const gui::Memory& m) { return m.temp_count(); });
        };
        for (int i = 0; i < 100; ++i) (void)d.frame(toolbar_and_status);
        const std::size_t early = count();
        // Carries on from 100, so the same Driver has drawn 10,000 frames in total when the second
        // count is taken.
        for (int i = 100; i < 10000; ++i) (void)d.frame(toolbar_and_status);
        state.counters["entries_at_100"] = static_cast<double>(early);
        // Both counts become double before the subtraction. As unsigned values a shrinking count
        // would wrap around, whereas 48 after 50 must show as -2.
        state.counters["growth_to_10000"] =
            static_cast<double>(count()) - static_cast<double>(early);
    }
}
// One iteration already draws 10,000 frames, so the count is fixed instead of letting the library
// repeat it.
BENCHMARK(BM_StaticWindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
