#pragma once

#include <string>
#include <string_view>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/id.hpp"

namespace ondrel::gui {

// Empties `text` as an edit of the single-line editor `editor` would: the old
// text becomes an undo point, so the editor's undo (Ctrl+Z) brings it back,
// and the cursor goes to the start. Works whether or not the editor is active.
void clear_text_with_undo(Context& ctx, Id editor, std::string& text);

// The input method's composition shown in `editor`, empty when none.
[[nodiscard]] std::string ime_preedit(const Context& ctx, Id editor);

// Whether the toolkit still holds any edit state (text, undo) for `editor`.
[[nodiscard]] bool holds_edit_state(const Context& ctx, Id editor);

// The bytes of the editor's retained state (text buffers and undo history),
// for checks that a secret left nothing behind.
[[nodiscard]] std::string retained_edit_bytes(const Context& ctx);

}  // namespace ondrel::gui
