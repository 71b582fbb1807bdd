#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::live {

// Every camera is scaled and padded to this picture, 3 bytes (R, G, B) a pixel.
inline constexpr std::uint32_t kFrameWidth = 640;
inline constexpr std::uint32_t kFrameHeight = 360;
inline constexpr std::size_t kFrameBytes = std::size_t{kFrameWidth} * kFrameHeight * 3;
inline constexpr int kFramesPerSecond = 10;

// Standby is never stored: the wall shows it for a camera without a status.
enum class WatchStatus : std::uint8_t {
    Standby = 0,
    Connecting = 1,
    Live = 2,
    Reconnecting = 3,
    Error = 4
};

struct CameraWatchStatus {
    std::string camera_id;
    std::string status_text;
    std::optional<std::string> recording_path;  // last recording started; never cleared
    // First line of a recorder that ended by itself, cleaned like a decoder's.
    std::optional<std::string> recording_error;
    std::uint64_t frames_total = 0;
    std::uint64_t recording_secs = 0;
    std::uint64_t frame_seq = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float fps = 0;
    std::uint32_t attempt = 0;
    bool recording = false;
    WatchStatus status = WatchStatus::Connecting;

    friend bool operator==(const CameraWatchStatus&, const CameraWatchStatus&) = default;
};

struct VideoFrame {
    std::vector<std::uint8_t> rgb;  // rows top to bottom, no gaps
    std::uint64_t seq = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace ondrel::live
