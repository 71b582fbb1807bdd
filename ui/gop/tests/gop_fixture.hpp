#pragma once

// The GOP tab over the headless harness, drawn from a snapshot the test owns.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/application/snapshot.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gop/gop_workspace.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gop::testing {

using application::Action;

// `n` access units of 1000 bytes, every tenth an IDR.
inline std::vector<model::AccessUnitFrame> access_units(std::size_t n) {
    std::vector<model::AccessUnitFrame> out;
    for (std::size_t i = 0; i < n; ++i) {
        model::AccessUnitFrame f;
        f.index = i;
        f.offset_ms = 100.0 * static_cast<double>(i);
        f.kind = i % 10 == 0 ? model::FrameKind::KeyframeIdr : model::FrameKind::PredictedP;
        f.total_bytes = 1000;
        f.packet_count = 1;
        f.nal_summary = "slice";
        out.push_back(std::move(f));
    }
    return out;
}

inline model::StreamSession session_with(std::size_t n) {
    model::StreamSession s = model::StreamSession::empty();
    s.source = model::ProbeSource::Sample{"test"};
    s.video_spec.codec = "H264";
    s.access_units = access_units(n);
    if (n > 0) s.annex_b.assign(4096, 1);
    return s;
}

// The latest record of a widget with that accessible name.
inline const gui::AccessNode* find_widget(const gui::Context& ctx, std::string_view label) {
    const auto& log = ctx.accessibility();
    const gui::AccessNode* found = nullptr;
    for (const gui::AccessNode& n : log.nodes()) {
        if (log.text(n.label) == label) found = &n;
    }
    return found;
}

// What a snapshot of the GOP tab borrows besides the session: nothing else
// loaded, no camera watched.
struct SnapshotParts {
    diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;

    [[nodiscard]] application::AppSnapshot of(const model::StreamSession& session) const {
        application::AppSnapshot s =
            application::snapshot_of(session, diagnosis, settings, watch, textures);
        s.active_tab = application::WorkspaceTab::Gop;
        return s;
    }
};

struct GopFixture {
    gui::testing::Harness h;
    model::StreamSession session = model::StreamSession::empty();
    SnapshotParts parts;
    application::ViewState draft = application::initial_view_state(parts.settings, true);
    std::vector<Action> actions;  // of the last frame
    std::size_t passes = 0;       // the last frame's
    gui::Rect area = gui::Rect::from_min_size({0.0F, 120.0F}, {1380.0F, 700.0F});

    GopFixture() {
        h.screen = {1380.0F, 860.0F};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    }

    // One frame, kept as the frame transaction keeps it: a repeated pass
    // goes on from the draft of the one before, and the actions of the first
    // pass that had any are performed once.
    void frame() {
        application::ViewState d = draft;
        std::vector<Action> kept;
        passes = h.frame([&](gui::Ui& root) {
                      ecomp::apply_theme(ecomp::ThemeTokens::dark_preset(), root);
                      const application::AppSnapshot snapshot = parts.of(session);
                      std::vector<Action> pass;
                      gui::UiBuilder b;
                      b.max_rect = area;
                      b.layout = gui::Layout::top_down(gui::Align::Min);
                      (void)root.child(std::move(b), [&](gui::Ui& ui) {
                          show_gop_workspace(ui, snapshot, d, pass);
                      });
                      if (kept.empty()) kept = std::move(pass);
                  }).passes;
        draft = std::move(d);
        actions = std::move(kept);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    const gui::AccessNode* find(std::string_view label) const { return find_widget(h.ctx, label); }
    // The chart block: the only image of the tab.
    const gui::AccessNode* chart() const {
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : h.ctx.accessibility().nodes()) {
            if (n.role == gui::Role::Image) found = &n;
        }
        return found;
    }
    void click_at(gui::Vec2 p) {
        h.click(p);
        frame();
    }
    void click(std::string_view label) {
        const gui::AccessNode* n = find(label);
        ASSERT_NE(n, nullptr) << "no widget named " << label;
        click_at(n->rect.center());
    }

    std::vector<std::string> texts_drawn() const {
        std::vector<std::string> out;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const std::uint32_t i : log.paint_order()) {
            for (const auto& s : log.layers()[i].shapes) {
                if (const auto* t = std::get_if<gui::TextShape>(&s.shape)) {
                    out.emplace_back(log.text(t->text));
                }
            }
        }
        return out;
    }
    std::optional<gui::TextShape> find_text(std::string_view text) const {
        return find_text_if([&](std::string_view t) { return t == text; });
    }
    // The first text that starts with `prefix` (a title that may be cut with "…").
    std::optional<gui::TextShape> find_text_starting(std::string_view prefix) const {
        return find_text_if([&](std::string_view t) { return t.starts_with(prefix); });
    }
    std::optional<gui::TextShape> find_text_if(
        const std::function<bool(std::string_view)>& keep) const {
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const std::uint32_t i : log.paint_order()) {
            for (const auto& s : log.layers()[i].shapes) {
                const auto* t = std::get_if<gui::TextShape>(&s.shape);
                if (t != nullptr && keep(log.text(t->text))) return *t;
            }
        }
        return std::nullopt;
    }
    std::size_t count_drawn(std::string_view text) const {
        std::size_t n = 0;
        for (const std::string& t : texts_drawn()) n += t == text ? 1 : 0;
        return n;
    }
};

}  // namespace ondrel::gop::testing
