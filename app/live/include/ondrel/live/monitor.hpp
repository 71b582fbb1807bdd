#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include <tl/expected.hpp>

#include "ondrel/live/watch_status.hpp"
#include "ondrel/model/source.hpp"

namespace ondrel::live {

struct MonitorOptions {
    // The reconnect back-off is 15 of these; tests shorten it.
    std::chrono::milliseconds reconnect_tick{100};
};

// Runs one ffmpeg decoder per watched camera on its own reader thread and
// keeps each camera's newest frame and status. Every operation is meant for
// the UI thread; readers reach the UI only through the repaint callback.
class LiveVideoMonitor {
  public:
    // Runs "ffmpeg -version" once, on a thread of its own, to learn whether
    // ffmpeg works: loading ffmpeg takes a few hundred milliseconds that the
    // window's start need not wait for. The answer calls `repaint`.
    explicit LiveVideoMonitor(std::function<void()> repaint, MonitorOptions options = {});
    ~LiveVideoMonitor();
    LiveVideoMonitor(const LiveVideoMonitor&) = delete;
    LiveVideoMonitor& operator=(const LiveVideoMonitor&) = delete;

    // Waits for the check's answer.
    [[nodiscard]] bool ffmpeg_available() const { return ffmpeg_.get(); }
    // The answer once it has come; none while the check runs.
    [[nodiscard]] std::optional<bool> ffmpeg_checked() const;

    // url carries the credentials; it is handed to ffmpeg and kept nowhere else.
    void start_watching(const std::string& camera_id, const std::string& url,
                        model::Transport transport);
    void stop_watching(const std::string& camera_id);
    void stop_all();
    [[nodiscard]] bool is_watching(const std::string& camera_id) const;

    [[nodiscard]] std::unordered_map<std::string, CameraWatchStatus> statuses();
    [[nodiscard]] std::optional<VideoFrame> frame_since(const std::string& camera_id,
                                                        std::uint64_t last_seq) const;
    // The same test, copying into out and reusing its buffer, so a caller
    // that keeps one frame per camera allocates nothing per frame. False
    // (out untouched) when frame_since would give nothing.
    [[nodiscard]] bool copy_frame_since(const std::string& camera_id, std::uint64_t last_seq,
                                        VideoFrame& out) const;

    [[nodiscard]] tl::expected<void, std::string> start_recording(
        const std::string& camera_id, const std::string& url, model::Transport transport,
        const std::filesystem::path& output_path);
    // What the recording that was running left behind.
    std::optional<EndedRecording> stop_recording(const std::string& camera_id);
    [[nodiscard]] tl::expected<std::uint64_t, std::string> save_snapshot(
        const std::string& camera_id, const std::filesystem::path& path);

    struct CameraWatcher;

  private:
    void repaint() const;

    std::shared_ptr<const std::function<void()>> repaint_;
    MonitorOptions options_;
    std::shared_future<bool> ffmpeg_;
    std::thread ffmpeg_check_;
    std::shared_ptr<std::atomic<bool>> ffmpeg_check_done_ =
        std::make_shared<std::atomic<bool>>(false);
    std::unordered_map<std::string, std::unique_ptr<CameraWatcher>> watchers_;
};

}  // namespace ondrel::live
