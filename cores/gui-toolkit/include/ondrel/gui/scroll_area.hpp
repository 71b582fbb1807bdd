#pragma once

#include <optional>

#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui {

// A vertical scroll area that reads the wheel itself, so a widget can drop a
// pending wheel movement before the area sees it. Content wider than the area
// scrolls sideways too. Its bars are sized and coloured by the Ui style's
// scroll settings.
struct ScrollAreaOptions {
    Id id;
    float max_height = 0.0F;
    float content_height = 0.0F;
    // Wider than the area: a second bar along the bottom, moved by a sideways
    // wheel or Shift with the wheel. 0 keeps the content as wide as the area.
    float content_width = 0.0F;
    float min_height = 64.0F;
    bool shrink_to_content = true;
    bool stick_to_end = false;
    // Shows the bar even when everything fits.
    bool always_show_bar = false;
    // Gives the bar's width back to the content while everything fits.
    bool no_gutter_when_fits = false;
    std::optional<float> forced_offset;
};

struct ScrollAreaOutput {
    float offset = 0.0F;
    float max_offset = 0.0F;
    float offset_x = 0.0F;
    float max_offset_x = 0.0F;
    Rect viewport;  // on screen
};

// The vertical bar's id of the area `area`.
[[nodiscard]] Id scroll_bar_id(Id area);
// Its horizontal bar's.
[[nodiscard]] Id horizontal_scroll_bar_id(Id area);

// The width a bar of `scroll` takes from the content at the right edge (and
// the height a horizontal one takes at the bottom).
[[nodiscard]] float scroll_bar_gutter(const ScrollStyle& scroll);

// `content` gets a child Ui placed at the content's top and the visible part
// of the content in content coordinates.
ScrollAreaOutput show_scroll_area(Ui& ui, const ScrollAreaOptions& options,
                                  FunctionRef<void(Ui&, Rect)> content);

}  // namespace ondrel::gui
