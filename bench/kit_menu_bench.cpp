// bench-links: ecomp-core gui-toolkit
//
// Kit menus per pass in the headless toolkit: the menu bar with a 12-row
// dropdown open, the frame that opens that dropdown for the first time, and
// frames in which its width changes (a label growing and shrinking, as after
// a language switch). The counters give the passes of those frames; every
// pass beyond the first is a discarded one.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/menu.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

const ecomp::ThemeTokens kTokens = ecomp::ThemeTokens::dark_preset();

struct MenuDriver : gui::testing::Harness {
    gui::Response file;
    MenuDriver() { screen = {1380.0F, 860.0F}; }
    std::string label = "Open capture or session";

    std::vector<ecomp::MenuItemOptions> rows() const {
        std::vector<ecomp::MenuItemOptions> r(12);
        const auto ctrl = [](gui::Key k) {
            return gui::KeyboardShortcut{{false, true, false, false}, k};
        };
        const char* labels[] = {"New probe",      "",        "Import capture", "Save session",
                                "Export report",  "Compare", "Pin baseline",   "Show live wall",
                                "Forget cameras", "Update",  "Settings",       "Quit"};
        const gui::Key keys[] = {gui::Key::N, gui::Key::O, gui::Key::I,  gui::Key::S,
                                 gui::Key::E, gui::Key::B, gui::Key::P,  gui::Key::L,
                                 gui::Key::F, gui::Key::U, gui::Key::F2, gui::Key::Q};
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i].label = labels[i];
            r[i].shortcut = ctrl(keys[i]);
            r[i].icon = static_cast<ecomp::IconId>(100 + i);
        }
        r[1].label = label;
        r[4].enabled = false;
        r[7].checked = true;
        r[8].variant = 1;
        r[9].attention = true;
        return r;
    }

    void build(gui::Ui& ui) {
        ecomp::apply_theme(kTokens, ui);
        ecomp::with_menu_bar_style(ui, [&](gui::Ui& bar) {
            file = ecomp::show_menu_button(bar, "File", [&](gui::Ui& list) {
                       for (const auto& o : rows()) (void)ecomp::show_menu_item(list, o);
                   }).button;
            for (const char* title : {"View", "Capture", "Tools", "Help"}) {
                (void)ecomp::show_menu_button(bar, title, [](gui::Ui& list) {
                    ecomp::MenuItemOptions o;
                    o.label = "Item";
                    (void)ecomp::show_menu_item(list, o);
                });
            }
        });
    }

    gui::FrameOutput frame() {
        return Harness::frame([&](gui::Ui& ui) { build(ui); });
    }

    void click_file() { click(file.rect.center()); }
};

// CPU time per pass with the dropdown open and settled: one pass a frame.
void BM_MenuBarWithOpenDropdown(benchmark::State& state) {
    MenuDriver d;
    (void)d.frame();
    d.click_file();
    for (int i = 0; i < 5; ++i) (void)d.frame();
    std::size_t passes = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        passes += d.frame().passes;
        ++frames;
    }
    state.counters["passes_per_frame"] = static_cast<double>(passes) / static_cast<double>(frames);
    state.counters["us_per_pass"] = benchmark::Counter(
        static_cast<double>(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_MenuBarWithOpenDropdown)->Unit(benchmark::kMicrosecond);

// The frame that opens the dropdown for the first time: its rows are wider
// than the floor, so its measuring pass is discarded.
void BM_FirstOpeningFrame(benchmark::State& state) {
    std::size_t passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MenuDriver d;
        d.label = "Open a capture or a recorded session from disk";
        (void)d.frame();
        (void)d.frame();
        d.click_file();
        state.ResumeTiming();
        passes = d.frame().passes;
    }
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["discarded"] = static_cast<double>(passes - 1);
}
BENCHMARK(BM_FirstOpeningFrame)->Unit(benchmark::kMicrosecond);

// Frames in which the open dropdown's width changes, every one of them.
void BM_WidthChangeFrame(benchmark::State& state) {
    MenuDriver d;
    (void)d.frame();
    d.click_file();
    for (int i = 0; i < 5; ++i) (void)d.frame();
    const std::string labels[] = {"Open", "Open a capture or a recorded session from disk"};
    std::size_t passes = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        d.label = labels[frames % 2];
        passes += d.frame().passes;
        ++frames;
    }
    state.counters["passes_per_frame"] = static_cast<double>(passes) / static_cast<double>(frames);
    state.counters["discarded_per_frame"] =
        static_cast<double>(passes - frames) / static_cast<double>(frames);
}
BENCHMARK(BM_WidthChangeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
