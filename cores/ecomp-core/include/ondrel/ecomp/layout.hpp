#pragma once

// Layout pieces whose size is known only once they are drawn. Each keeps what
// it measured in the toolkit's memory and, when that changed, asks for a
// relayout (gui::Context::request_relayout): a frame the window draws on its
// own after a change (a first showing, a session, a size, a language) runs
// its pass again and is shown laid out by the new measurement; a frame whose
// input acts, or with no pass left, asks for the next frame instead.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// The reasons given when these pieces ask for a relayout.
inline constexpr std::string_view kWrapRowMeasuredReason = "wrap row measured its items";
inline constexpr std::string_view kScrollMeasuredReason = "scroll area measured its content";

// A box with a margin of its own on each side, filled and outlined beneath a
// top-down body.
struct BoxLook {
    std::optional<gui::Color32> fill;    // none: not filled
    std::optional<gui::Color32> border;  // 1 point inside the edge; none: no line
    std::uint8_t radius = 0;
    gui::Margin margin;
};

// Outer sizes: a width (else the width left) and an exact height (else as
// high as the body; a body taller than an exact height is clipped).
struct BoxSize {
    std::optional<float> width;
    std::optional<float> height;
};

// The outer size of a box whose body is exactly `content`.
[[nodiscard]] BoxSize box_size_around(gui::Vec2 content, const gui::Margin& margin);

// Draws the box at the cursor and allocates its outer rectangle, which it
// returns.
gui::Rect show_box(gui::Ui& ui, const BoxLook& look, const BoxSize& size,
                   gui::FunctionRef<void(gui::Ui&)> body);

// Items left to right, `spacing` apart; an item that would cross the right
// edge starts a new line. An item's width is known once drawn: the breaks
// follow the widths of the last pass, and a pass that measures other widths
// or another line height asks for a relayout. An item that draws nothing
// takes no room. Items are centred on their line, which is `line_height` high, else
// as high as the tallest item in the last pass.
struct WrapRowOptions {
    gui::Vec2 spacing;
    std::optional<float> line_height;
};

class WrapRow {
  public:
    WrapRow(gui::Ui& parent, gui::Id id, WrapRowOptions options);
    WrapRow(const WrapRow&) = delete;
    WrapRow& operator=(const WrapRow&) = delete;
    // Allocates the lines in the parent and remembers what the items took.
    ~WrapRow();

    void item(gui::FunctionRef<void(gui::Ui&)> draw);

  private:
    gui::Ui* parent_;
    gui::Id id_;
    WrapRowOptions options_;
    gui::Rect area_;
    std::vector<float> widths_;  // the last pass's
    float line_height_ = 0.0F;   // the last pass's
    std::vector<float> new_widths_;
    float new_line_height_ = 0.0F;
    gui::Vec2 cursor_;
    gui::Rect used_;
};

// A vertical scroll area whose content height is the one its content took in
// the last pass; a pass that measures another asks for a relayout.
// `options.content_height` is the guess before the first measurement.
gui::ScrollAreaOutput show_measured_scroll(gui::Ui& ui, const gui::ScrollAreaOptions& options,
                                           gui::FunctionRef<void(gui::Ui&, gui::Rect)> content);

}  // namespace ondrel::ecomp
