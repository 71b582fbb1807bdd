#pragma once

// Layout pieces of the Diagnosis page that the toolkit does not have: a box
// with uneven margins and a row that wraps its items.

#include <optional>
#include <vector>

#include "ondrel/ecomp/card.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::overview {

struct BoxLook {
    std::optional<gui::Color32> fill;    // none: nothing painted
    std::optional<gui::Color32> stroke;  // 1 point, inside
    std::uint8_t radius = 0;
    gui::Margin margin;
};

// A box across the available width around a top-down body; returns its
// outer rectangle.
gui::Rect show_box(gui::Ui& ui, const BoxLook& look, gui::FunctionRef<void(gui::Ui&)> body);

// The card every part of the page sits in: bordered, compact, radius 10.
[[nodiscard]] ecomp::CardOptions page_card(std::optional<float> min_height);

// A column of `width` beside its neighbours in a row, offered `height`, laid
// out top-down; it keeps its width even when its content is narrower.
void show_column(gui::Ui& row, float width, float height, gui::FunctionRef<void(gui::Ui&)> body);

// A row across the available width whose items move to a new line when the
// width they took last frame does not fit. Items keep the widths and line
// height in the toolkit's memory under `id`.
class WrapRow {
  public:
    WrapRow(gui::Ui& parent, gui::Id id, gui::Vec2 spacing);
    WrapRow(const WrapRow&) = delete;
    WrapRow& operator=(const WrapRow&) = delete;
    // Allocates what the items used in the parent and remembers their sizes.
    ~WrapRow();

    void item(gui::FunctionRef<void(gui::Ui&)> draw);

  private:
    gui::Ui* parent_;
    gui::Id id_;
    gui::Vec2 spacing_;
    gui::Rect area_;
    std::vector<float> widths_;  // last frame's
    float line_height_ = 0.0F;   // last frame's
    std::vector<float> new_widths_;
    float new_line_height_ = 0.0F;
    gui::Vec2 cursor_;
    gui::Rect used_;
};

}  // namespace ondrel::overview
