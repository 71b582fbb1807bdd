/*
 * Keeps the earliest requested repaint time under a mutex and calls the waker when a request
 * brings it forward; take_if_due reports a due deadline once and clears it.
 */
#include "ondrel/gui/repaint.hpp"

namespace ondrel::gui {

void RepaintScheduler::request_repaint_at(Clock::time_point when) {
    Waker waker;
    {
        std::lock_guard lock(mutex_);
        if (deadline_ && *deadline_ <= when) return;
        deadline_ = when;
        waker = waker_;
    }
    // Called after the lock is released, so that a waker may call back into the scheduler.
    if (waker) waker();
}

std::optional<RepaintScheduler::Clock::time_point> RepaintScheduler::deadline() const {
    std::lock_guard lock(mutex_);
    return deadline_;
}

bool RepaintScheduler::take_if_due(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (!deadline_ || *deadline_ > now) return false;
    deadline_.reset();
    return true;
}

void RepaintScheduler::clear() {
    std::lock_guard lock(mutex_);
    deadline_.reset();
}

void RepaintScheduler::set_waker(Waker waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

}  // namespace ondrel::gui
