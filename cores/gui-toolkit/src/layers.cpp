/*
 * Keeps the order in which layers are used, ranks them for hit tests, opens the ImGui window
 * behind a layer, and remembers areas and the open popup. note_layer fixes a layer's place at its
 * first use, and layer_rank turns that place into a number. Hit tests read the previous frame's
 * records, since the current ones are still being collected while widgets are declared.
 */
#include <algorithm>
#include <cstdio>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/gui/ui.hpp"

// Layers and areas, what lies above what by the last frame's paint order, and
// the popup memory.

namespace ondrel::gui {

// ---------------------------------------------------------------------------
// Layer bookkeeping

void Context::State::note_layer(LayerId layer) {
    // Only the first use counts: a layer first noted outside a modal is not raised here when the
    // modal uses it later.
    if (std::find(layer_uses.begin(), layer_uses.end(), layer) != layer_uses.end()) return;
    layer_uses.push_back(layer);
    // A modal's own layers (its popups included) go above everything of
    // their order that the rest of the window draws, whenever that is drawn.
    if (modal_depth > 0) {
        raised_layers.push_back(layer);
        shapes.raise(layer);
    }
}

// Packs the order into the top 8 bits and the position into the lower 24. The third layer of order
// 2 gets 0x2000002, and the first raised one 0x2800000, above the unraised layers of its order but
// below order 3. An unknown layer ranks just after the known unraised ones.
std::uint32_t Context::State::layer_rank(LayerId layer) const {
    const auto it = std::find(layer_uses.begin(), layer_uses.end(), layer);
    auto use = static_cast<std::uint32_t>(it - layer_uses.begin());
    const auto raised = std::find(raised_layers.begin(), raised_layers.end(), layer);
    if (raised != raised_layers.end()) {
        use = 0x800000U + static_cast<std::uint32_t>(raised - raised_layers.begin());
    }
    return (static_cast<std::uint32_t>(layer.order) << 24U) | use;
}

void Context::State::remember_areas() {
    // Matched by id alone, so an area that changes its order replaces its old record. Areas not
    // shown this time keep their last rectangle.
    for (const auto& area : areas) {
        const auto it =
            std::find_if(remembered_areas.begin(), remembered_areas.end(),
                         [&](const AreaRecord& r) { return r.layer.id == area.layer.id; });
        if (it == remembered_areas.end()) {
            remembered_areas.push_back(area);
        } else {
            *it = area;
        }
    }
}

Id Context::State::top_hit(Vec2 pos) const {
    const WidgetRecord* best = nullptr;
    for (const auto& w : prev_widgets) {
        if (!w.rect.contains(pos)) continue;
        // On equal rank the later widget wins, so one declared over another in the same layer gets
        // the hit.
        if (best == nullptr || w.rank >= best->rank) best = &w;
    }
    return best != nullptr ? best->id : Id();
}

// Returns null when the widget was not recorded; the pointer lasts only until prev_widgets
// changes.
const WidgetRecord* Context::State::prev_widget(Id id) const {
    for (const auto& w : prev_widgets) {
        if (w.id == id) return &w;
    }
    return nullptr;
}

// Leaves the window open: the caller must match it with ImGui::End.
void Context::State::begin_layer_window(LayerId layer, Rect rect) {
    auto& name = layer_windows[layer.id.value()];
    // The name is built once per layer id and reused, since ImGui identifies a window by its name;
    // the ## prefix keeps it from being displayed.
    if (name.empty()) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "##layer%016llx",
                      static_cast<unsigned long long>(layer.id.value()));
        name = buf;
    }
    // A layer may be opened several times in a pass but is listed once.
    if (std::find(imgui_layers_this_pass.begin(), imgui_layers_this_pass.end(), layer) ==
        imgui_layers_this_pass.end()) {
        imgui_layers_this_pass.push_back(layer);
    }
    ImGui::SetNextWindowPos(to_imgui(rect.min));
    ImGui::SetNextWindowSize(to_imgui(rect.size()));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav |
                             ImGuiWindowFlags_NoFocusOnAppearing;
    if (layer.order == Order::Background) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0F);
    ImGui::Begin(name.c_str(), nullptr, flags);
    // Begin has already taken the padding and border, so both are restored before any content is
    // drawn.
    ImGui::PopStyleVar(2);
    if (layer.order != Order::Background)
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// ---------------------------------------------------------------------------
// Layers and popups

Rect Context::show_area(const AreaOptions& options, FunctionRef<void(Ui&)> body) {
    auto& s = *state_;
    const LayerId layer{options.order, options.id};
    s.note_layer(layer);
    const Vec2 screen = s.raw.screen_size;
    // Without a given size the area reaches the lower right corner: at (100, 50) on a screen of
    // 800 by 600 it gets 700 by 550.
    const Vec2 size = options.size.value_or(screen - options.pos);
    const Rect max_rect = Rect::from_min_size(options.pos, size);
    Ui ui(*this, layer, options.id, max_rect, Rect{{0, 0}, screen}, Layout::top_down(),
          UiKind::Area, nullptr, style(), true);
    body(ui);
    // A body that draws nothing still records an area, of zero size at its position.
    const Rect used =
        ui.min_rect().is_positive() ? ui.min_rect() : Rect::from_min_size(options.pos, {});
    s.areas.push_back({layer, used});
    return used;
}

bool Context::is_popup_open(Id id) const {
    return !id.is_none() && state_->now.open_popup == id;
}
std::optional<Rect> Context::remembered_area(Id id) const {
    for (const auto& area : state_->remembered_areas) {
        if (area.layer.id == id) return area.rect;
    }
    return std::nullopt;
}
void Context::open_popup(Id id) {
    // The frame that opens a popup asks for the one that draws it: a popup
    // drawn before it opened, or only measured, shows nothing in this one.
    if (state_->now.open_popup != id) request_repaint();
    state_->now.open_popup = id;
}
void Context::close_popup(Id id) {
    // Only the popup that is open can be closed, so a late call for an earlier one leaves its
    // successor alone.
    if (state_->now.open_popup == id) state_->now.open_popup = Id();
}
bool Context::any_popup_open() const {
    return !state_->now.open_popup.is_none();
}
void Context::keep_popup_shown() {
    state_->popup_seen = true;
}
void Context::raise_layer(LayerId layer) {
    auto& raised = state_->raised_layers;
    // Removing the layer first keeps it listed once and moves it above the layers raised before
    // it.
    raised.erase(std::remove(raised.begin(), raised.end(), layer), raised.end());
    raised.push_back(layer);
    state_->shapes.raise(layer);
}
void Context::toggle_popup(Id id) {
    if (is_popup_open(id)) {
        close_popup(id);
    } else {
        open_popup(id);
    }
}

}  // namespace ondrel::gui
