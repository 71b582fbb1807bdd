#pragma once

#include <optional>

#include "ondrel/window/rgba_image.hpp"

namespace ondrel::app {

// The program's window icon, 256 × 256 RGBA: a camera. Absent when the linked
// picture cannot be decoded; the window then opens without an icon.
[[nodiscard]] std::optional<window::RgbaImage> app_icon();

}  // namespace ondrel::app
