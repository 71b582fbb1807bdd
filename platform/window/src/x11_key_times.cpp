/*
 * Tells new key presses from auto-repeat by remembering, for each keycode, the time of its last
 * press and whether a release followed. start settles which rule applies, and observe leaves its
 * verdict for last_press_is_new.
 */
#include "x11_key_times.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "x11_wm_info.hpp"

namespace ondrel::window {

namespace {

// Faster than any keyboard's auto-repeat (desktops offer up to about 100 a
// second).
constexpr unsigned long kMinRepeatGapMs = 8;

}  // namespace

std::optional<X11KeyTimes> X11KeyTimes::start(SDL_Window* window) {
    const auto info = x11_wm_info(window);
    if (!info) return std::nullopt;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(info->info.x11.display, True, &supported);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return X11KeyTimes(supported == True);
}

void X11KeyTimes::observe(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type != KeyPress && event.type != KeyRelease) return;
    const unsigned int code = event.xkey.keycode;
    if (code >= last_press_.size()) return;
    if (event.type == KeyRelease) {
        released_[code] = true;
        return;
    }
    const unsigned long time = event.xkey.time;
    const unsigned long previous = last_press_[code];
    // Without detectable auto-repeat, presses at 1000 and 1005 are 5 ms apart, too close for a
    // repeat, so the second is new; one at 1030 is not marked. A `previous` of 0 means no press
    // yet.
    new_press_ = detectable_ ? released_[code] : previous != 0 && time - previous < kMinRepeatGapMs;
    released_[code] = false;
    last_press_[code] = time;
}

}  // namespace ondrel::window
