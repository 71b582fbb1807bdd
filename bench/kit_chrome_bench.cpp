// bench-links: ecomp-core gui-toolkit
//
// Window chrome, tabs and the modal dialog per pass in the headless toolkit:
// the title bar's window buttons with the four workspace tabs, the resize
// edges and the hairline; and a 620-wide dialog with a 40-widget body and a
// footer, steady and on the frame that opens it (which measures it first).
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

// Times window chrome with tabs, and a modal dialog both when it is already open and on the frame
// that opens it, in the headless GUI harness. Every frame goes through Driver, which first puts
// the pointer at a fixed place. Scene functions describe the content, and the benchmarks add up
// the passes that each frame reports, so the counters show whether a time comes from one layout
// pass or several.
struct Driver : gui::testing::Harness {
    Driver() { screen = {1380.0F, 860.0F}; }
    // Hides the harness's own frame(), so the pointer move cannot be forgotten at a call site. The
    // Harness:: qualifier below is needed, since an unqualified call would call this function
    // again without end.
    gui::FrameOutput frame(const std::function<void(gui::Ui&)>& build) {
        move({40.0F, 600.0F});
        return Harness::frame(build);
    }
};

const ecomp::ThemeTokens kTokens = ecomp::ThemeTokens::dark_preset();

const std::vector<ecomp::TabItem> kWorkspaceTabs = {
    {std::nullopt, "Live Wall", 202, true},
    {std::nullopt, "Overview", 177, true},
    {std::nullopt, "GOP", 129, true},
    {std::nullopt, "Wire", 170, true},
};

void chrome_and_tabs(gui::Ui& ui) {
    ecomp::apply_theme(kTokens, ui);
    const ecomp::MenuBarColors colours = ecomp::read_menu_bar_colors(ui.ctx());
    (void)ui.horizontal([&](gui::Ui& row) {
        ecomp::TabsOptions tabs{kWorkspaceTabs,           "rtsp-workspace-tabs",       1,
                                ecomp::ControlSize::Auto, ecomp::TabsStyle::Segmented, false};
        (void)ecomp::show_tabs(row, tabs);
        (void)ecomp::show_window_controls(row, colours, false, true,
                                          ecomp::window_control_labels(ecomp::LanguageId::English));
    });
    ecomp::handle_window_resize_edges(ui.ctx());
    ecomp::paint_root_hairline(ui.ctx());
}

void BM_ChromeAndFourTabs(benchmark::State& state) {
    Driver d;
    for (int i = 0; i < 3; ++i) d.frame(chrome_and_tabs);
    std::size_t passes = 0;
    for (auto _ : state) passes += d.frame(chrome_and_tabs).passes;
    // An average over all iterations: frames of 1, 2 and 1 passes give 1.33.
    state.counters["passes_per_frame"] =
        static_cast<double>(passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChromeAndFourTabs)->Unit(benchmark::kMicrosecond);

// The id salt is the same on every call, so the dialog is the same one from frame to frame
// although its options are rebuilt each time.
ecomp::DialogOptions startup_options() {
    ecomp::DialogOptions o;
    o.id_salt = gui::Id::from_text("ondrel-startup");
    o.title = "Ondrel";
    o.subtitle = std::string_view("Multi-camera RTSP/ONVIF live monitor wall");
    o.close_label = "Enter Studio";
    o.width = 620.0F;
    return o;
}

void dialog_scene(gui::Ui& ui, bool open) {
    ecomp::apply_theme(kTokens, ui);
    // The closed scene still applies the theme, so open and closed frames differ only by the
    // dialog.
    if (!open) return;
    static const char* kLabels[] = {"Transport", "User agent", "Duration", "Timeout", "Camera"};
    const auto body = [](gui::Ui& b) {
        for (int i = 0; i < 40; ++i) {
            // Every fourth widget is a button, i = 3, 7 and so on to 39, which makes 10 buttons
            // and 30 labels. The texts repeat every five widgets.
            if (i % 4 == 3) {
                ecomp::ButtonOptions o;
                o.label = kLabels[i % 5];
                o.variant = ecomp::ButtonVariant::Secondary;
                (void)ecomp::show_button(b, o);
            } else {
                (void)b.label(kLabels[i % 5]);
            }
        }
    };
    // A named local, so it stays alive until show_dialog has returned.
    const auto footer = [](gui::Ui& f) {
        (void)f.horizontal([](gui::Ui& row) {
            for (const char* label : {"Enter Studio", "Explore sample", "Probe now"}) {
                ecomp::ButtonOptions o;
                o.label = label;
                (void)ecomp::show_button(row, o);
            }
        });
    };
    (void)ecomp::show_dialog(ui.ctx(), startup_options(), body,
                             gui::FunctionRef<void(gui::Ui&)>(footer));
}

void BM_Dialog620Steady(benchmark::State& state) {
    Driver d;
    const auto open = [](gui::Ui& ui) { dialog_scene(ui, true); };
    // These untimed frames get the opening over with, so the loop measures only a dialog that is
    // already showing.
    for (int i = 0; i < 4; ++i) d.frame(open);
    std::size_t passes = 0;
    for (auto _ : state) passes += d.frame(open).passes;
    state.counters["passes_per_frame"] =
        static_cast<double>(passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Dialog620Steady)->Unit(benchmark::kMicrosecond);

// The time of the frame that opens the dialog, all its passes together.
void BM_Dialog620Opening(benchmark::State& state) {
    Driver d;
    const auto open = [](gui::Ui& ui) { dialog_scene(ui, true); };
    const auto closed = [](gui::Ui& ui) { dialog_scene(ui, false); };
    // Opens the dialog once before measuring, so one-time setup is not charged to the first timed
    // opening.
    for (int i = 0; i < 4; ++i) d.frame(open);
    std::size_t passes = 0;
    std::size_t most = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Draws a frame without the dialog, so that the next one opens it again. It runs with the
        // timer paused; without it every frame after the first would be a steady one.
        d.frame(closed);
        state.ResumeTiming();
        const std::size_t p = d.frame(open).passes;
        passes += p;
        // The average can hide a single expensive opening: passes of 2, 2 and 3 average 2.33,
        // while this keeps the 3.
        most = std::max(most, p);
    }
    state.counters["passes_per_frame"] =
        static_cast<double>(passes) / static_cast<double>(state.iterations());
    state.counters["most_passes"] = static_cast<double>(most);
}
BENCHMARK(BM_Dialog620Opening)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
