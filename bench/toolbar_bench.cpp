// bench-links: ui-shell app-application app-i18n engine-diagnosis
// The window's toolbar with the credentials strip open, one character typed
// into the URL field per headless pass (goal under 0.3 ms a pass), painting
// and tessellation included; and the same pass of the whole main window.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "../ui/shell/src/toolbar.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/shell/title_bar.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

struct Window {
    gui::testing::Harness h;
    model::StreamSession session = model::StreamSession::empty();
    diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;
    application::ViewState draft = application::initial_view_state(settings, true);
    std::vector<application::Action> actions;

    Window() {
        h.screen = {1380.0F, 860.0F};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
        draft.show_startup = false;
        draft.show_auth_strip = true;
        draft.probe_url = "rtsp://192.168.1.100:554/stream";
        draft.probe_username = "admin";
        draft.probe_password = "s3cret";
    }
    application::AppSnapshot snapshot() const {
        application::AppSnapshot s =
            application::snapshot_of(session, diagnosis, settings, watch, textures);
        s.status_text = "Ready";
        s.active_tab = application::WorkspaceTab::Overview;
        return s;
    }
    // The URL field's centre, from the accessibility log of the last frame.
    std::optional<gui::Vec2> url_field() const {
        const auto& log = h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == "rtsp://user:pass@192.168.1.100:554/stream")
                return n.rect.center();
        }
        return std::nullopt;
    }
};

void type_per_pass(benchmark::State& state, const std::function<void(gui::Ui&)>& build, Window& w) {
    for (int i = 0; i < 3; ++i) w.h.frame(build);
    const std::optional<gui::Vec2> field = w.url_field();
    if (!field) {
        state.SkipWithError("no URL field");
        return;
    }
    w.h.click(*field);
    for (int i = 0; i < 3; ++i) w.h.frame(build);
    for (auto _ : state) {
        if (w.draft.probe_url.size() > 120) w.draft.probe_url.resize(31);
        w.h.text("a");
        w.h.frame(build);
    }
    if (w.h.ctx.focused().is_none()) state.SkipWithError("the URL field lost the focus");
}

void BM_ToolbarTypingStripOpen(benchmark::State& state) {
    Window w;
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(shell::product_tokens(w.settings.theme, ui.ctx().system_theme()), ui);
        w.actions.clear();
        (void)shell::show_toolbar(ui, shell::kTitleBarHeight, w.snapshot(), w.draft, w.actions);
    };
    type_per_pass(state, build, w);
}
BENCHMARK(BM_ToolbarTypingStripOpen)->Unit(benchmark::kMicrosecond);

void BM_MainWindowTypingStripOpen(benchmark::State& state) {
    Window w;
    const auto build = [&](gui::Ui& ui) {
        w.actions = shell::show_main_window(ui, w.snapshot(), w.draft);
    };
    type_per_pass(state, build, w);
}
BENCHMARK(BM_MainWindowTypingStripOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
