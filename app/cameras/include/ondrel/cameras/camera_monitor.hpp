#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <tl/expected.hpp>

#include "ondrel/live/monitor.hpp"
#include "ondrel/live/watch_status.hpp"
#include "ondrel/model/source.hpp"

namespace ondrel::cameras {

// What the wall needs of the live video engine, so that tests can stand in
// for it.
class CameraMonitor {
  public:
    virtual ~CameraMonitor() = default;
    [[nodiscard]] virtual bool ffmpeg_available() const = 0;
    // The answer once the check has given it, none before: what a frame
    // shows without waiting.
    [[nodiscard]] virtual std::optional<bool> ffmpeg_checked() const { return ffmpeg_available(); }
    virtual void start_watching(const std::string& camera_id, const std::string& url,
                                model::Transport transport) = 0;
    virtual void stop_watching(const std::string& camera_id) = 0;
    virtual void stop_all() = 0;
    [[nodiscard]] virtual bool is_watching(const std::string& camera_id) const = 0;
    [[nodiscard]] virtual std::unordered_map<std::string, live::CameraWatchStatus> statuses() = 0;
    [[nodiscard]] virtual bool copy_frame_since(const std::string& camera_id,
                                                std::uint64_t last_seq,
                                                live::VideoFrame& out) const = 0;
    [[nodiscard]] virtual tl::expected<void, std::string> start_recording(
        const std::string& camera_id, const std::string& url, model::Transport transport,
        const std::filesystem::path& output_path) = 0;
    virtual std::optional<live::EndedRecording> stop_recording(const std::string& camera_id) = 0;
    [[nodiscard]] virtual tl::expected<std::uint64_t, std::string> save_snapshot(
        const std::string& camera_id, const std::filesystem::path& path) = 0;
};

// The real engine: one ffmpeg decoder per watched camera.
class LiveCameraMonitor final : public CameraMonitor {
  public:
    explicit LiveCameraMonitor(std::function<void()> repaint, live::MonitorOptions options = {})
        : monitor_(std::move(repaint), options) {}

    bool ffmpeg_available() const override { return monitor_.ffmpeg_available(); }
    std::optional<bool> ffmpeg_checked() const override { return monitor_.ffmpeg_checked(); }
    void start_watching(const std::string& camera_id, const std::string& url,
                        model::Transport transport) override {
        monitor_.start_watching(camera_id, url, transport);
    }
    void stop_watching(const std::string& camera_id) override { monitor_.stop_watching(camera_id); }
    void stop_all() override { monitor_.stop_all(); }
    bool is_watching(const std::string& camera_id) const override {
        return monitor_.is_watching(camera_id);
    }
    std::unordered_map<std::string, live::CameraWatchStatus> statuses() override {
        return monitor_.statuses();
    }
    bool copy_frame_since(const std::string& camera_id, std::uint64_t last_seq,
                          live::VideoFrame& out) const override {
        return monitor_.copy_frame_since(camera_id, last_seq, out);
    }
    tl::expected<void, std::string> start_recording(
        const std::string& camera_id, const std::string& url, model::Transport transport,
        const std::filesystem::path& output_path) override {
        return monitor_.start_recording(camera_id, url, transport, output_path);
    }
    std::optional<live::EndedRecording> stop_recording(const std::string& camera_id) override {
        return monitor_.stop_recording(camera_id);
    }
    tl::expected<std::uint64_t, std::string> save_snapshot(
        const std::string& camera_id, const std::filesystem::path& path) override {
        return monitor_.save_snapshot(camera_id, path);
    }

  private:
    live::LiveVideoMonitor monitor_;
};

}  // namespace ondrel::cameras
