#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// One call's options of the kit's search input.
struct SearchFieldOptions {
    std::optional<float> width;  // absent: 280
    gui::Id id;
    std::string* text = nullptr;  // edited in place; null edits nothing
    std::string_view placeholder;
    std::string_view clear_label;
    std::optional<std::string_view> label;
    std::optional<std::string_view> shortcut_hint;
    ControlSize size = ControlSize::Auto;
};

struct SearchFieldResponse {
    gui::Response response;  // of the editor; changed also when the field cleared itself
    bool cleared = false;    // emptied in this frame by Escape or the clear button
};

// Draws the search field at the cursor. Escape clears a non-empty text and
// keeps the focus, gives the focus up on an empty one, and only ends an input
// method's composition while one is showing.
SearchFieldResponse search_field(gui::Ui& ui, const SearchFieldOptions& options);

// The id of the editor that `search_field(ui, options)` would draw with `id`.
[[nodiscard]] gui::Id search_field_input_id(const gui::Ui& ui, gui::Id id);

// Empties `text` as an edit of the editor `input_id`, so its undo restores it.
void clear_search_text(gui::Ui& ui, gui::Id input_id, std::string& text);

// The key-hint chip, right-aligned at `right_x` and centred on `center_y`.
void paint_shortcut_hint(gui::Painter& painter, const ThemeTokens& tokens, std::string_view hint,
                         float right_x, float center_y);

}  // namespace ondrel::ecomp
