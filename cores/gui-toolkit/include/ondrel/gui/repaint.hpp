#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace ondrel::gui {

// Repaint requests, now or after a delay, from any thread. The window loop
// sleeps until the earliest deadline; a waker lets a request from another
// thread cut that sleep short.
class RepaintScheduler {
  public:
    using Clock = std::chrono::steady_clock;
    using Waker = std::function<void()>;

    void request_repaint() { request_repaint_at(Clock::now()); }
    void request_repaint_after(std::chrono::nanoseconds delay) {
        request_repaint_at(Clock::now() + delay);
    }
    void request_repaint_at(Clock::time_point when);

    // The earliest pending request, left in place.
    [[nodiscard]] std::optional<Clock::time_point> deadline() const;
    // The earliest pending request when it is due at `now`; it is then cleared.
    [[nodiscard]] bool take_if_due(Clock::time_point now);
    void clear();

    // Called (outside the scheduler's lock) whenever a request moves the
    // deadline earlier. The window sets it to post a wake-up event.
    void set_waker(Waker waker);

  private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> deadline_;
    Waker waker_;
};

}  // namespace ondrel::gui
