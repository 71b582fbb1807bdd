#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// The width of a text field: the request (or `fallback`) held to at least
// `floor` but never wider than the Ui offers; an unbounded Ui or a request that
// is not a number fall back to what the other side gives, else 240.
[[nodiscard]] float resolve_field_width(std::optional<float> request, float fallback, float floor,
                                        float available);

// Where a field of `size` starts at the Ui's cursor, in any layout direction.
[[nodiscard]] gui::Vec2 field_origin(const gui::Ui& ui, gui::Vec2 size);

// The fill of a field's frame: lifted from the background in dark mode, the
// raised surface in light mode, the plain surface while disabled.
[[nodiscard]] gui::Color32 field_fill(const ThemeTokens& tokens, bool enabled);

// The frame under a text field.
struct FieldFrame {
    gui::Rect rect;
    std::uint8_t radius = 5;
    gui::Color32 fill;
    gui::Color32 border;
    float border_width = 1.0F;
    std::uint8_t halo_alpha = 0;  // 0: no halo
    bool dark_line = false;       // the faint bottom highlight of dark mode
};

// Fills `slot` (reserved before the editor) with halo, fill, dark-mode line
// and border, so that they lie beneath the text.
void set_field_frame(gui::Painter& painter, gui::ShapeSlot slot, const FieldFrame& frame);

// The hint of the editor `editor` while its text is empty and nothing is being
// composed: left-aligned and centred in `room` (the editor's rect, left of the
// field's buttons), ending in "…" when it does not fit. The kit draws it rather
// than the editor so that it is laid out like any other text.
struct FieldPlaceholder {
    gui::Rect room;
    std::string_view hint;
    gui::FontId font;
    gui::Color32 color;
};
void paint_field_placeholder(gui::Painter& painter, gui::Id editor, std::string_view text,
                             const FieldPlaceholder& placeholder);

}  // namespace ondrel::ecomp
