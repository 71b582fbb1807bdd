#pragma once

#include <optional>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// A filled, 1-point-bordered panel around a top-down body, as cards and
// tiles draw it. The border sits inside the outer rectangle.
struct FrameLook {
    gui::Color32 fill;
    gui::Color32 border;
    gui::CornerRadius radius;
    std::optional<gui::Shadow> shadow;
    gui::Vec2 margin;  // inner margin, horizontal and vertical
};

// Body size rules: a fixed content width, or the whole width left, or the
// body's own width; and an optional content minimum height.
struct FrameSize {
    std::optional<float> content_width;
    bool fill_width = false;
    std::optional<float> min_content_height;
};

// The content width the frame leaves inside the Ui's available width.
[[nodiscard]] float frame_inner_available(const gui::Ui& ui, gui::Vec2 margin);

// Paints the frame beneath the body and allocates its outer rectangle,
// sensing hover only.
gui::Response show_frame(gui::Ui& ui, const FrameLook& look, const FrameSize& size,
                         gui::FunctionRef<void(gui::Ui&)> body);

}  // namespace ondrel::ecomp
