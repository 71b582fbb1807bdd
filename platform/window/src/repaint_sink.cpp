#include "ondrel/window/repaint_sink.hpp"

#include <SDL.h>

namespace ondrel::window {

void SdlRepaintSink::request_repaint() const {
    SDL_Event e{};
    e.type = event_type_;
    // Thread-safe; a full queue drops the wake-up, and the next event wakes
    // the loop anyway.
    SDL_PushEvent(&e);
}

}  // namespace ondrel::window
