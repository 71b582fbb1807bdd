#pragma once

// The main window over the headless harness, drawn from a snapshot the test
// owns: the idle session, default settings, no notice.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::shell::testing {

using application::Action;

struct ShellFixture {
    gui::testing::Harness h;
    model::StreamSession session = model::StreamSession::empty();
    std::optional<model::StreamSession> baseline;
    diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;
    std::vector<exports::ClientRecipe> recipes;
    std::optional<transaction::StatusNotice> notice;
    std::optional<std::string> hovered;
    std::string status = "Ready";
    application::ViewState draft = application::initial_view_state(settings, true);
    application::WorkspaceTab tab = application::WorkspaceTab::Wall;
    bool probe_running = false;
    bool scanning = false;
    std::vector<Action> actions;  // of the last frame

    ShellFixture() {
        h.screen = {1380.0F, 860.0F};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    }

    application::AppSnapshot snapshot() const {
        application::AppSnapshot s =
            application::snapshot_of(session, diagnosis, settings, watch, textures);
        s.recipes = recipes;
        s.status_text = status;
        s.recipes = recipes;
        s.status_text = status;
        s.notice = notice ? &*notice : nullptr;
        s.baseline = baseline ? &*baseline : nullptr;
        if (hovered) s.hovered_file_name = *hovered;
        s.active_tab = tab;
        s.probe_running = probe_running;
        s.scanning = scanning;
        return s;
    }

    // One frame; the actions of its last pass are kept, as the frame loop
    // keeps them.
    void frame() {
        h.frame([this](gui::Ui& ui) {
            application::ViewState d = draft;
            actions = show_main_window(ui, snapshot(), d);
            if (!ui.ctx().will_discard()) draft = std::move(d);
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // The latest record of a widget with that accessible name (and role); the
    // workspace tabs, which share the View menu's names, are left out unless
    // asked for.
    const gui::AccessNode* find(std::string_view label,
                                std::optional<gui::Role> role = std::nullopt) const {
        const auto& log = h.ctx.accessibility();
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) != label) continue;
            if (role ? n.role == *role : n.role != gui::Role::Tab) found = &n;
        }
        return found;
    }
    gui::Vec2 centre_of(std::string_view label,
                        std::optional<gui::Role> role = std::nullopt) const {
        const gui::AccessNode* n = find(label, role);
        EXPECT_NE(n, nullptr) << "no widget named " << label;
        return n != nullptr ? n->rect.center() : gui::Vec2{};
    }
    void click(std::string_view label, std::optional<gui::Role> role = std::nullopt) {
        h.click(centre_of(label, role));
        frame();
    }
    // The latest record of a dropdown row; the workspace may show a
    // button of the same name.
    const gui::AccessNode* find_menu_item(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && n.role == gui::Role::MenuItem) found = &n;
        }
        return found;
    }
    // Opens a menu of the bar and clicks one of its rows.
    void choose(std::string_view menu, std::string_view row) {
        click(menu);
        frame();
        click(row, gui::Role::MenuItem);
    }
};

}  // namespace ondrel::shell::testing
