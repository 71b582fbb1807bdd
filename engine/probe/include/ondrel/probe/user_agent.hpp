#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::probe {

// Which client a probe presents itself as; kept as one byte in the probe
// request and in the settings.
enum class UserAgentPreset : std::uint8_t {
    Ondrel = 0,
    LibVlc = 1,
    FfmpegLavf = 2,
    OpenCv = 3,
    Go2rtcFrigate = 4,
};

inline constexpr std::array<std::string_view, 5> kUserAgentTexts = {
    "Ondrel/2.0",   "LibVLC/3.0.21 (LIVE555 Streaming Media)", "Lavf61.7.100", "OpenCV/4.10 FFmpeg",
    "go2rtc/1.9.8",
};

// The User-Agent header value of a preset.
[[nodiscard]] constexpr std::string_view user_agent_text(UserAgentPreset preset) {
    return kUserAgentTexts[static_cast<std::uint8_t>(preset)];
}

[[nodiscard]] constexpr std::optional<UserAgentPreset> user_agent_preset_from_byte(
    std::uint8_t value) {
    if (value >= kUserAgentTexts.size()) return std::nullopt;
    return static_cast<UserAgentPreset>(value);
}

}  // namespace ondrel::probe
