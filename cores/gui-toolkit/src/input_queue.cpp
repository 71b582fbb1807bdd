/*
 * Decides how much waiting input one frame may carry, thins out what is left over, and picks the
 * modifiers the frame reports. Both the split and the modifiers rest on is_command_press, so the
 * key that ends a frame's share is also the one whose modifiers count.
 */
#include "input_queue.hpp"

#include <bitset>
#include <variant>

namespace ondrel::gui {

namespace {

bool holds_command_modifier(const KeyEvent& key) {
    const Modifiers m = key.modifiers;
    return m.ctrl || m.alt || m.command;
}

}  // namespace

bool is_command_press(const KeyEvent& key) {
    if (!key.pressed) return false;
    // Ctrl+A is a command although A alone is not; Shift is not tested, so Shift+A still types.
    if (holds_command_modifier(key)) return true;
    const auto k = static_cast<int>(key.key);
    const bool letter = k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z);
    const bool digit = k >= static_cast<int>(Key::Num0) && k <= static_cast<int>(Key::Num9);
    return !letter && !digit && key.key != Key::Space;
}

std::size_t events_for_one_frame(std::span<const Event> events, KeyTarget target) {
    const bool activating = target == KeyTarget::Activating;
    bool command = false;
    bool typed = false;
    bool clicked = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (const auto* key = std::get_if<KeyEvent>(&e)) {
            if (!key->pressed) continue;
            // For an editor, the press of A, its text, the press of Enter and the press of B give
            // 3: Enter may follow the typing, but B must wait for the next frame.
            if (activating || command || clicked) return i;
            const bool acts =
                is_command_press(*key) || (target == KeyTarget::Other && key->key == Key::Space);
            // The editor drops the characters of a frame in which Ctrl is held.
            if (acts && typed && holds_command_modifier(*key)) return i;
            // Plain assignment is enough, since an earlier command has already returned above.
            command = acts;
            typed = typed || !acts;
        } else if (std::holds_alternative<TextEvent>(e) || std::holds_alternative<ImeEvent>(e)) {
            if (activating || command || clicked) return i;
            typed = true;
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&e)) {
            if (!button->pressed) continue;
            if (command || typed) return i;
            clicked = true;
        }
    }
    return events.size();
}

void trim_waiting(std::vector<Event>& waiting, std::size_t limit) {
    // From the back, so that a release is seen before the repeats it ends.
    std::bitset<static_cast<std::size_t>(Key::Count)> released;
    std::vector<bool> drop(waiting.size(), false);
    std::size_t kept = waiting.size();
    for (std::size_t i = waiting.size(); i-- > 0;) {
        const auto* key = std::get_if<KeyEvent>(&waiting[i]);
        if (key == nullptr) continue;
        const auto k = static_cast<std::size_t>(key->key);
        if (k >= released.size()) continue;
        if (!key->pressed) {
            // The repeat at the very front survives unless its release waits behind it. Two
            // repeats of A followed by the release of A shrink to the release alone.
            released.set(k);
        } else if (key->repeat && (i > 0 || released.test(k))) {
            drop[i] = true;
            --kept;
        }
    }
    // The limit is compared after the repeats are gone, and thinning the motion may still leave
    // more events than it.
    if (kept > limit) {
        bool later_motion = false;
        for (std::size_t i = waiting.size(); i-- > 0;) {
            if (drop[i]) continue;
            if (std::holds_alternative<PointerMovedEvent>(waiting[i])) {
                // For move, wheel, move, press, move only the first is dropped: wheel events do
                // not end a run of motion, while the press does, so the position before it is
                // kept.
                drop[i] = later_motion;
                later_motion = true;
            } else if (!std::holds_alternative<WheelEvent>(waiting[i])) {
                later_motion = false;
            }
        }
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (drop[i]) continue;
        if (at != i) waiting[at] = std::move(waiting[i]);
        ++at;
    }
    waiting.resize(at);
}

Modifiers frame_modifiers(std::span<const Event> events, Modifiers now) {
    const KeyEvent* last = nullptr;
    for (const Event& e : events) {
        const auto* key = std::get_if<KeyEvent>(&e);
        if (key == nullptr) continue;
        if (is_command_press(*key)) return key->modifiers;
        last = key;
    }
    // A release counts as the last key event too; `now` is used only when the frame has no key
    // event.
    return last != nullptr ? last->modifiers : now;
}

}  // namespace ondrel::gui
