#pragma once

#include <optional>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui {

// A layer above the whole window that blocks everything beneath it: a
// backdrop over the content rectangle takes the clicks and drags, and the
// body is centred on the content rectangle by the size it had in the last
// pass. Layers first used inside the body (its popups) stay above it; every
// other layer of the window stays beneath it, whatever the order of calls.
struct ModalOptions {
    Id id;         // the layer's id
    Rect content;  // the window's content rectangle
};

// What the body of a modal layer gets to know.
struct ModalLayer {
    LayerId layer;
    Response backdrop;
    // The layer was not shown in the last pass: it is laid out where it
    // cannot be seen, and nothing of it is painted in this pass.
    bool measuring = false;
    // Its size at the end of the last frame; none on its first frame.
    std::optional<Vec2> previous_size;
    // The size it is centred by: the one it had in the last pass; none while
    // measuring.
    std::optional<Vec2> centred_size;
    // No other modal layer lay above it in the last frame.
    bool topmost = false;
};

// Runs `body` in the modal layer; returns the rectangle the body used.
Rect show_modal(Context& ctx, const ModalOptions& options,
                FunctionRef<void(Ui&, const ModalLayer&)> body);

// Whether a Ui lies in a modal layer's measuring pass.
[[nodiscard]] bool is_measuring_pass(const Ui& ui);
// The modal layer painted on top in the last frame.
[[nodiscard]] std::optional<Id> topmost_modal(const Context& ctx);
// The layer on top at the pointer, by the last frame's layers; none without
// a pointer or over nothing.
[[nodiscard]] std::optional<LayerId> layer_under_pointer(const Context& ctx);

}  // namespace ondrel::gui
