// bench-links: ecomp-core
// CPU time per headless pass of the kit's text fields and select, painting
// and tessellation included.
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/ecomp/select.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

struct Driver : gui::testing::Harness {
    Driver() {
        screen = {1380.0F, 860.0F};
        ecomp::apply_theme_to_ctx(ecomp::ThemeTokens::dark_preset(), ctx);
    }
};

// The toolbar's URL field focused, one character typed per pass, beside the
// credentials strip's user and password fields.
void BM_ToolbarAndAuthFields(benchmark::State& state) {
    Driver d;
    std::string url = "rtsp://192.168.1.100:554/stream";
    std::string user = "admin";
    std::string password = "s3cret";
    gui::Response url_response;
    const std::function<void(gui::Ui&)> build = [&](gui::Ui& ui) {
        ecomp::SecretFieldOptions o;
        o.id = gui::Id::from_text("rtsp-toolbar-url");
        o.text = &url;
        o.placeholder = "rtsp://user:pass@192.168.1.100:554/stream";
        o.show_label = "Show secret";
        o.hide_label = "Hide secret";
        o.leading_icon = 169;
        o.width = 320.0F;
        url_response = ecomp::secret_field(ui, o);
        o.id = gui::Id::from_text("rtsp-auth-user");
        o.text = &user;
        o.placeholder = "Username";
        o.leading_icon = ecomp::ICON_NONE;
        o.size = ecomp::ControlSize::Small;
        o.width = 150.0F;
        (void)ecomp::secret_field(ui, o);
        o.id = gui::Id::from_text("rtsp-auth-pass");
        o.text = &password;
        o.placeholder = "Password (memory-only, never persisted)";
        o.masked = true;
        o.width = 230.0F;
        (void)ecomp::secret_field(ui, o);
    };
    d.frame(build);
    d.click(url_response.rect.center());
    for (int i = 0; i < 3; ++i) d.frame(build);
    for (auto _ : state) {
        if (url.size() > 120) url.resize(31);
        d.pending.emplace_back(gui::TextEvent{"a"});
        d.frame(build);
    }
    if (!url_response.has_focus) state.SkipWithError("the URL field lost the focus");
}
BENCHMARK(BM_ToolbarAndAuthFields)->Unit(benchmark::kMicrosecond);

// An open select of 200 options filtered by a three-letter query.
void BM_OpenSelectOf200(benchmark::State& state) {
    Driver d;
    std::vector<std::string> labels;
    std::vector<std::string> details;
    for (int i = 0; i < 200; ++i) {
        labels.push_back("Camera " + std::to_string(i) + (i % 3 == 0 ? " lobby" : " yard"));
        details.push_back("/stream/" + std::to_string(i));
    }
    std::vector<ecomp::SelectOption> items;
    for (int i = 0; i < 200; ++i)
        items.push_back({details[i], labels[i], ecomp::ICON_NONE, i % 17 != 0});
    std::optional<std::size_t> selection = 5;
    std::string search;
    gui::Response button;
    const std::function<void(gui::Ui&)> build = [&](gui::Ui& ui) {
        ecomp::SelectOptions o;
        o.id = gui::Id::from_text("vendor");
        o.search = &search;
        o.search_placeholder = "Filter";
        button = ecomp::select(ui, o, items, selection);
    };
    d.frame(build);
    d.click(button.rect.center());
    d.frame(build);
    // Typed straight after opening: the search box has the keys.
    d.pending.emplace_back(gui::TextEvent{"lob"});
    for (int i = 0; i < 3; ++i) d.frame(build);
    for (auto _ : state) d.frame(build);
    const gui::Id popup =
        gui::Id::from_text("root").with(gui::Id::from_text("vendor")).with("popup");
    if (!d.ctx.is_popup_open(popup)) state.SkipWithError("the popup is not open");
    if (search != "lob") state.SkipWithError("the query did not reach the search box");
}
BENCHMARK(BM_OpenSelectOf200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
