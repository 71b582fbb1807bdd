#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/cameras/camera_monitor.hpp"
#include "ondrel/cameras/texture_store.hpp"
#include "ondrel/discovery/discovered_camera.hpp"
#include "ondrel/live/watch_status.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::cameras {

// The application's side of the live wall: builds each camera's URL from
// what is saved and what is held in memory, and moves new frames into one
// texture per camera once per UI frame. Every operation is for the UI thread.
class LiveWallManager {
  public:
    LiveWallManager(std::unique_ptr<CameraMonitor> monitor, TextureStore& textures);
    ~LiveWallManager();
    LiveWallManager(const LiveWallManager&) = delete;
    LiveWallManager& operator=(const LiveWallManager&) = delete;

    // Refreshes statuses and uploads frames newer than those shown.
    void poll_cameras();
    // Starts, or restarts, the camera's live view.
    void watch_camera(const settings::SavedCamera& camera);
    // Forgets everything held for the camera except its password and query.
    void stop_camera(const std::string& camera_id);
    [[nodiscard]] tl::expected<void, std::string> start_recording(
        const settings::SavedCamera& camera, const std::filesystem::path& output_path);
    // The counter grows on every try, also for ids already taken.
    [[nodiscard]] std::string next_camera_id(const std::vector<settings::SavedCamera>& saved);

    // The URL ffmpeg is given for the camera: secrets restored, credentials in.
    [[nodiscard]] std::string camera_url(const settings::SavedCamera& camera) const;

    [[nodiscard]] CameraMonitor& monitor() { return *monitor_; }
    [[nodiscard]] const CameraMonitor& monitor() const { return *monitor_; }

    std::vector<discovery::DiscoveredCamera> discovered;
    std::unordered_map<std::string, live::CameraWatchStatus> statuses;
    std::unordered_map<std::string, TextureId> texture_ids;
    std::unordered_map<std::string, std::uint64_t> frame_seqs;
    // Held in memory only; never written to the settings file.
    std::unordered_map<std::string, std::string> passwords;
    std::unordered_map<std::string, std::string> secret_queries;
    std::uint64_t next_camera_number = 1;
    bool discovery_running = false;

  private:
    void drop_texture(const std::string& camera_id);

    std::unique_ptr<CameraMonitor> monitor_;
    TextureStore& textures_;
    live::VideoFrame frame_;  // reused for every upload
};

}  // namespace ondrel::cameras
