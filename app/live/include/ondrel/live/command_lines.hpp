#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/model/source.hpp"

namespace ondrel::live {

// Only rtsp:// and rtsps:// (any letter case) reach ffmpeg: other schemes
// would make it read local files or other protocols.
[[nodiscard]] bool is_camera_url(std::string_view url);

// "scale=640:360:force_original_aspect_ratio=decrease,pad=640:360:(ow-iw)/2:(oh-ih)/2"
[[nodiscard]] std::string scale_filter();

// The decoder's arguments (after the program name): raw RGB frames at 10 fps on stdout.
[[nodiscard]] std::vector<std::string> decoder_arguments(const std::string& url,
                                                         model::Transport transport);

// The recorder's arguments: video copied, any audio made AAC so that cameras
// with G.711 audio still record; output is an absolute path behind "file:".
[[nodiscard]] std::vector<std::string> recorder_arguments(const std::string& url,
                                                          model::Transport transport,
                                                          const std::filesystem::path& output);

// "tcp" for TCP and auto-dual, "udp" for UDP.
[[nodiscard]] std::string_view rtsp_transport_option(model::Transport transport);

}  // namespace ondrel::live
