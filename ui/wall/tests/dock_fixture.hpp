#pragma once

// The dock alone over the headless harness, in a pane of the dock's width,
// drawn from a snapshot the test owns.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/wall/wall_dock.hpp"

namespace ondrel::wall::testing {

using application::Action;

struct PaintedText {
    std::string text;
    gui::Color32 colour;
    gui::Vec2 pos;
};

struct DockFixture {
    gui::testing::Harness h;
    ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    model::StreamSession session = model::StreamSession::empty();
    diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;
    std::vector<discovery::DiscoveredCamera> discovered;
    application::ViewState draft = application::initial_view_state(settings, false);
    bool probe_running = false;
    bool scanning = false;
    float width = 320.0F;
    std::vector<Action> actions;  // of every kept pass, until a test clears them

    DockFixture() {
        h.screen = {1380.0F, 860.0F};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    }

    application::AppSnapshot snapshot() const {
        application::AppSnapshot s =
            application::snapshot_of(session, diagnosis, settings, watch, textures);
        s.discovered = discovered;
        s.probe_running = probe_running;
        s.scanning = scanning;
        return s;
    }

    // One frame of the dock in a pane at (12, 10); the draft is kept unless
    // the pass is discarded.
    void frame() {
        h.frame([this](gui::Ui& root) {
            ecomp::apply_theme(tokens, root);
            gui::UiBuilder pane;
            pane.id_salt = gui::Id::from_text("dock-pane");
            pane.max_rect = gui::Rect{{12.0F, 10.0F}, {12.0F + width, 850.0F}};
            gui::Ui ui = root.new_child(std::move(pane));
            application::ViewState d = draft;
            std::vector<Action> a;
            show_wall_dock(ui, snapshot(), d, a);
            if (!ui.ctx().will_discard()) {
                draft = std::move(d);
                actions.insert(actions.end(), a.begin(), a.end());
            }
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // The latest record of a widget with that accessible name.
    const gui::AccessNode* find(std::string_view label,
                                std::optional<gui::Role> role = std::nullopt) const {
        const auto& log = h.ctx.accessibility();
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && (!role || n.role == *role)) found = &n;
        }
        return found;
    }
    std::vector<const gui::AccessNode*> all(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        std::vector<const gui::AccessNode*> out;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) out.push_back(&n);
        }
        return out;
    }
    void click_at(gui::Vec2 p) {
        h.click(p);
        frame();
        frame();
    }
    void click(std::string_view label, std::optional<gui::Role> role = std::nullopt) {
        const gui::AccessNode* n = find(label, role);
        ASSERT_NE(n, nullptr) << "no widget named " << label;
        click_at(n->rect.center());
    }
    // Clicks into a field and types; the field keeps the focus.
    void type_into(std::string_view field, std::string text) {
        click(field, gui::Role::TextInput);
        h.text(std::move(text));
        frame();
        frame();
    }

    // Every text painted in the last frame.
    std::vector<PaintedText> painted() const {
        std::vector<PaintedText> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const auto index : log.paint_order()) {
            for (const auto& clipped : log.layers()[index].shapes) {
                if (const auto* t = std::get_if<gui::TextShape>(&clipped.shape)) {
                    out.push_back({std::string(log.text(t->text)), t->color, t->pos});
                }
            }
        }
        return out;
    }
    std::optional<PaintedText> painted(std::string_view text) const {
        for (const PaintedText& t : painted()) {
            if (t.text == text) return t;
        }
        return std::nullopt;
    }
    // A wrapped text paints a run per row: the first row's.
    std::optional<PaintedText> painted_starting(std::string_view prefix) const {
        for (const PaintedText& t : painted()) {
            if (t.text.starts_with(prefix)) return t;
        }
        return std::nullopt;
    }
    template <class T>
    std::vector<T> shapes() const {
        std::vector<T> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const auto index : log.paint_order()) {
            for (const auto& clipped : log.layers()[index].shapes) {
                if (const T* s = std::get_if<T>(&clipped.shape)) out.push_back(*s);
            }
        }
        return out;
    }
};

inline discovery::DiscoveredCamera discovered_camera(int n) {
    const std::string host = "10.0.0." + std::to_string(n);
    return {.host = host,
            .name = "Cam " + std::to_string(n),
            .vendor = "Hikvision",
            .rtsp_url = "rtsp://" + host + ":554/Streaming/Channels/101",
            .hardware = std::nullopt,
            .xaddr = std::nullopt};
}

inline settings::SavedCamera saved_camera(int n) {
    return {.id = "cam-" + std::to_string(n),
            .name = "Saved " + std::to_string(n),
            .sanitized_url = "rtsp://10.0.1." + std::to_string(n) + "/live",
            .username = "user" + std::to_string(n),
            .transport = model::Transport::Udp,
            .vendor = std::nullopt};
}

}  // namespace ondrel::wall::testing
