#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// One ready-to-run command that confirms the diagnosis with another client.
struct ClientRecipe {
    std::string title;
    std::string command;  // for go2rtc a three-line configuration snippet
    std::string description;
    std::string_view tool;  // "FFmpeg", "FFprobe", "OpenCV", "GStreamer" or "go2rtc"

    friend bool operator==(const ClientRecipe&, const ClientRecipe&) = default;
};

// Stands in for the camera URL wherever the session's own URL cannot be used.
inline constexpr std::string_view kPlaceholderStreamUrl = "rtsp://<CAMERA_IP>:554/<STREAM_PATH>";

// The five recipes, always in the order FFmpeg, FFprobe, OpenCV, GStreamer,
// go2rtc, fitted to the working transport and the video codec, credentials
// replaced by placeholders.
[[nodiscard]] std::vector<ClientRecipe> build_client_recipes(const model::StreamSession& session);

}  // namespace ondrel::exports
