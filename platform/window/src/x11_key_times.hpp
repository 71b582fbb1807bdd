#pragma once

#include <array>
#include <optional>

#include <SDL.h>
#include <SDL_syswm.h>

namespace ondrel::window {

// X11 reports a key's auto-repeat, unless told otherwise, as a release and a
// press at one server time, and SDL takes any such pair for a repeat; but
// keys a tool sends (xdotool, a password manager's auto-type) come that
// close too, "aa" or two BackSpaces among them. With the server's detectable
// auto-repeat a held key sends presses alone, so a press that follows a
// release of its key is a new press; where the server lacks it, the press
// must follow the key's previous press by more than any repeat interval.
class X11KeyTimes {
  public:
    // Asks the window's server for detectable auto-repeat; nothing off X11.
    [[nodiscard]] static std::optional<X11KeyTimes> start(SDL_Window* window);

    // Notes a key event seen as a system-window event, which SDL posts just
    // before its own event for it.
    void observe(const SDL_SysWMmsg& message);
    // Whether the press SDL reports next is a new press of its key, whatever
    // SDL's repeat flag says.
    [[nodiscard]] bool last_press_is_new() const { return new_press_; }

  private:
    explicit X11KeyTimes(bool detectable) : detectable_(detectable) {}

    bool detectable_ = false;
    std::array<unsigned long, 256> last_press_{};  // server time, by keycode
    std::array<bool, 256> released_{};             // since the key's last press
    bool new_press_ = false;
};

}  // namespace ondrel::window
