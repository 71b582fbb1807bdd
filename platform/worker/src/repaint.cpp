#include "ondrel/worker/repaint.hpp"

namespace ondrel::worker {

void RepaintRelay::attach(RepaintSink* sink) {
    const std::lock_guard lock(mutex_);
    sink_ = sink;
}

void RepaintRelay::detach() {
    const std::lock_guard lock(mutex_);
    sink_ = nullptr;
}

void RepaintRelay::request_repaint() {
    // Held across the call, so that detach() cannot return while a request
    // still runs in a window that is about to go.
    const std::lock_guard lock(mutex_);
    if (sink_) sink_->request_repaint();
}

}  // namespace ondrel::worker
