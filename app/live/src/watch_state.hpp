#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ondrel/live/watch_status.hpp"
#include "ondrel/model/source.hpp"
#include "ondrel/process/child.hpp"

namespace ondrel::live {

// One camera's state, shared by the UI thread and the camera's reader.
struct WatchState {
    std::mutex mutex;
    CameraWatchStatus info;
    std::optional<VideoFrame> latest_frame;
    // Set when an update failed half-way; the state is then left alone.
    bool unusable = false;
    // The running decoder, so that stopping a camera ends it at once.
    process::KillHandle decoder;

    // Runs change under the lock; a failure inside marks the state unusable.
    template <typename Change>
    void update(Change&& change) {
        std::lock_guard lock(mutex);
        if (unusable) return;
        try {
            change(*this);
        } catch (...) {
            unusable = true;
        }
    }
};

struct ReaderContext {
    std::string url;
    model::Transport transport = model::Transport::Tcp;
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<WatchState> state;
    std::shared_ptr<const std::function<void()>> repaint;
    std::chrono::milliseconds reconnect_tick{100};
};

// The body of a camera's reader thread.
void run_live_reader(const ReaderContext& context);

// "rtsp-live-{id}" cut to the 15 bytes a thread name may hold, never inside a
// UTF-8 sequence.
std::string reader_thread_name(std::string_view camera_id);

}  // namespace ondrel::live
