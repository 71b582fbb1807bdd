#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace ondrel::discovery {

struct ScanWindow {
    std::chrono::milliseconds window;
    // The single resend goes out once less than this is left of the window.
    std::chrono::milliseconds resend_below;
};

// The threshold is half the requested timeout, not of the clamped window, so a
// long request resends at once and a short one possibly never.
constexpr ScanWindow scan_window(std::uint64_t timeout_ms) {
    const std::uint64_t window = std::clamp<std::uint64_t>(timeout_ms, 400, 5000);
    const std::uint64_t half = timeout_ms / 2;  // fits a signed 64-bit count
    return {std::chrono::milliseconds(static_cast<std::int64_t>(window)),
            std::chrono::milliseconds(static_cast<std::int64_t>(half))};
}

}  // namespace ondrel::discovery
