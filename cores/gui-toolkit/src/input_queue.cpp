#include "input_queue.hpp"

#include <variant>

namespace ondrel::gui {

bool is_command_press(const KeyEvent& key) {
    if (!key.pressed) return false;
    const Modifiers m = key.modifiers;
    if (m.ctrl || m.alt || m.command) return true;
    const auto k = static_cast<int>(key.key);
    const bool letter = k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z);
    const bool digit = k >= static_cast<int>(Key::Num0) && k <= static_cast<int>(Key::Num9);
    return !letter && !digit && key.key != Key::Space;
}

std::size_t events_for_one_frame(std::span<const Event> events, bool activating) {
    bool command = false;
    bool typed = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (const auto* key = std::get_if<KeyEvent>(&e)) {
            if (!key->pressed) continue;
            if (activating || command) return i;
            command = is_command_press(*key);
            // The field drops the characters of a frame in which Ctrl is held.
            const Modifiers m = key->modifiers;
            if (command && typed && (m.ctrl || m.alt || m.command)) return i;
            typed = typed || !command;
        } else if (std::holds_alternative<TextEvent>(e) || std::holds_alternative<ImeEvent>(e)) {
            if (activating || command) return i;
            typed = true;
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&e)) {
            if (button->pressed && (command || typed)) return i;
        }
    }
    return events.size();
}

Modifiers frame_modifiers(std::span<const Event> events, Modifiers now) {
    const KeyEvent* last = nullptr;
    for (const Event& e : events) {
        const auto* key = std::get_if<KeyEvent>(&e);
        if (key == nullptr) continue;
        if (is_command_press(*key)) return key->modifiers;
        last = key;
    }
    return last != nullptr ? last->modifiers : now;
}

}  // namespace ondrel::gui
