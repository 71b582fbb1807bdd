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

// What a recording that ended left behind.
struct EndedRecording {
    std::string path;  // display form
    // Nothing was recorded: ffmpeg wrote no media before it ended, and the file
    // it may have begun (empty, or an MP4 header that no player opens) is gone.
    bool empty = false;
    bool left_behind = false;  // such a file that could not be removed

    friend bool operator==(const EndedRecording&, const EndedRecording&) = default;
};

struct CameraWatchStatus {
    std::string camera_id;
    std::string status_text;
    std::optional<std::string> recording_path;  // last recording started; never cleared
    // First line of a recorder that ended by itself, cleaned like a decoder's.
    std::optional<std::string> recording_error;
    // Only in the one copy taken when the recorder was found to have ended
    // by itself.
    std::optional<EndedRecording> recording_ended;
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
