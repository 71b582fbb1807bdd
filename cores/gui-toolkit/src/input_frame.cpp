/*
 * Answers widgets' questions about the frame's events and lets them take events away from one
 * another. `consumed_` runs parallel to `events_`: a taken event stays in the list but is skipped
 * by the key queries. Taking a key press also hides it from ImGui, which keeps its own key state.
 */
#include <algorithm>

#include "context_state.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/gui/input.hpp"

// The frame's input as widgets read and consume it.

namespace ondrel::gui {

// Works on the current ImGui context, so callers set up an ImGuiScope first.
void Context::State::hide_key_from_imgui(Key key) const {
    auto& io = ImGui::GetIO();
    // A duration of exactly 0 is how ImGui marks a key that went down this frame; other values are
    // left alone.
    auto& duration = io.KeysDownDuration[static_cast<int>(key)];
    // Held but not "just pressed", and still short of the repeat delay.
    if (duration == 0.0F) duration = 1e-3F;
}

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
    // Leaves the event unconsumed, so other widgets can still read the press.
    if (ctx_ == nullptr || !key_pressed(key)) return;
    ImGuiScope scope(ctx_->imgui());
    ctx_->state().hide_key_from_imgui(key);
}

bool InputFrame::consume_key(Modifiers modifiers, Key key) {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (consumed_[i]) continue;
        const auto* k = std::get_if<KeyEvent>(&events_[i]);
        // Modifiers must match exactly: a press with Ctrl and Shift does not answer a request for
        // Ctrl alone.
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

// Looks at consumed events as well.
bool InputFrame::any_press() const {
    return std::any_of(events_.begin(), events_.end(), [](const Event& e) {
        const auto* b = std::get_if<PointerButtonEvent>(&e);
        return b != nullptr && b->pressed;
    });
}

}  // namespace ondrel::gui
