// The window as a reader of another language sees it, under Xvfb: a real
// capture on the Diagnosis and Wire tabs with the example trace pinned as
// baseline A, the wall with its dock, Preferences and the A/B dialog, in
// German, Russian, Japanese and Traditional Chinese, in both themes at the
// opening size and in the dark theme at the minimum size. Each photograph is
// written under the build's screenshot folder for looking at; the checks are
// the faults a picture shows at once: a black or unthemed window, a menu row
// without ink, and texts drawn with characters the atlas lacks (boxes).
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "shell_window_fixture.hpp"

namespace ondrel::shell {
namespace {

using namespace testing;
namespace act = application::actions;
using application::ActiveModal;
using application::WorkspaceTab;

constexpr std::uint32_t kChromeHeight = 44 + 46;  // title bar and toolbar

struct Screen {
    std::string_view name;
    WorkspaceTab tab;
    ActiveModal modal;
    std::string_view title;  // the key of its tab's or dialog's title
};
constexpr std::array kScreens{
    Screen{"diagnosis", WorkspaceTab::Overview, ActiveModal::None, i18n::keys::tab_overview},
    Screen{"wire", WorkspaceTab::Wire, ActiveModal::None, i18n::keys::tab_wire},
    Screen{"wall", WorkspaceTab::Wall, ActiveModal::None, i18n::keys::tab_wall},
    Screen{"preferences", WorkspaceTab::Overview, ActiveModal::Settings, i18n::keys::set_title},
    Screen{"compare", WorkspaceTab::Overview, ActiveModal::Compare, i18n::keys::exp_compare_title},
};

std::uint32_t rgb(gui::Color32 c) {
    return std::uint32_t{c.r} << 16U | std::uint32_t{c.g} << 8U | c.b;
}

struct Languages : ShellWindow, ::testing::WithParamInterface<std::string_view> {
    Languages() {
        screen = "1600x1000x24";
        window_size = {1380.0F, 860.0F};
    }
    void act_now(application::Action action) {
        (void)app->dispatch_action(std::move(action), win->ctx());
    }
    // Characters a screen meets beyond the catalogs (names, captured texts)
    // are baked in the background: the kit call waits for that bake, so the
    // frames after it show every glyph.
    void settle() {
        app->notice.reset();
        frames(2);
        win->ctx().build_fonts();
        frames(3);
    }
    void resize(int width, int height) {
        SDL_SetWindowSize(SDL_GetWindowFromID(1), width, height);
        ASSERT_TRUE(frames_until(
            [&] { return win->last_frame().width == static_cast<std::uint32_t>(width); }, 10s));
        settle();
    }
    [[nodiscard]] std::string_view text(std::string_view key) const {
        return i18n::product_catalog(win->ctx()).lookup(key);
    }

    // The kit family that drew a text: the one whose font the text's index
    // names, at its size.
    [[nodiscard]] gui::FontId drawing_font(const gui::TextShape& t) {
        for (gui::FontId font : ecomp::kit_font_families(t.font_size)) {
            if (win->ctx().layout("", font, gui::TextWrap::None, 0.0F).font_index == t.font_index) {
                return font;
            }
        }
        return {t.font_size, t.family, {}};
    }
    // Every text of the last frame whose characters the atlas lacks in the
    // font that drew it (drawn as boxes), with them; the play triangle is a
    // path, not a glyph.
    [[nodiscard]] std::string boxed_texts() {
        gui::Context& ctx = win->ctx();
        std::string found;
        const gui::ShapeLog& log = ctx.shape_log();
        for (const gui::LayerShapes& layer : log.layers()) {
            for (const gui::ClippedShape& s : layer.shapes) {
                const auto* t = std::get_if<gui::TextShape>(&s.shape);
                if (t == nullptr) continue;
                const std::string_view drawn = log.text(t->text);
                for (const char32_t c : ctx.missing_glyphs(drawn, drawing_font(*t))) {
                    if (c != ecomp::kPlayTriangle) {
                        found += fmt::format("U+{:04X} in \"{}\"\n", static_cast<std::uint32_t>(c),
                                             drawn);
                    }
                }
            }
        }
        return found;
    }

    // Shows the screen, photographs it and checks what any screen must hold.
    void shoot(const Screen& s, bool dark) {
        const std::string file =
            fmt::format("languages_{}_{}_{}_{}x{}.png", GetParam(), s.name, dark ? "dark" : "light",
                        win->last_frame().width, win->last_frame().height);
        SCOPED_TRACE(file);
        app->active_tab = s.tab;
        app->view.active_modal = s.modal;
        settle();
        const window::RgbaImage img = win->last_frame();
        shots::save_gallery_shot(img, file);
        std::printf("%s/%s\n", ONDREL_SCREENSHOT_DIR, file.c_str());

        // The page's padding under the toolbar, right of every card and left
        // of the scroll bar, in the theme's background; a dialog dims it, so
        // there it is only not black.
        const ecomp::ThemeTokens tokens = product_tokens(app->settings.theme, gui::Theme::Dark);
        const std::uint32_t page = pixel(img, img.width - 10, kChromeHeight + 4);
        if (s.modal == ActiveModal::None) {
            EXPECT_EQ(page, rgb(tokens.background));
        } else {
            EXPECT_NE(page, 0U);
        }
        // The tab's or dialog's title, in the language, with ink on its row.
        const std::string_view title = text(s.title);
        const std::optional<gui::Rect> at = rect_of(title);
        ASSERT_TRUE(at) << "no title " << title;
        const auto y = static_cast<std::uint32_t>(at->center().y);
        const std::uint32_t ground = pixel(img, static_cast<std::uint32_t>(at->min.x) + 1, y);
        int ink = 0;
        for (auto x = static_cast<std::uint32_t>(at->min.x);
             x < static_cast<std::uint32_t>(at->max.x); ++x) {
            ink += pixel(img, x, y) != ground ? 1 : 0;
        }
        EXPECT_GE(ink, 3) << "no glyphs in " << title;
        EXPECT_EQ(boxed_texts(), "");
    }
};

TEST_P(Languages, EveryScreenInBothThemesAndAtTheMinimumSize) {
    application::AppServices services;
    services.camera_monitor = [](std::function<void()>) {
        return std::make_unique<cameras::FakeMonitor>();
    };
    open(std::move(services));
    act_now(act::LoadExampleTrace{});
    act_now(act::PinBaseline{});
    act_now(act::OpenCapturePath{std::string(ONDREL_CAPTURES_DIR) + "/h264-udp-loss.pcap"});
    ASSERT_TRUE(frames_until([&] { return !app->probe_job; }));
    ASSERT_TRUE(app->comparison);
    // A watched camera and a saved one with a long name, in the dock.
    const auto camera = [](std::string name, std::string url, bool watch) {
        return act::AddCamera{application::AddCameraRequest{.name = std::move(name),
                                                            .url = std::move(url),
                                                            .username = "admin",
                                                            .password = "",
                                                            .vendor = std::nullopt,
                                                            .watch = watch,
                                                            .transport = model::Transport::Tcp}};
    };
    act_now(camera("Lobby", "rtsp://192.0.2.10/stream1", true));
    act_now(camera("Parking level 2, east entrance", "rtsp://192.0.2.11:8554/h265/main", false));
    act_now(act::SetLanguage{std::string(GetParam())});
    settle();
    ASSERT_EQ(ecomp::language_code(ecomp::active_language(win->ctx())), GetParam());

    for (const bool dark : {true, false}) {
        act_now(act::SetTheme{dark ? settings::ThemePreference::Dark
                                   : settings::ThemePreference::Light});
        for (const Screen& s : kScreens) shoot(s, dark);
    }
    act_now(act::SetTheme{settings::ThemePreference::Dark});
    ASSERT_NO_FATAL_FAILURE(resize(980, 620));
    for (const Screen& s : kScreens) shoot(s, true);
}

INSTANTIATE_TEST_SUITE_P(Shots, Languages, ::testing::Values("de", "ru", "ja", "zh-Hant"),
                         [](const ::testing::TestParamInfo<std::string_view>& language) {
                             std::string name(language.param);
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace ondrel::shell
