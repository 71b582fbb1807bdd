#pragma once

#include <cstdint>
#include <string_view>

#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Where the primary pane sits; left and right split the width, top and
// bottom the height.
enum class SplitSide : std::uint8_t {
    PrimaryLeft = 0,
    PrimaryRight = 1,
    PrimaryTop = 2,
    PrimaryBottom = 3,
};

struct SplitPaneOptions {
    std::string_view id;
    float default_size = 240.0F;  // primary length until dragged, and after a double click
    float min_primary = 0.0F;
    float min_secondary = 0.0F;
    SplitSide side = SplitSide::PrimaryLeft;
};

// Width of the handle between the panes.
inline constexpr float kSplitHandle = 8.0F;

struct SplitBounds {
    float lower = 0.0F;
    float upper = 0.0F;
    bool operator==(const SplitBounds&) const = default;
};
// The primary length's range over an area `length` long along the split: each
// minimum counts only up to half the usable length (a NaN one as half).
[[nodiscard]] SplitBounds split_bounds(float length, float min_primary, float min_secondary);

// Two panes over the space left in the Ui, with a handle between them that
// drags the primary length; the length is remembered from frame to frame.
void show_split_pane(gui::Ui& ui, const SplitPaneOptions& options,
                     gui::FunctionRef<void(gui::Ui&)> primary,
                     gui::FunctionRef<void(gui::Ui&)> secondary);

}  // namespace ondrel::ecomp
