#pragma once

// How a burst of input is spread over frames. ImGui 1.86's text field acts on
// one key press a frame (the first of a fixed list, the others are dropped),
// sees a press only as a key that was up the frame before, reads the
// modifiers once a frame, takes the characters of a frame before its keys,
// and drops the characters and keys of the frame in which it is activated;
// the toolkit moves the focus on Tab at the end of a frame. While a text
// editor has the keyboard, a frame therefore carries what it can act on in
// order, and the rest waits for the next frame.

#include <cstddef>
#include <span>

#include "ondrel/gui/input.hpp"

namespace ondrel::gui {

// A key press a widget acts on, as against one that only types a character
// (a letter, a digit or Space, with Shift at most).
[[nodiscard]] bool is_command_press(const KeyEvent& key);

// How many of `events`, from the front, one frame carries: text and
// character keys, then at most one command key press (none with Ctrl, Alt
// or the logo key after text); a pointer press, which may take the focus
// away, comes only before them. Key releases and other events ride along.
// With `activating` (the focus is on a text editor ImGui has yet to
// activate) the frame carries no key press or text at all, so that the
// editor reads them in the frame after. The count is never 0 unless
// `activating`.
[[nodiscard]] std::size_t events_for_one_frame(std::span<const Event> events, bool activating);

// The modifiers a frame's widgets read: those held with its command key press
// when it carries one, else with its last key event, else those held now.
[[nodiscard]] Modifiers frame_modifiers(std::span<const Event> events, Modifiers now);

}  // namespace ondrel::gui
