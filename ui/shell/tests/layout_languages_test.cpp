// Every screen of the shell in every interface language, at the default and
// the minimum window size, drawn by the real application over the headless
// harness: no text leaves its card, button, field or clip, and none lies
// over another. Each screen is known by texts of its own in the language
// under test, so a frame that drew nothing, or another screen, fails.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../../../app/cameras/tests/fakes.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/test_support/layout_check.hpp"

namespace ondrel::shell {
namespace {

namespace fs = std::filesystem;
namespace act = application::actions;
using application::ActiveModal;
using application::WorkspaceTab;

constexpr std::array<std::string_view, 10> kLanguages{"en", "zh-CN", "zh-Hant", "ja", "ko",
                                                      "de", "fr",    "es",      "pt", "ru"};
constexpr std::array<gui::Vec2, 2> kSizes{gui::Vec2{1380.0F, 860.0F}, gui::Vec2{980.0F, 620.0F}};

constexpr float kTitleBarBottom = 44.0F;
constexpr float kToolbarHeight = 46.0F;

class LayoutSweep {
  public:
    explicit LayoutSweep(std::string_view name) {
        dir = fs::temp_directory_path() /
              fmt::format("ondrel-layout-{}-{}", name, static_cast<long>(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        h.screen = kSizes[0];
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        services.camera_monitor = [](std::function<void()>) {
            return std::make_unique<cameras::FakeMonitor>();
        };
        app = application::create_app(
            h.ctx, std::nullopt,
            [](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                return show_main_window(ui, s, d);
            },
            textures, std::move(services));
        frame();
    }
    ~LayoutSweep() {
        app.reset();
        fs::remove_all(dir);
    }
    LayoutSweep(const LayoutSweep&) = delete;
    LayoutSweep& operator=(const LayoutSweep&) = delete;

    void frame() {
        h.frame([this](gui::Ui& ui) { app->update(ui); });
    }
    // Dialogs measure themselves and take their size over a few frames.
    void settle() {
        for (int i = 0; i < 4; ++i) frame();
    }
    void dispatch(const application::Action& action) {
        (void)app->dispatch_action(action, h.ctx);
        frame();
    }
    // Back to a plain window on a tab, no dialog or menu open.
    void reset(WorkspaceTab tab) {
        h.key(gui::Key::Escape);
        frame();
        app->view.show_startup = false;
        app->view.active_modal = ActiveModal::None;
        app->active_tab = tab;
        settle();
    }
    // The menus of the bar: the title bar's buttons from the left, by their
    // place in the last frame (the window buttons come after them).
    std::vector<gui::Vec2> bar_menus() const {
        std::vector<gui::Rect> found;
        const auto& log = h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (n.role == gui::Role::Button && n.rect.max.y <= kTitleBarBottom) {
                found.push_back(n.rect);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const gui::Rect& a, const gui::Rect& b) { return a.min.x < b.min.x; });
        std::vector<gui::Vec2> out;
        for (const gui::Rect& r : found) out.push_back(r.center());
        return out;
    }
    bool shows_role(gui::Role role) const {
        const auto& nodes = h.ctx.accessibility().nodes();
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const gui::AccessNode& n) { return n.role == role; });
    }
    // The rect of the lowest widget of `role` in the window.
    std::optional<gui::Rect> lowest(gui::Role role) const {
        std::optional<gui::Rect> out;
        for (const auto& n : h.ctx.accessibility().nodes()) {
            if (n.role == role && (!out || n.rect.min.y > out->min.y)) out = n.rect;
        }
        return out;
    }
    // The drawn texts that begin with `start`, e.g. a camera's elided name.
    std::vector<std::string> texts_starting(std::string_view start) const {
        std::vector<std::string> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const auto& layer : log.layers()) {
            for (const auto& c : layer.shapes) {
                const auto* t = std::get_if<gui::TextShape>(&c.shape);
                if (t != nullptr && log.text(t->text).starts_with(start)) {
                    out.emplace_back(log.text(t->text));
                }
            }
        }
        return out;
    }
    std::vector<std::string> offences() const {
        return gui::testing::layout_offences(h.ctx.shape_log(), check);
    }

    fs::path dir;
    gui::testing::Harness h;
    cameras::FakeTextureStore textures;
    std::unique_ptr<application::DiagnosticsApp> app;
    gui::testing::LayoutCheck check;
};

// The texts a screen is known by, in the language of the catalog given.
using Shows = std::function<std::vector<std::string>(const ecomp::CatalogRef&)>;

struct Screen {
    std::string name;
    std::function<void(LayoutSweep&)> show;
    Shows shows;
};

// A screen known by the texts of these catalog keys.
Shows keys(std::vector<std::string_view> list) {
    return [list = std::move(list)](const ecomp::CatalogRef& catalog) {
        std::vector<std::string> out;
        for (const std::string_view key : list) out.emplace_back(catalog.lookup(key));
        return out;
    };
}

// A dialog over the wall.
Screen dialog(std::string name, ActiveModal modal, Shows shows) {
    return {std::move(name),
            [modal](LayoutSweep& t) {
                t.reset(WorkspaceTab::Wall);
                t.app->view.active_modal = modal;
                t.settle();
            },
            std::move(shows)};
}

// Draws each screen in each language at each size and collects what the
// checker finds, one line per offence named by its case.
std::vector<std::string> sweep(LayoutSweep& s, const std::vector<Screen>& screens) {
    std::vector<std::string> found;
    for (const std::string_view language : kLanguages) {
        s.dispatch(act::SetLanguage{std::string(language)});
        // The language asked for, not the one the window went on with.
        const ecomp::CatalogRef catalog{i18n::product_catalog_entries(),
                                        i18n::product_catalog_translations(),
                                        application::parse_language_code(language)};
        for (const gui::Vec2 size : kSizes) {
            s.h.screen = size;
            for (const Screen& screen : screens) {
                screen.show(s);
                s.check.expect = screen.shows(catalog);
                for (const std::string& line : s.offences()) {
                    found.push_back(fmt::format("{} {}\u00d7{} {}: {}", language, size.x, size.y,
                                                screen.name, line));
                }
                s.check.region = gui::Rect::everything();
            }
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(LayoutInEveryLanguage, StartupEmptyStateAndPreferencesKeepTheirTextsInTheirBoxes) {
    LayoutSweep s("idle");
    const std::vector<Screen> screens{
        {"startup",
         [](LayoutSweep& t) {
             t.reset(WorkspaceTab::Wall);
             t.app->view.show_startup = true;
             t.settle();
         },
         keys({"startup.explore_sample", "startup.probe_now"})},
        {"empty state", [](LayoutSweep& t) { t.reset(WorkspaceTab::Overview); },
         keys({"ov.empty_title"})},
        dialog("Preferences", ActiveModal::Settings, keys({"set.title", "set.save"})),
        // The tagline wraps; the privacy line's first part stays on one row.
        dialog("About", ActiveModal::About,
               [](const ecomp::CatalogRef& catalog) {
                   const std::string_view privacy = catalog.lookup("about.privacy");
                   return std::vector<std::string>{
                       std::string(privacy.substr(0, privacy.find(" \u00b7 ")))};
               }),
        dialog("A/B empty", ActiveModal::Compare, keys({"cmp.step1_title"})),
    };
    const auto found = sweep(s, screens);
    EXPECT_TRUE(found.empty()) << found.size() << " offences:\n" << joined(found);
}

// Saved cameras with long names on the wall and its dock; the example trace
// pinned as A and loaded again as B; a notice on the status bar; the Wire
// tab; the toolbar's credentials strip; each menu of the bar opened over the
// loaded session.
TEST(LayoutInEveryLanguage, WallDockMenusAndTheLoadedComparisonKeepTheirTextsInTheirBoxes) {
    LayoutSweep s("loaded");
    const std::array<std::string_view, 3> names{
        "Parkhaus Einfahrt Nord \u2014 Schranke und Kennzeichen",
        "Warehouse loading dock camera 14 (east gate, PTZ)",
        "\u5009\u5eab\u642c\u5165\u53e3\u30ab\u30e1\u30e9 \u7b2c\u4e8c\u30b2\u30fc\u30c8"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        application::AddCameraRequest request;
        request.name = std::string(names[i]);
        request.url = fmt::format("rtsp://192.0.2.{}:554/Streaming/Channels/101", 10 + i);
        request.watch = i == 0;
        s.dispatch(act::AddCamera{request});
    }
    s.dispatch(act::LoadExampleTrace{});
    s.dispatch(act::PinBaseline{});
    s.dispatch(act::LoadExampleTrace{});
    std::vector<Screen> screens{
        {"wall and dock",
         [](LayoutSweep& t) {
             t.reset(WorkspaceTab::Wall);
             EXPECT_FALSE(t.texts_starting("Parkhaus").empty());
         },
         keys({"wall.title"})},
        dialog("A/B loaded", ActiveModal::Compare, keys({"cmp.copy_diff", "cmp.close"})),
        // The notice itself is not translated; the wall under it is.
        {"status notice",
         [](LayoutSweep& t) {
             t.reset(WorkspaceTab::Wall);
             t.dispatch(act::CopyDiagnosticSummary{});
             t.settle();
         },
         [](const ecomp::CatalogRef& catalog) {
             return std::vector<std::string>{"Diagnostic summary copied",
                                             std::string(catalog.lookup("wall.title"))};
         }},
    };
    // The packet filter of the Wire tab, empty, shows its hint. Only the
    // filter is judged here: the tab's cards are the Wire view's own sweep.
    screens.push_back({"wire filter",
                       [](LayoutSweep& t) {
                           t.reset(WorkspaceTab::Wire);
                           const auto filter = t.lowest(gui::Role::TextInput);
                           ASSERT_TRUE(filter.has_value());
                           t.check.region = *filter;
                       },
                       // A long hint is cut with "…" in the field; its start shows.
                       [](const ecomp::CatalogRef& catalog) {
                           const std::string_view hint = catalog.lookup("wire.search_hint");
                           return std::vector<std::string>{
                               std::string(gui::testing::text_start(hint, 6))};
                       }});
    screens.push_back({"toolbar with credentials",
                       [](LayoutSweep& t) {
                           t.reset(WorkspaceTab::Wall);
                           t.app->view.show_auth_strip = true;
                           t.settle();
                           t.app->view.show_auth_strip = false;
                       },
                       keys({"bar.auth_label", "bar.username_hint"})});
    // One screen per menu of the bar, opened by a click on its title, known
    // by one of its rows (the View menu's rows are the tabs' names).
    const std::array<std::string_view, 5> rows{"menu.quick_connect", "menu.compare_ab", "tab.gop",
                                               "menu.copy_ai", "menu.about"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        screens.push_back({fmt::format("menu {}", i + 1),
                           [i](LayoutSweep& t) {
                               t.reset(WorkspaceTab::Wall);
                               const auto menus = t.bar_menus();
                               ASSERT_LT(i, menus.size());
                               t.h.click(menus[i]);
                               t.settle();
                               EXPECT_TRUE(t.shows_role(gui::Role::MenuItem));
                           },
                           keys({rows[i]})});
    }
    const auto found = sweep(s, screens);
    EXPECT_TRUE(found.empty()) << found.size() << " offences:\n" << joined(found);
}

// At the smallest window the four tabs leave the URL field its 150 points in
// every language, with Watch (the wall) or Probe (the analysis tabs) beside it:
// the field's frame, which begins 26 points left of its text where the link
// icon sits, starts after the tab strip and the row's spacing of 8.
TEST(LayoutInEveryLanguage, TheToolbarLeavesTheUrlFieldItsWidthAtTheSmallestWindow) {
    LayoutSweep s("url-field");
    s.h.screen = kSizes[1];
    std::vector<std::string> short_of;
    for (const std::string_view language : kLanguages) {
        s.dispatch(act::SetLanguage{std::string(language)});
        for (const WorkspaceTab tab : {WorkspaceTab::Wall, WorkspaceTab::Overview}) {
            s.reset(tab);
            float tabs_end = 0.0F;
            std::optional<gui::Rect> text;
            for (const gui::AccessNode& n : s.h.ctx.accessibility().nodes()) {
                if (n.rect.min.y < kTitleBarBottom || n.rect.max.y > kTitleBarBottom + 46.0F) {
                    continue;
                }
                if (n.role == gui::Role::Tab) tabs_end = std::max(tabs_end, n.rect.max.x);
                if (n.role == gui::Role::TextInput) text = n.rect;
            }
            ASSERT_GT(tabs_end, 0.0F) << language;
            ASSERT_TRUE(text.has_value()) << language;
            // The strip's inset of 2 after the last tab, then the spacing.
            const float room =
                text->max.x + 10.0F - std::max(text->min.x - 26.0F, tabs_end + 10.0F);
            if (room < 149.5F) {
                short_of.push_back(fmt::format("{} on tab {}: {:.1f} points", language,
                                               static_cast<int>(tab), room));
            }
        }
    }
    EXPECT_TRUE(short_of.empty()) << joined(short_of);
}

// The toolbar alone, on the tab with Probe and on the wall with Watch: the
// tabs, the buttons and the URL field in the room the smallest window
// leaves them.
TEST(LayoutInEveryLanguage, ToolbarKeepsItsTextsInTheirBoxes) {
    LayoutSweep s("toolbar");
    const auto toolbar = [](WorkspaceTab tab) {
        return [tab](LayoutSweep& t) {
            t.reset(tab);
            t.check.region = gui::Rect{{0.0F, kTitleBarBottom},
                                       {t.h.screen.x, kTitleBarBottom + kToolbarHeight}};
        };
    };
    const std::vector<std::string_view> tabs{"tab.wall", "tab.overview", "tab.gop", "tab.wire",
                                             "bar.open"};
    std::vector<std::string_view> probe = tabs;
    probe.push_back("bar.probe");
    std::vector<std::string_view> watch = tabs;
    watch.push_back("wall.watch");
    const std::vector<Screen> screens{
        {"toolbar on Diagnosis", toolbar(WorkspaceTab::Overview), keys(probe)},
        {"toolbar on the wall", toolbar(WorkspaceTab::Wall), keys(watch)},
    };
    const auto found = sweep(s, screens);
    EXPECT_TRUE(found.empty()) << found.size() << " offences:\n" << joined(found);
}

// A capture with the long name a camera's export gives it, dragged over the
// wall and over a loaded session: the card names it inside the window, cut
// in the middle with its extension kept.
TEST(LayoutInEveryLanguage, DropOverlayNamesALongFileInsideTheWindow) {
    LayoutSweep s("drop");
    s.dispatch(act::LoadExampleTrace{});
    const std::string name =
        "2024-05-01T10-15-00_warehouse-loading-dock-camera-14-east-gate_rtsp-session-capture_"
        "full-handshake-and-media-with-digest-authentication.pcapng";
    // The words around the name, in the language; its start and extension.
    const Shows shows = [&](const ecomp::CatalogRef& catalog) {
        std::vector<std::string> out{"2024-05-01T1", ".pcapng"};
        const std::string_view hint = catalog.lookup("drop.overlay");
        const std::size_t file = hint.find("{file}");
        for (std::string_view part : {hint.substr(0, file), hint.substr(file + 6)}) {
            while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
            if (!part.empty()) out.emplace_back(part);
        }
        return out;
    };
    const auto dragged = [&](WorkspaceTab tab) {
        return [tab, &name](LayoutSweep& t) {
            t.reset(tab);
            t.h.hovered_files = {gui::DroppedFile{"/home/op/captures/" + name, name}};
            t.settle();
            t.h.hovered_files.clear();
        };
    };
    const std::vector<Screen> screens{
        {"drop over the wall", dragged(WorkspaceTab::Wall), shows},
        {"drop over Diagnosis", dragged(WorkspaceTab::Overview), shows},
    };
    const auto found = sweep(s, screens);
    EXPECT_TRUE(found.empty()) << found.size() << " offences:\n" << joined(found);
}

}  // namespace
}  // namespace ondrel::shell
