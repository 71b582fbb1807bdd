#pragma once

// How a burst of input is spread over frames. The focus moves between frames
// (Tab at the end of one, a pointer press at the start of the next), and a
// widget acts on the keys of its frame: an event after one that may move the
// focus therefore waits for the next frame, so that it reaches the widget the
// focus is on once every earlier event was applied. ImGui 1.86's text field
// adds its own limits: it acts on one key press a frame (the first of a
// fixed list, the others are dropped), sees a press only as a key that was up
// the frame before, reads the modifiers once a frame, takes the characters
// of a frame before its keys, and drops the characters and keys of the frame
// in which it is activated.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ondrel/gui/input.hpp"

namespace ondrel::gui {

// A key press a widget acts on, as against one that only types a character
// (a letter, a digit or Space, with Shift at most).
[[nodiscard]] bool is_command_press(const KeyEvent& key);

// Where the keys of the next frame go.
enum class KeyTarget : std::uint8_t {
    Editor,      // a text editor ImGui holds active
    Activating,  // a text editor ImGui has yet to activate
    Other,       // any other widget, or none
};

// How many of `events`, from the front, one frame carries: at most one key
// press that acts (for a widget other than an editor Space acts too, it
// presses a button), after any number of characters and before none; a
// pointer press only before every key and character, and none after it. An
// editor's frame carries no Ctrl, Alt or logo key press after characters;
// an activating editor's frame carries no key press or character at all, so
// that the editor reads them in the frame after. Key releases and other
// events ride along. The count is never 0 unless the editor is activating.
[[nodiscard]] std::size_t events_for_one_frame(std::span<const Event> events, KeyTarget target);

// The events held for later frames, after a frame took its share: a repeat
// of a held key is dropped while an earlier event waits, and a key's release
// drops its waiting repeats, so that a held key stops when it is released
// however slow the frames. Beyond `limit` waiting events, pointer motion
// gives way to the motion after it; no press, release or text is dropped.
void trim_waiting(std::vector<Event>& waiting, std::size_t limit);

// The modifiers a frame's widgets read: those held with its command key press
// when it carries one, else with its last key event, else those held now.
[[nodiscard]] Modifiers frame_modifiers(std::span<const Event> events, Modifiers now);

}  // namespace ondrel::gui
