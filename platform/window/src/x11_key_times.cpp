#include "x11_key_times.hpp"

#include <X11/Xlib.h>

namespace ondrel::window {

namespace {

// Faster than any keyboard's auto-repeat (X allows up to 255 a second, and
// desktops offer up to about 100).
constexpr unsigned long kMinRepeatGapMs = 8;

}  // namespace

void X11KeyTimes::observe(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type != KeyPress) return;
    const unsigned int code = event.xkey.keycode;
    if (code >= last_press_.size()) return;
    const unsigned long time = event.xkey.time;
    const unsigned long previous = last_press_[code];
    too_close_ = previous != 0 && time - previous < kMinRepeatGapMs;
    last_press_[code] = time;
}

}  // namespace ondrel::window
