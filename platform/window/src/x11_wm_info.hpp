#pragma once

#include <optional>

#include <SDL.h>
#include <SDL_syswm.h>

namespace ondrel::window {

// The X11 side of an SDL window (its display and window); none under another
// video driver.
inline std::optional<SDL_SysWMinfo> x11_wm_info(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return info;
}

}  // namespace ondrel::window
