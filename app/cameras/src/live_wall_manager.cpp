#include "ondrel/cameras/live_wall_manager.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ondrel/cameras/camera_urls.hpp"

namespace ondrel::cameras {

LiveWallManager::LiveWallManager(std::unique_ptr<CameraMonitor> monitor, TextureStore& textures)
    : monitor_(std::move(monitor)), textures_(textures) {}

LiveWallManager::~LiveWallManager() {
    monitor_->stop_all();
    for (const auto& [id, texture] : texture_ids) textures_.release(texture);
}

void LiveWallManager::poll_cameras() {
    statuses = monitor_->statuses();
    for (const auto& [id, status] : statuses) {
        const auto seen = frame_seqs.find(id);
        const std::uint64_t last = seen == frame_seqs.end() ? 0 : seen->second;
        if (!monitor_->copy_frame_since(id, last, frame_)) continue;
        const RgbImage image{frame_.rgb, frame_.width, frame_.height};
        if (const auto texture = texture_ids.find(id); texture != texture_ids.end()) {
            textures_.update(texture->second, image);
        } else {
            texture_ids[id] = textures_.create(fmt::format("rtsp-live-tile-{}", id), image);
        }
        frame_seqs[id] = frame_.seq;
    }
    std::vector<std::string> gone;
    for (const auto& [id, texture] : texture_ids) {
        if (!statuses.contains(id)) gone.push_back(id);
    }
    for (const auto& [id, seq] : frame_seqs) {
        if (!statuses.contains(id) && !texture_ids.contains(id)) gone.push_back(id);
    }
    for (const auto& id : gone) drop_texture(id);
}

void LiveWallManager::watch_camera(const settings::SavedCamera& camera) {
    // The new watcher numbers its frames from 1 again.
    frame_seqs.erase(camera.id);
    monitor_->start_watching(camera.id, camera_url(camera), camera.transport);
}

void LiveWallManager::stop_camera(const std::string& camera_id) {
    monitor_->stop_watching(camera_id);
    statuses.erase(camera_id);
    drop_texture(camera_id);
}

tl::expected<void, std::string> LiveWallManager::start_recording(
    const settings::SavedCamera& camera, const std::filesystem::path& output_path) {
    return monitor_->start_recording(camera.id, camera_url(camera), camera.transport, output_path);
}

std::string LiveWallManager::next_camera_id(const std::vector<settings::SavedCamera>& saved) {
    for (;;) {
        auto id = fmt::format("cam-{}", next_camera_number);
        ++next_camera_number;
        const bool taken = std::any_of(saved.begin(), saved.end(),
                                       [&](const settings::SavedCamera& c) { return c.id == id; });
        if (!taken) return id;
    }
}

std::string LiveWallManager::camera_url(const settings::SavedCamera& camera) const {
    const auto password = passwords.find(camera.id);
    const auto query = secret_queries.find(camera.id);
    const std::string url = query == secret_queries.end()
                                ? camera.sanitized_url
                                : with_query(camera.sanitized_url, query->second);
    return build_camera_url(url, camera.username,
                            password == passwords.end() ? std::string{} : password->second);
}

void LiveWallManager::drop_texture(const std::string& camera_id) {
    if (const auto texture = texture_ids.find(camera_id); texture != texture_ids.end()) {
        textures_.release(texture->second);
        texture_ids.erase(texture);
    }
    frame_seqs.erase(camera_id);
}

}  // namespace ondrel::cameras
