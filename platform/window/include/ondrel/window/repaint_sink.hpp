#pragma once

#include <cstdint>

namespace ondrel::window {

// Wakes the window's event loop from any thread: posts an SDL user event of the
// window's registered type. Cheap to copy; safe to call after the window closed
// (the event is then simply never read).
class SdlRepaintSink {
  public:
    explicit SdlRepaintSink(std::uint32_t event_type) : event_type_(event_type) {}
    void request_repaint() const;
    [[nodiscard]] std::uint32_t event_type() const { return event_type_; }

  private:
    std::uint32_t event_type_;
};

}  // namespace ondrel::window
