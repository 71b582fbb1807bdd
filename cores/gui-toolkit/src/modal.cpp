/*
 * Shows a modal as a foreground layer over a content rectangle and answers which modal or layer is
 * on top. A modal with no record from the last pass is only measured: its body runs and its size
 * is recorded, but its shapes are dropped. With a record it is centred by the recorded size. The
 * body learns of this through ModalLayer, and deeper code through a tag on the Ui stack that
 * is_measuring_pass looks up.
 */
#include "ondrel/gui/modal.hpp"

#include <algorithm>
#include <any>

#include "context_state.hpp"

namespace ondrel::gui {

namespace {

constexpr std::string_view kMeasuringTag = "gui-measuring";

const ModalRecord* find_modal(const std::vector<ModalRecord>& records, Id id) {
    for (const auto& r : records) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

}  // namespace

Rect show_modal(Context& ctx, const ModalOptions& options,
                FunctionRef<void(Ui&, const ModalLayer&)> body) {
    auto& s = ctx.state();
    const LayerId layer{Order::Foreground, options.id};
    const Rect content = options.content;

    ModalLayer info;
    info.layer = layer;
    const ModalRecord* last_pass = find_modal(s.last_pass_modals, options.id);
    info.measuring = last_pass == nullptr;
    if (const ModalRecord* last_frame = find_modal(s.prev_modals, options.id))
        info.previous_size = last_frame->rect.size();
    const auto top = topmost_modal(ctx);
    // With no modal in the last frame, a new one counts as topmost.
    info.topmost = top ? *top == options.id : s.prev_modals.empty();

    // Centred by last pass's size, kept inside the content rectangle; the
    // measuring pass lays out from the content's corner so that nothing
    // limits the body's size.
    Vec2 pos = content.min;
    if (last_pass != nullptr) {
        const Vec2 size = last_pass->rect.size();
        info.centred_size = size;
        pos = content.center() - size * 0.5F;
        // In a content width of 800 starting at 0, a size of 300 gives 400 - 150 = 250 and stays
        // there. A size of 1000 gives -100, then -200 from the min and 0 from the max: taking the
        // max last keeps the near corner in view when the modal is too large.
        pos.x = std::max(std::min(pos.x, content.max.x - size.x), content.min.x);
        pos.y = std::max(std::min(pos.y, content.max.y - size.y), content.min.y);
    }

    ++s.modal_depth;
    s.note_layer(layer);
    // Entries noted before this point are left alone by the cleanup below.
    const std::size_t imgui_layers_before = s.imgui_layers_this_pass.size();
    Ui ui(ctx, layer, options.id, Rect{pos, content.max}, content, Layout::top_down(), UiKind::Area,
          nullptr, ctx.style(), true);
    if (info.measuring) ui.stack_mut().tags.emplace_back(std::string(kMeasuringTag), true);
    // The backdrop goes first so that the body's widgets lie above it; a
    // press on the body between its widgets is the body's, not the backdrop's.
    constexpr Sense catcher{true, true, false};
    info.backdrop = ui.interact(content, options.id.with("backdrop"), catcher);
    if (last_pass != nullptr) {
        (void)ui.interact(Rect::from_min_size(pos, last_pass->rect.size()), options.id.with("body"),
                          Sense{true, false, false});
    }
    body(ui, info);
    --s.modal_depth;

    const Rect used = ui.min_rect().is_positive() ? ui.min_rect() : Rect::from_min_size(pos, {});
    s.areas.push_back({layer, content, 0});
    // Recorded in a measuring pass too, since a recorded size is what centring works from.
    s.modals.push_back({options.id, used, 0});
    if (info.measuring) {
        // Nothing of a layer that is only being measured reaches the screen.
        s.shapes.layer(layer).shapes.clear();
        s.imgui_layers_this_pass.erase(
            std::remove(
                s.imgui_layers_this_pass.begin() + static_cast<std::ptrdiff_t>(imgui_layers_before),
                s.imgui_layers_this_pass.end(), layer),
            s.imgui_layers_this_pass.end());
    }
    return used;
}

bool is_measuring_pass(const Ui& ui) {
    for (const UiStackEntry* e = &ui.stack(); e != nullptr; e = e->parent) {
        // The tag sits on the area's own entry, so it is looked up before the check that ends the
        // walk. Ending there keeps an outer area's tag from reaching an inner area.
        if (const std::any* tag = e->tag(kMeasuringTag)) return std::any_cast<bool>(*tag);
        if (e->kind == UiKind::Area || e->kind == UiKind::Root) break;
    }
    return false;
}

std::optional<Id> topmost_modal(const Context& ctx) {
    const auto& modals = const_cast<Context&>(ctx).state().prev_modals;
    const ModalRecord* best = nullptr;
    for (const auto& m : modals) {
        // The >= lets the later record win among equal ranks.
        if (best == nullptr || m.rank >= best->rank) best = &m;
    }
    if (best == nullptr) return std::nullopt;
    return best->id;
}

std::optional<LayerId> layer_under_pointer(const Context& ctx) {
    const auto pos = ctx.input().pointer_pos();
    if (!pos) return std::nullopt;
    return ctx.layer_at(*pos);
}

}  // namespace ondrel::gui
