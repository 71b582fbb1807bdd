#pragma once

// Input pushed into SDL's queue as a user would give it to window 1, for
// tests that drive a real window under Xvfb.
#include <SDL2/SDL.h>

#include <algorithm>
#include <string_view>

#include "ondrel/gui/geometry.hpp"

namespace ondrel::window::testing {

// The pointer moved to `at`.
inline void push_move(gui::Vec2 at) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = 1;
    move.motion.x = static_cast<Sint32>(at.x);
    move.motion.y = static_cast<Sint32>(at.y);
    SDL_PushEvent(&move);
}

// A move to `at` and a left press and release there.
inline void push_click(gui::Vec2 at) {
    push_move(at);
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

// Typed text, in pieces that fit SDL's event.
inline void push_text(std::string_view text) {
    constexpr std::size_t piece = sizeof(SDL_TextInputEvent::text) - 1;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = 1;
        const std::string_view part = text.substr(at, piece);
        std::copy_n(part.data(), part.size(), e.text.text);
        SDL_PushEvent(&e);
    }
}

// A move to `at` and the wheel turned there by `notches` (positive x scrolls
// right, positive y up).
inline void push_wheel(gui::Vec2 at, gui::Vec2 notches) {
    push_move(at);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = 1;
    wheel.wheel.x = static_cast<Sint32>(notches.x);
    wheel.wheel.y = static_cast<Sint32>(notches.y);
    wheel.wheel.preciseX = notches.x;
    wheel.wheel.preciseY = notches.y;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
}

}  // namespace ondrel::window::testing
