#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"

namespace ondrel::ecomp {

// Small values kit widgets keep between frames in the context's temporary
// memory. Nothing here is saved; every read has a default.

// A card's hover flag, under the card id with "hovered"; false when absent.
[[nodiscard]] bool load_hovered_flag(const gui::Context& ctx, gui::Id card);
void store_hovered_flag(gui::Context& ctx, gui::Id card, bool hovered);

// A split pane's first-pane size in points, under the split id with "size".
[[nodiscard]] std::optional<float> load_split_size(const gui::Context& ctx, gui::Id split);
void store_split_size(gui::Context& ctx, gui::Id split, float size);

// Plain values at an id the caller made (a dialog's footer height, its
// scrim-armed flag).
[[nodiscard]] std::optional<float> load_temp_f32(const gui::Context& ctx, gui::Id id);
void store_temp_f32(gui::Context& ctx, gui::Id id, float value);
[[nodiscard]] bool load_temp_flag(const gui::Context& ctx, gui::Id id);
void store_temp_flag(gui::Context& ctx, gui::Id id, bool value);

// Keyboard helpers. Only presses without modifiers count.
// Takes every pending Space and Enter press out of this frame's input.
void consume_activation_keys(gui::Context& ctx);
// Takes one pending Escape press; true when there was one.
[[nodiscard]] bool consume_escape(gui::Context& ctx);

// The primary button this frame and the pointer.
struct PointerButtons {
    bool primary_pressed = false;
    bool primary_released = false;
    std::optional<gui::Vec2> pos;
    bool operator==(const PointerButtons&) const = default;
};
[[nodiscard]] PointerButtons read_pointer_buttons(const gui::Context& ctx);

struct ViewportMaximized {
    bool maximized = false;
    bool fullscreen = false;
    bool operator==(const ViewportMaximized&) const = default;
};
[[nodiscard]] ViewportMaximized read_viewport_maximized(const gui::Context& ctx);

// Moves along a row of tabs with the first pending of ArrowRight, ArrowLeft,
// Home and End (that key is consumed): the next or previous tab with wrap,
// the first or the last. A current tab outside the list moves ArrowRight to
// the second tab (the only one when there is one) and ArrowLeft to the last.
// Nothing, and nothing consumed, for an empty list.
[[nodiscard]] std::optional<gui::Id> step_tab_selection(gui::Context& ctx,
                                                        std::span<const gui::Id> tabs,
                                                        gui::Id current);
// The same over tab indices, for callers that list only enabled tabs.
[[nodiscard]] std::optional<std::size_t> step_tab_selection(gui::Context& ctx,
                                                            std::span<const std::size_t> tabs,
                                                            std::size_t current);
// Keyboard focus to the tab at `index`; nothing when it is out of range.
void focus_tab(gui::Context& ctx, std::span<const gui::Id> tabs, std::size_t index);

}  // namespace ondrel::ecomp
