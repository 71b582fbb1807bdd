#pragma once

#include <optional>
#include <span>

#include <SDL.h>

#include "rounded_outline.hpp"

namespace ondrel::window {

// The X11 side of an SDL window, for what SDL 2 does not offer: a window move
// started by the program, and a window shape. Xlib stays inside the source
// file (its macros clash with ordinary names).
class X11Window {
  public:
    // Absent when the window does not run on X11 (Wayland, say).
    [[nodiscard]] static std::optional<X11Window> of(SDL_Window* window);

    // Hands the pointer to the window manager for an interactive move that
    // started with a primary press at `press` (window coordinates) while the
    // window's top-left corner was at `origin` (root coordinates). The window
    // manager then owns the button until its release, so the window also
    // receives a release of its own at the press point: otherwise SDL and the
    // toolkit would both believe the button still held.
    void begin_move(SDL_Point press, SDL_Point origin) const;

    // Clips the window to the union of `rects` (window pixels); input outside
    // it falls through to what lies below. An empty list makes the window a
    // plain rectangle again. Does nothing without the Shape extension.
    void set_shape(std::span<const PixelRect> rects) const;

  private:
    X11Window(void* display, unsigned long window, bool shape)
        : display_(display), window_(window), shape_(shape) {}
    void* display_;
    unsigned long window_;
    bool shape_;
};

}  // namespace ondrel::window
