#pragma once

// Stand-ins for the live video engine and the window's textures.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ondrel/cameras/camera_monitor.hpp"
#include "ondrel/cameras/texture_store.hpp"

namespace ondrel::cameras {

struct FakeTexture {
    std::string name;
    std::vector<std::uint8_t> rgb;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int uploads = 0;
};

class FakeTextureStore final : public TextureStore {
  public:
    TextureId create(const std::string& name, const RgbImage& image) override {
        std::lock_guard lock(mutex);
        const TextureId id = next_id++;
        live[id] = {name, {image.rgb.begin(), image.rgb.end()}, image.width, image.height, 1};
        return id;
    }
    void update(TextureId id, const RgbImage& image) override {
        std::lock_guard lock(mutex);
        auto& texture = live.at(id);
        texture.rgb.assign(image.rgb.begin(), image.rgb.end());
        texture.width = image.width;
        texture.height = image.height;
        ++texture.uploads;
    }
    void release(TextureId id) override {
        std::lock_guard lock(mutex);
        live.erase(id);
        released.push_back(id);
    }

    std::mutex mutex;
    std::map<TextureId, FakeTexture> live;
    std::vector<TextureId> released;
    TextureId next_id = 100;
};

// Holds statuses and frames the test sets; records what it was asked.
class FakeMonitor final : public CameraMonitor {
  public:
    struct Started {
        std::string id;
        std::string url;
        model::Transport transport;
    };

    bool ffmpeg_available() const override { return true; }
    void start_watching(const std::string& id, const std::string& url,
                        model::Transport transport) override {
        started.push_back({id, url, transport});
        live::CameraWatchStatus status;
        status.camera_id = id;
        current[id] = status;
        frames.erase(id);
    }
    void stop_watching(const std::string& id) override {
        stopped.push_back(id);
        current.erase(id);
        frames.erase(id);
    }
    void stop_all() override { current.clear(); }
    bool is_watching(const std::string& id) const override { return current.contains(id); }
    std::unordered_map<std::string, live::CameraWatchStatus> statuses() override { return current; }
    bool copy_frame_since(const std::string& id, std::uint64_t last,
                          live::VideoFrame& out) const override {
        ++frame_asks;
        const auto frame = frames.find(id);
        if (frame == frames.end() || frame->second.seq <= last) return false;
        out = frame->second;
        return true;
    }
    tl::expected<void, std::string> start_recording(const std::string& id, const std::string& url,
                                                    model::Transport transport,
                                                    const std::filesystem::path& path) override {
        recordings.push_back({id, url + " -> " + path.string(), transport});
        return tl::make_unexpected(std::string("no recorder here"));
    }
    std::optional<live::EndedRecording> stop_recording(const std::string&) override { return {}; }
    tl::expected<std::uint64_t, std::string> save_snapshot(const std::string&,
                                                           const std::filesystem::path&) override {
        return 0;
    }

    // A 2 × 1 frame filled with value.
    void put_frame(const std::string& id, std::uint64_t seq, std::uint8_t value) {
        frames[id] = {std::vector<std::uint8_t>(6, value), seq, 2, 1};
    }

    std::unordered_map<std::string, live::CameraWatchStatus> current;
    std::map<std::string, live::VideoFrame> frames;
    std::vector<Started> started;
    std::vector<Started> recordings;
    std::vector<std::string> stopped;
    mutable int frame_asks = 0;
};

}  // namespace ondrel::cameras
