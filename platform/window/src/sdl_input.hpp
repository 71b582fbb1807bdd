#pragma once

#include <optional>

#include <SDL.h>

#include "ondrel/gui/input.hpp"

namespace ondrel::window {

[[nodiscard]] std::optional<gui::Key> key_from_sdl(SDL_Keycode key);
[[nodiscard]] gui::Modifiers modifiers_from_sdl(Uint16 mod);
// The toolkit event of an SDL input event, if it is one.
[[nodiscard]] std::optional<gui::Event> event_from_sdl(const SDL_Event& e);

}  // namespace ondrel::window
