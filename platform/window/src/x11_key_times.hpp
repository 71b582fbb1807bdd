#pragma once

#include <array>

#include <SDL.h>
#include <SDL_syswm.h>

namespace ondrel::window {

// X11 reports a key's auto-repeat as a release and a press at one server
// time, and SDL takes any such pair for a repeat; but keys a tool sends
// (xdotool, a password manager's auto-type) come that close too, "aa" or two
// BackSpaces among them. The server's times tell them apart: a repeat follows
// the press before it by the repeat interval, never within a few
// milliseconds.
class X11KeyTimes {
  public:
    // Notes a key press seen as a system-window event, which SDL posts just
    // before its own key event for it.
    void observe(const SDL_SysWMmsg& message);
    // Whether the press SDL reports next came too soon after the key's
    // previous press to be an auto-repeat of it.
    [[nodiscard]] bool last_press_too_close() const { return too_close_; }

  private:
    std::array<unsigned long, 256> last_press_{};  // server time, by keycode
    bool too_close_ = false;
};

}  // namespace ondrel::window
