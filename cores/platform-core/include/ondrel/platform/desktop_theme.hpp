#pragma once

// The desktop's light or dark preference from the portal's settings
// (org.freedesktop.appearance color-scheme), read once and then followed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ondrel::platform {

enum class DesktopTheme : std::uint8_t { Dark, Light };

// 1 prefers dark, 2 prefers light; 0 (no preference) and anything else is no
// report.
[[nodiscard]] std::optional<DesktopTheme> theme_from_color_scheme(std::uint32_t value);

class DesktopThemeWatcher {
  public:
    // Reads the setting on a background connection, waiting up to
    // `first_read_wait` for that first answer, then follows its changes.
    // `on_change` runs on the background thread after every change of
    // current(). Without a bus or portal, current() stays empty.
    [[nodiscard]] static std::unique_ptr<DesktopThemeWatcher> start(
        std::optional<std::string> bus_address, std::function<void()> on_change,
        std::chrono::milliseconds first_read_wait = std::chrono::milliseconds(250));

    // Stops the background thread within a short slice.
    ~DesktopThemeWatcher();
    DesktopThemeWatcher(const DesktopThemeWatcher&) = delete;
    DesktopThemeWatcher& operator=(const DesktopThemeWatcher&) = delete;

    // The last reported theme; no bus call.
    [[nodiscard]] std::optional<DesktopTheme> current() const noexcept;

    struct State;

  private:
    explicit DesktopThemeWatcher(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace ondrel::platform
