#include "ondrel/gui/context.hpp"

#include <algorithm>
#include <cfloat>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "input_queue.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "tessellate.hpp"

namespace ondrel::gui {

namespace {

constexpr float drag_threshold = 6.0F;
constexpr double double_click_seconds = 0.3;
constexpr float double_click_distance = 6.0F;

const char* clipboard_get(void* user_data) {
    auto& s = *static_cast<Context::State*>(user_data);
    s.clipboard_buffer = s.clipboard_source ? s.clipboard_source() : std::string();
    return s.clipboard_buffer.c_str();
}

void clipboard_set(void* user_data, const char* text) {
    auto& s = *static_cast<Context::State*>(user_data);
    s.output.copied_text = text != nullptr ? text : "";
}

void map_keys(ImGuiIO& io) {
    const std::pair<ImGuiKey_, Key> map[] = {
        {ImGuiKey_Tab, Key::Tab},
        {ImGuiKey_LeftArrow, Key::ArrowLeft},
        {ImGuiKey_RightArrow, Key::ArrowRight},
        {ImGuiKey_UpArrow, Key::ArrowUp},
        {ImGuiKey_DownArrow, Key::ArrowDown},
        {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown},
        {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert},
        {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Enter},
        {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_KeyPadEnter, Key::Enter},
        {ImGuiKey_A, Key::A},
        {ImGuiKey_C, Key::C},
        {ImGuiKey_V, Key::V},
        {ImGuiKey_X, Key::X},
        {ImGuiKey_Y, Key::Y},
        {ImGuiKey_Z, Key::Z},
    };
    for (const auto& [imgui_key, key] : map) io.KeyMap[imgui_key] = static_cast<int>(key);
}

}  // namespace

// ---------------------------------------------------------------------------
// State helpers

void Context::State::note_layer(LayerId layer) {
    if (std::find(layer_uses.begin(), layer_uses.end(), layer) != layer_uses.end()) return;
    layer_uses.push_back(layer);
    // A modal's own layers (its popups included) go above everything of
    // their order that the rest of the window draws, whenever that is drawn.
    if (modal_depth > 0) {
        raised_layers.push_back(layer);
        shapes.raise(layer);
    }
}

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
        if (best == nullptr || w.rank >= best->rank) best = &w;
    }
    return best != nullptr ? best->id : Id();
}

const WidgetRecord* Context::State::prev_widget(Id id) const {
    for (const auto& w : prev_widgets) {
        if (w.id == id) return &w;
    }
    return nullptr;
}

void Context::State::hide_key_from_imgui(Key key) const {
    auto& io = ImGui::GetIO();
    auto& duration = io.KeysDownDuration[static_cast<int>(key)];
    // Held but not "just pressed", and still short of the repeat delay.
    if (duration == 0.0F) duration = 1e-3F;
}

void Context::State::begin_layer_window(LayerId layer, Rect rect) {
    auto& name = layer_windows[layer.id.value()];
    if (name.empty()) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "##layer%016llx",
                      static_cast<unsigned long long>(layer.id.value()));
        name = buf;
    }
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
    ImGui::PopStyleVar(2);
    if (layer.order != Order::Background)
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// ---------------------------------------------------------------------------
// Construction

Context::Context() : state_(std::make_unique<State>()) {
    auto& s = *state_;
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    s.imgui = ImGui::CreateContext();
    {
        ImGuiScope scope(s.imgui);
        auto& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        io.ClipboardUserData = &s;
        io.GetClipboardTextFn = clipboard_get;
        io.SetClipboardTextFn = clipboard_set;
        map_keys(io);
        s.build_fonts();
        ImGui::GetStyle().FrameRounding = 0.0F;
    }
    ImGui::SetCurrentContext(previous);
}

Context::~Context() {
    if (state_->imgui != nullptr) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(state_->imgui);
        ImGui::SetCurrentContext(previous == state_->imgui ? nullptr : previous);
    }
}

// ---------------------------------------------------------------------------
// Frames and passes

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
    // Other widgets read every press of a frame; only a text editor needs
    // them spread. A frame held back for an activation is followed by one
    // that is not.
    const bool activating = s.activating && !s.held_for_focus;
    s.held_for_focus = false;
    if (!s.editing && !activating) return;
    const std::size_t carried = events_for_one_frame(events, activating);
    if (carried == events.size()) return;
    s.held_for_focus = activating;
    const auto first_held = events.begin() + static_cast<std::ptrdiff_t>(carried);
    s.held_events.assign(std::make_move_iterator(first_held),
                         std::make_move_iterator(events.end()));
    events.erase(first_held, events.end());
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

// ---------------------------------------------------------------------------
// Repaint

const std::shared_ptr<RepaintScheduler>& Context::repaint_scheduler() const {
    return state_->repaint;
}
void Context::request_repaint() {
    state_->repaint->request_repaint();
}
void Context::request_repaint_after(std::chrono::nanoseconds delay) {
    state_->repaint->request_repaint_after(delay);
}

// ---------------------------------------------------------------------------
// Focus

Id Context::focused() const {
    return state_->now.focused;
}
bool Context::has_focus(Id id) const {
    return !id.is_none() && state_->now.focused == id;
}
void Context::request_focus(Id id) {
    state_->now.focused = id;
}
void Context::surrender_focus(Id id) {
    if (state_->now.focused == id) state_->now.focused = Id();
}
void Context::set_focus_lock(Id id, FocusLock lock) {
    state_->focus_lock_id = id;
    state_->focus_lock = lock;
}
std::span<const Id> Context::focus_order() const {
    return state_->prev_focus_order;
}

// ---------------------------------------------------------------------------
// Interaction

Response Context::interact(LayerId layer, Rect clip, bool enabled, Id id, Rect rect, Sense sense) {
    auto& s = *state_;
    Response r;
    r.id = id;
    r.rect = rect;
    r.sense = sense;
    r.enabled = enabled;
    const Rect hit = rect.intersect(clip);
    const bool clickable = sense.click || sense.drag;
    s.note_layer(layer);
    if (enabled && (clickable || sense.focusable) && !id.is_none()) {
        s.widgets.push_back({id, hit, layer, sense, 0});
        if (sense.focusable) s.focus_order.push_back(id);
    }
    if (!enabled) return r;

    auto& now = s.now;
    const auto& pos = s.input.pointer_pos_;
    if (pos && hit.contains(*pos)) {
        bool on_top = false;
        if (clickable || sense.focusable) {
            on_top = s.hover_top.is_none() || s.hover_top == id;
        } else {
            const auto top_layer = layer_at(*pos);
            on_top = !top_layer || *top_layer == layer;
        }
        const bool other_drag = !now.pressed_id.is_none() && now.pressed_id != id && now.is_drag;
        r.hovered = on_top && !other_drag;
    }

    for (auto& action : s.actions) {
        if (action.button == PointerButton::Primary && clickable) {
            if (action.pressed) {
                const bool mine =
                    action.top == id || (action.top.is_none() && action.claimed.is_none());
                if (mine && hit.contains(action.pos)) {
                    action.claimed = id;
                    now.pressed_id = id;
                    now.press_origin = action.pos;
                    now.press_time = s.input.time_;
                    now.is_drag = sense.drag && !sense.click;
                    if (now.is_drag) r.drag_started = true;
                    if (sense.focusable) now.focused = id;
                }
            } else if (now.pressed_id == id) {
                // A move and a release within one frame still make a drag.
                if (sense.drag && !now.is_drag &&
                    (action.pos - now.press_origin).length() > drag_threshold) {
                    now.is_drag = true;
                    r.drag_started = true;
                    r.dragged = true;
                    r.drag_delta = s.input.pointer_delta_;
                }
                if (sense.click && !now.is_drag && hit.contains(action.pos)) {
                    r.clicked = true;
                    r.press_pos = now.press_origin;
                    const bool near =
                        (action.pos - now.last_click_pos).length() <= double_click_distance;
                    if (now.last_click_id == id &&
                        s.input.time_ - now.last_click_time <= double_click_seconds && near) {
                        r.double_clicked = true;
                        now.last_click_id = Id();
                    } else {
                        now.last_click_id = id;
                        now.last_click_time = s.input.time_;
                        now.last_click_pos = action.pos;
                    }
                }
                if (now.is_drag) r.drag_stopped = true;
                now.pressed_id = Id();
                now.is_drag = false;
            }
        } else if (action.button == PointerButton::Secondary && sense.click && !action.pressed) {
            if (hit.contains(action.pos) && (action.top == id || action.top.is_none()))
                r.secondary_clicked = true;
        }
    }

    if (now.pressed_id == id) {
        r.is_pointer_button_down_on = true;
        if (sense.drag && !now.is_drag && pos &&
            (*pos - now.press_origin).length() > drag_threshold) {
            now.is_drag = true;
            r.drag_started = true;
        }
        if (sense.drag && now.is_drag) {
            r.dragged = true;
            r.drag_delta = s.input.pointer_delta_;
        }
    }

    r.has_focus = now.focused == id && !id.is_none();
    r.gained_focus = r.has_focus && s.seen_focus_prev != id;
    r.lost_focus = !r.has_focus && s.seen_focus_prev == id && !id.is_none();
    if (sense.click && sense.activates_on_keys && r.has_focus) {
        if (s.input.consume_key(Modifiers::none(), Key::Enter) ||
            s.input.consume_key(Modifiers::none(), Key::Space)) {
            r.clicked = true;
            r.keyboard_activated = true;
        }
    }
    return r;
}

Id Context::dragged_id() const {
    const auto& now = state_->now;
    return now.is_drag ? now.pressed_id : Id();
}

void Context::stop_dragging() {
    auto& now = state_->now;
    now.pressed_id = Id();
    now.is_drag = false;
}

bool Context::is_being_dragged(Id id) const {
    return !id.is_none() && dragged_id() == id;
}

Id Context::hovered_widget() const {
    return state_->hover_top;
}

std::optional<LayerId> Context::layer_at(Vec2 pos) const {
    const auto& s = *state_;
    const AreaRecord* best = nullptr;
    for (const auto& area : s.prev_areas) {
        if (!area.rect.contains(pos)) continue;
        if (best == nullptr || area.rank >= best->rank) best = &area;
    }
    if (best == nullptr) return std::nullopt;
    return best->layer;
}

// ---------------------------------------------------------------------------
// Style

std::shared_ptr<const Style> Context::style() const {
    return style_of(active_theme());
}
void Context::set_style(std::shared_ptr<const Style> style) {
    set_style_of(active_theme(), std::move(style));
}
std::shared_ptr<const Style> Context::style_of(Theme theme) const {
    return theme == Theme::Dark ? state_->dark_style : state_->light_style;
}
void Context::set_style_of(Theme theme, std::shared_ptr<const Style> style) {
    (theme == Theme::Dark ? state_->dark_style : state_->light_style) = std::move(style);
}
ThemePreference Context::theme_preference() const {
    return state_->preference;
}
void Context::set_theme_preference(ThemePreference preference) {
    state_->preference = preference;
}
Theme Context::system_theme() const {
    return state_->system_theme;
}
void Context::set_system_theme(Theme theme) {
    state_->system_theme = theme;
}
Theme Context::active_theme() const {
    return state_->active_theme();
}
TextOptions Context::text_options(Theme theme) const {
    return theme == Theme::Dark ? state_->dark_text_options : state_->light_text_options;
}
void Context::set_text_options(Theme theme, TextOptions options) {
    (theme == Theme::Dark ? state_->dark_text_options : state_->light_text_options) = options;
}

// ---------------------------------------------------------------------------
// Layers and popups

Rect Context::show_area(const AreaOptions& options, FunctionRef<void(Ui&)> body) {
    auto& s = *state_;
    const LayerId layer{options.order, options.id};
    s.note_layer(layer);
    const Vec2 screen = s.raw.screen_size;
    const Vec2 size = options.size.value_or(screen - options.pos);
    const Rect max_rect = Rect::from_min_size(options.pos, size);
    Ui ui(*this, layer, options.id, max_rect, Rect{{0, 0}, screen}, Layout::top_down(),
          UiKind::Area, nullptr, style(), true);
    body(ui);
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
    state_->now.open_popup = id;
}
void Context::close_popup(Id id) {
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

// ---------------------------------------------------------------------------
// Logs and window requests

const ShapeLog& Context::shape_log() const {
    return state_->shapes;
}
ShapeLog& Context::shape_log_mut() {
    return state_->shapes;
}
const AccessibilityLog& Context::accessibility() const {
    return state_->accessibility;
}
void Context::record_widget(const WidgetInfo& info, std::optional<bool> selected) {
    state_->accessibility.record(info, !info.id.is_none() && state_->now.focused == info.id,
                                 selected);
}

void Context::announce_text_change(Id id, bool enabled, std::string_view previous,
                                   std::string_view current, std::string_view hint) {
    state_->accessibility.announce_text_change(id, enabled, previous, current, hint);
}

void Context::send_command(WindowCommand command) {
    state_->output.commands.push_back(command);
}
void Context::add_window_drag_area(Rect rect) {
    state_->output.drag_areas.push_back(rect);
}
void Context::set_cursor(CursorIcon cursor) {
    state_->output.cursor = cursor;
}
void Context::copy_text(std::string text) {
    state_->output.copied_text = std::move(text);
}
void Context::open_url(std::string url) {
    state_->output.open_urls.push_back(std::move(url));
}
void Context::set_clipboard_source(std::function<std::string()> source) {
    state_->clipboard_source = std::move(source);
}

ImDrawData* Context::draw_data() {
    return &state_->draw_data;
}
ImGuiContext* Context::imgui() const {
    return state_->imgui;
}

// ---------------------------------------------------------------------------
// Input frame

void InputFrame::consume_event(std::size_t index) {
    if (index >= consumed_.size() || consumed_[index]) return;
    consumed_[index] = true;
    if (const auto* key = std::get_if<KeyEvent>(&events_[index]);
        key != nullptr && key->pressed && ctx_ != nullptr) {
        ImGuiScope scope(ctx_->imgui());
        ctx_->state().hide_key_from_imgui(key->key);
    }
}

void InputFrame::hide_from_editors(Key key) {
    if (ctx_ == nullptr || !key_pressed(key)) return;
    ImGuiScope scope(ctx_->imgui());
    ctx_->state().hide_key_from_imgui(key);
}

bool InputFrame::consume_key(Modifiers modifiers, Key key) {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (consumed_[i]) continue;
        const auto* k = std::get_if<KeyEvent>(&events_[i]);
        if (k != nullptr && k->pressed && k->key == key && k->modifiers == modifiers) {
            consume_event(i);
            return true;
        }
    }
    return false;
}

std::size_t InputFrame::count_and_consume_key(Modifiers modifiers, Key key) {
    std::size_t n = 0;
    while (consume_key(modifiers, key)) ++n;
    return n;
}

bool InputFrame::key_pressed(Key key) const {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (consumed_[i]) continue;
        const auto* k = std::get_if<KeyEvent>(&events_[i]);
        if (k != nullptr && k->pressed && k->key == key) return true;
    }
    return false;
}

bool InputFrame::key_down(Key key) const {
    const auto k = static_cast<int>(key);
    return k > 0 && k < static_cast<int>(Key::Count) && keys_down_[k];
}

bool InputFrame::any_press() const {
    return std::any_of(events_.begin(), events_.end(), [](const Event& e) {
        const auto* b = std::get_if<PointerButtonEvent>(&e);
        return b != nullptr && b->pressed;
    });
}

}  // namespace ondrel::gui
