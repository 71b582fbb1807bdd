/*
 * Decodes the embedded PNG anew on each call; nothing is cached here.
 */
#include "ondrel/app/app_icon.hpp"

#include "ondrel/embed/app_icon_png.hpp"

namespace ondrel::app {

std::optional<window::RgbaImage> app_icon() {
    return window::decode_png_rgba(embed::app_icon_png());
}

}  // namespace ondrel::app
