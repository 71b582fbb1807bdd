#pragma once

// Input pushed into SDL's queue as a user would give it to window 1, for
// tests that drive a real window under Xvfb.
#include <SDL2/SDL.h>

#include <algorithm>
#include <string_view>

#include "ondrel/gui/geometry.hpp"

namespace ondrel::window::testing {

// A move to `at` and a left press and release there.
inline void push_click(gui::Vec2 at) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = 1;
    move.motion.x = static_cast<Sint32>(at.x);
    move.motion.y = static_cast<Sint32>(at.y);
    SDL_PushEvent(&move);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = 1;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = static_cast<Sint32>(at.x);
        b.button.y = static_cast<Sint32>(at.y);
        SDL_PushEvent(&b);
    }
}

// Typed text, cut to what one SDL text event holds.
inline void push_text(std::string_view text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = 1;
    const std::size_t n = std::min(text.size(), sizeof e.text.text - 1);
    std::copy_n(text.data(), n, e.text.text);
    SDL_PushEvent(&e);
}

}  // namespace ondrel::window::testing
