#include <algorithm>
#include <cfloat>

#include "context_state.hpp"
#include "input_queue.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "tessellate.hpp"

// A frame: the input it carries, its passes, and what it leaves for the next.

namespace ondrel::gui {

namespace {

// Input events that may wait for later frames before motion gives way.
constexpr std::size_t kWaitingLimit = 4096;

// Whether a pass acts on the input: pointer motion does only while a button
// is held (a drag); a lost pointer or a change of the window's focus only
// sets what the next pass sees too.
bool input_acts(const std::vector<Event>& events, const InteractionState& start) {
    const bool held = std::any_of(std::begin(start.buttons_down), std::end(start.buttons_down),
                                  [](bool down) { return down; });
    return std::any_of(events.begin(), events.end(), [&](const Event& e) {
        if (std::holds_alternative<PointerMovedEvent>(e)) return held;
        return !std::holds_alternative<PointerGoneEvent>(e) &&
               !std::holds_alternative<WindowFocusEvent>(e);
    });
}

}  // namespace

// Steps of a frame that reach into the input frame.
struct FrameDriver {
    static void begin_pass(Context& ctx, Context::State& s, bool first_pass);
    static void finish_frame(Context::State& s);
    static void queue_input(Context::State& s);
};

void FrameDriver::begin_pass(Context& ctx, Context::State& s, bool first_pass) {
    auto& in = s.input;
    const auto& raw = s.raw;
    const double last = s.frame_start.last_time;
    in.ctx_ = &ctx;
    in.time_ = raw.time;
    in.dt_ = last < 0.0 ? 1.0F / 60.0F : static_cast<float>(std::clamp(raw.time - last, 0.0, 0.25));
    in.screen_size_ = raw.screen_size;
    in.modifiers_ = frame_modifiers(raw.events, raw.modifiers);
    in.events_ = raw.events;
    in.consumed_.assign(raw.events.size(), false);
    in.hovered_files_ = raw.hovered_files;
    in.dropped_files_ = raw.dropped_files;
    in.pending_scroll_ = {};

    auto& now = s.now;
    const std::optional<Vec2> start_pos = now.pointer_pos;
    bool pressed_in_frame[3] = {false, false, false};
    bool key_pressed_in_frame[static_cast<int>(Key::Count)] = {};
    s.actions.clear();
    for (const auto& event : raw.events) {
        if (const auto* moved = std::get_if<PointerMovedEvent>(&event)) {
            now.pointer_pos = moved->pos;
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            now.pointer_pos = button->pos;
            const auto b = static_cast<int>(button->button);
            now.buttons_down[b] = button->pressed;
            if (button->pressed) pressed_in_frame[b] = true;
            s.actions.push_back({button->pos, button->button, button->pressed, Id(), Id()});
        } else if (std::holds_alternative<PointerGoneEvent>(event)) {
            now.pointer_pos.reset();
        } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
            const auto k = static_cast<int>(key->key);
            if (k > 0 && k < static_cast<int>(Key::Count)) {
                now.keys_down[k] = key->pressed;
                if (key->pressed) key_pressed_in_frame[k] = true;
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            in.pending_scroll_ += wheel->delta;
        }
    }
    in.pointer_pos_ = now.pointer_pos;
    in.pointer_delta_ = (start_pos && now.pointer_pos) ? *now.pointer_pos - *start_pos : Vec2{};
    std::copy(std::begin(now.buttons_down), std::end(now.buttons_down), in.buttons_down_);
    std::copy(std::begin(now.keys_down), std::end(now.keys_down), in.keys_down_);

    for (auto& action : s.actions) action.top = s.top_hit(action.pos);
    s.hover_top = now.pointer_pos ? s.top_hit(*now.pointer_pos) : Id();
    // A press that does not land on the focused widget takes the focus away,
    // unless it lands on another focusable widget, which then takes it: from
    // the start of the frame, so that a widget drawn before it (a menu title
    // that held the focus) no longer shows a focus ring in this frame.
    for (const auto& action : s.actions) {
        if (!action.pressed || action.top == now.focused) continue;
        const auto* target = s.prev_widget(action.top);
        if (target == nullptr || !target->sense.focusable) {
            now.focused = Id();
        } else if (action.button == PointerButton::Primary &&
                   (target->sense.click || target->sense.drag)) {
            now.focused = target->id;
        }
    }

    s.widgets.clear();
    s.focus_order.clear();
    s.areas.clear();
    s.layer_uses.clear();
    s.raised_layers.clear();
    s.shapes.clear();
    s.accessibility.clear();
    s.tooltips.clear();
    s.tooltip_text.clear();
    s.rows.clear();
    s.editor_ids.clear();
    s.active_editor = Id();
    s.imgui_layers_this_pass.clear();
    s.popup_seen = false;
    s.modal_depth = 0;
    s.modals.clear();
    s.output.cursor = CursorIcon::Default;
    s.output.commands.clear();
    s.output.drag_areas.clear();
    s.output.open_urls.clear();
    s.output.copied_text.clear();
    s.output.text_input_active = false;
    s.output.ime_rect.reset();

    auto& io = ImGui::GetIO();
    io.DisplaySize = to_imgui(raw.screen_size);
    io.DeltaTime = first_pass ? std::max(in.dt_, 1e-4F) : 1e-5F;
    io.MousePos = now.pointer_pos ? to_imgui(*now.pointer_pos) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = now.buttons_down[b] || pressed_in_frame[b];
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        io.KeysDown[k] = now.keys_down[k] || key_pressed_in_frame[k];
        // ImGui sees a press only where the key was up: a key pressed again
        // before it was seen up is pressed anew, in the first pass (the one
        // whose input ImGui acts on).
        if (first_pass && key_pressed_in_frame[k]) io.KeysDownDuration[k] = -1.0F;
    }
    // Tab moves our focus, never ImGui's.
    io.KeysDown[static_cast<int>(Key::Tab)] = false;
    io.KeyCtrl = in.modifiers_.ctrl;
    io.KeyShift = in.modifiers_.shift;
    io.KeyAlt = in.modifiers_.alt;
    io.KeySuper = in.modifiers_.command;
    io.MouseWheel = 0.0F;
    io.MouseWheelH = 0.0F;
    if (first_pass) {
        for (const auto& event : raw.events) {
            if (const auto* text = std::get_if<TextEvent>(&event)) {
                io.AddInputCharactersUTF8(text->text.c_str());
            } else if (const auto* ime = std::get_if<ImeEvent>(&event)) {
                if (ime->kind == ImeEvent::Kind::Commit)
                    io.AddInputCharactersUTF8(ime->text.c_str());
            }
        }
    }
    ImGui::NewFrame();
}

void FrameDriver::finish_frame(Context::State& s) {
    auto& now = s.now;
    if (!now.focused.is_none() &&
        std::find(s.focus_order.begin(), s.focus_order.end(), now.focused) == s.focus_order.end()) {
        now.focused = Id();
    }
    s.seen_focus_prev = now.focused;
    const auto& in = s.input;
    for (std::size_t i = 0; i < in.events_.size(); ++i) {
        const auto* key = std::get_if<KeyEvent>(&in.events_[i]);
        if (key == nullptr || key->key != Key::Tab || !key->pressed || in.consumed_[i]) continue;
        if (s.focus_order.empty()) continue;
        const auto n = static_cast<std::ptrdiff_t>(s.focus_order.size());
        const auto it = std::find(s.focus_order.begin(), s.focus_order.end(), now.focused);
        std::ptrdiff_t index = it - s.focus_order.begin();
        if (it == s.focus_order.end()) {
            index = key->modifiers.shift ? n - 1 : 0;
        } else {
            index = key->modifiers.shift ? (index + n - 1) % n : (index + 1) % n;
        }
        now.focused = s.focus_order[static_cast<std::size_t>(index)];
    }
    if (!now.pressed_id.is_none() && !now.buttons_down[0]) {
        now.pressed_id = Id();
        now.is_drag = false;
    }
    if (!now.open_popup.is_none() && !s.popup_seen) now.open_popup = Id();
    now.last_time = s.raw.time;
    // Whether the next frame's keys go to a text editor that ImGui holds
    // active, or to one it has yet to activate.
    const bool on_editor =
        !now.focused.is_none() &&
        std::find(s.editor_ids.begin(), s.editor_ids.end(), now.focused) != s.editor_ids.end();
    s.editing = on_editor && s.active_editor == now.focused;
    s.activating = on_editor && s.active_editor != now.focused;

    for (auto& w : s.widgets) w.rank = s.layer_rank(w.layer);
    for (auto& a : s.areas) a.rank = s.layer_rank(a.layer);
    for (auto& m : s.modals) m.rank = s.layer_rank(LayerId{Order::Foreground, m.id});
    s.prev_modals = s.modals;
    s.prev_widgets.swap(s.widgets);
    s.prev_focus_order.swap(s.focus_order);
    s.prev_areas.swap(s.areas);
}

// Puts the input held back by the last frame before this frame's, and holds
// back what this frame cannot carry, asking for the frame that will.
void FrameDriver::queue_input(Context::State& s) {
    auto& events = s.raw.events;
    if (!s.held_events.empty()) {
        events.insert(events.begin(), std::make_move_iterator(s.held_events.begin()),
                      std::make_move_iterator(s.held_events.end()));
        s.held_events.clear();
    }
    // A frame held back for an activation is followed by one that is not.
    KeyTarget target = KeyTarget::Other;
    if (s.editing) {
        target = KeyTarget::Editor;
    } else if (s.activating && !s.held_for_focus) {
        target = KeyTarget::Activating;
    }
    s.held_for_focus = false;
    const std::size_t carried = events_for_one_frame(events, target);
    if (carried == events.size()) return;
    s.held_for_focus = target == KeyTarget::Activating;
    const auto first_held = events.begin() + static_cast<std::ptrdiff_t>(carried);
    s.held_events.assign(std::make_move_iterator(first_held),
                         std::make_move_iterator(events.end()));
    events.erase(first_held, events.end());
    trim_waiting(s.held_events, kWaitingLimit);
    s.repaint->request_repaint();
}

FrameOutput Context::run(RawInput input, FunctionRef<void(Ui&)> build) {
    auto& s = *state_;
    ImGuiScope scope(s.imgui);
    s.ensure_fonts();
    s.raw = std::move(input);
    FrameDriver::queue_input(s);
    ++s.frame_nr;
    s.frame_start = s.now;
    s.discard_reasons.clear();
    s.input_acts = input_acts(s.raw.events, s.frame_start);
    const Rect screen{{0.0F, 0.0F}, s.raw.screen_size};
    for (std::size_t pass = 0;; ++pass) {
        s.pass_index = pass;
        ++s.cumulative_passes;
        s.discard = false;
        s.now = s.frame_start;
        FrameDriver::begin_pass(*this, s, pass == 0);
        {
            const LayerId root_layer = LayerId::background();
            s.note_layer(root_layer);
            Ui root(*this, root_layer, Id::from_text("root"), screen, screen, Layout::top_down(),
                    UiKind::Root, nullptr, style(), true);
            s.areas.push_back({root_layer, screen});
            build(root);
        }
        s.remember_areas();
        s.shapes.finish_pass();
        s.last_pass_modals = s.modals;
        const bool last = !s.discard || pass + 1 >= s.max_passes;
        if (!last) {
            ImGui::EndFrame();
            continue;
        }
        s.output.passes = pass + 1;
        FrameDriver::finish_frame(s);
        ImGui::Render();
        build_draw_data(s);
        break;
    }
    FrameOutput out = s.output;
    return out;
}

std::size_t Context::max_passes() const {
    return state_->max_passes;
}
void Context::set_max_passes(std::size_t passes) {
    state_->max_passes = std::max<std::size_t>(passes, 1);
}
std::size_t Context::pass_index() const {
    return state_->pass_index;
}
std::uint64_t Context::cumulative_pass_nr() const {
    return state_->cumulative_passes;
}
std::uint64_t Context::frame_nr() const {
    return state_->frame_nr;
}

void Context::request_discard(std::string_view reason) {
    auto& s = *state_;
    s.discard = true;
    s.discard_reasons.emplace_back(reason);
    if (s.pass_index + 1 >= s.max_passes) request_repaint();
}

void Context::request_relayout(std::string_view reason) {
    if (state_->input_acts) {
        request_repaint();
    } else {
        request_discard(reason);
    }
}

bool Context::will_discard() const {
    return state_->discard && state_->pass_index + 1 < state_->max_passes;
}
std::span<const std::string> Context::discard_reasons() const {
    return state_->discard_reasons;
}

InputFrame& Context::input() {
    return state_->input;
}
const InputFrame& Context::input() const {
    return state_->input;
}
const ViewportInfo& Context::viewport() const {
    return state_->raw.viewport;
}

}  // namespace ondrel::gui
