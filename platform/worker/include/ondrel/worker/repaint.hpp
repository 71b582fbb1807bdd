#pragma once

#include <mutex>

namespace ondrel::worker {

// The window's thread-safe repaint request.
class RepaintSink {
  public:
    virtual ~RepaintSink() = default;
    virtual void request_repaint() = 0;
};

// Where the worker sends its repaint requests. The window detaches its sink
// before it goes away; a worker thread that outlives the window (it is
// detached at shutdown while a job runs) then repaints nothing instead of
// touching a destroyed window.
class RepaintRelay {
  public:
    explicit RepaintRelay(RepaintSink* sink = nullptr) : sink_(sink) {}

    void attach(RepaintSink* sink);
    // Returns once no repaint request is in progress.
    void detach();
    void request_repaint();

  private:
    std::mutex mutex_;
    RepaintSink* sink_;
};

}  // namespace ondrel::worker
