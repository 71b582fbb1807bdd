#pragma once

// The wall split over the headless harness, drawn from a snapshot the test
// owns: no session, default settings, the dark theme.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/wall/live_wall.hpp"

namespace ondrel::wall::testing {

using application::Action;

inline settings::SavedCamera camera(std::string id, std::string name, std::string url,
                                    model::Transport transport = model::Transport::Tcp) {
    settings::SavedCamera c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.sanitized_url = std::move(url);
    c.username = "viewer";
    c.transport = transport;
    return c;
}

inline live::CameraWatchStatus watch_status(live::WatchStatus status, std::string text = {}) {
    live::CameraWatchStatus s;
    s.status = status;
    s.status_text = std::move(text);
    s.width = 640;
    s.height = 360;
    s.fps = 10.0F;
    return s;
}

struct WallFixture {
    gui::testing::Harness h;
    model::StreamSession session = model::StreamSession::empty();
    diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;
    application::ViewState draft = application::initial_view_state(settings, false);
    ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    bool scanning = false;
    bool ffmpeg = true;
    std::vector<Action> actions;  // of the last frame

    WallFixture() {
        h.screen = {1380.0F, 860.0F};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    }

    application::AppSnapshot snapshot() const {
        application::AppSnapshot s =
            application::snapshot_of(session, diagnosis, settings, watch, textures);
        s.scanning = scanning;
        s.ffmpeg_available = ffmpeg;
        return s;
    }

    void frame() {
        h.frame([this](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            application::ViewState d = draft;
            std::vector<Action> a;
            show_live_wall_split(ui, snapshot(), d, a);
            if (!ui.ctx().will_discard()) {
                draft = std::move(d);
                actions = std::move(a);
            }
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Every record with that accessible name, in drawing order.
    std::vector<const gui::AccessNode*> all(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        std::vector<const gui::AccessNode*> found;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) found.push_back(&n);
        }
        return found;
    }
    const gui::AccessNode* find(std::string_view label) const {
        const auto found = all(label);
        return found.empty() ? nullptr : found.back();
    }
    // The camera's video area.
    gui::Rect video(std::string_view camera_name) const {
        for (const gui::AccessNode* n : all(camera_name)) {
            if (n->role == gui::Role::Image) return n->rect;
        }
        ADD_FAILURE() << "no tile for " << camera_name;
        return {};
    }
    // The button with that label in the camera's tile (below its video).
    const gui::AccessNode* tile_button(std::string_view camera_name, std::string_view label) const {
        const gui::Rect v = video(camera_name);
        for (const gui::AccessNode* n : all(label)) {
            const gui::Vec2 c = n->rect.center();
            if (n->role == gui::Role::Button && c.y > v.max.y && c.y < v.max.y + 40.0F &&
                c.x >= v.min.x - 1.0F && c.x <= v.max.x + 1.0F) {
                return n;
            }
        }
        return nullptr;
    }
    void click_at(gui::Vec2 p) {
        h.click(p);
        frame();
    }

    // Every shape of that kind in the last pass, in paint order.
    template <class Shape>
    std::vector<Shape> shapes() const {
        std::vector<Shape> out;
        for (const auto& layer : h.ctx.shape_log().layers()) {
            for (const auto& s : layer.shapes) {
                if (const auto* found = std::get_if<Shape>(&s.shape)) out.push_back(*found);
            }
        }
        return out;
    }
    std::vector<gui::RectShape> rects() const { return shapes<gui::RectShape>(); }
    std::vector<gui::MeshShape> meshes() const { return shapes<gui::MeshShape>(); }
    // Texts painted outside the accessibility log (placeholders, slots).
    std::vector<std::pair<std::string, gui::Color32>> texts() const {
        std::vector<std::pair<std::string, gui::Color32>> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const auto& layer : log.layers()) {
            for (const auto& s : layer.shapes) {
                if (const auto* t = std::get_if<gui::TextShape>(&s.shape)) {
                    out.emplace_back(std::string(log.text(t->text)), t->color);
                }
            }
        }
        return out;
    }
};

}  // namespace ondrel::wall::testing
