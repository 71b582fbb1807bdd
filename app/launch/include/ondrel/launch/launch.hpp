#pragma once

// The window the program opens: its fixed options, the application inside it
// and the loop that runs until it is closed.

#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "ondrel/app/command_line.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/settings/settings_file.hpp"
#include "ondrel/window/native_window.hpp"

namespace ondrel::launch {

// The maker's domain, reversed; the application id is this, a dot and the
// program's identifier.
inline constexpr std::string_view kAppIdPrefix = "com.vardlesoftware";

// The start's error when neither an X11 nor a Wayland display is set.
inline constexpr std::string_view kNoDisplayError =
    "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";

// Title, application id, 1380 × 860 at first start and never below 980 × 620,
// the icon (none when it cannot be decoded), rounded corners and the desktop's
// theme.
[[nodiscard]] window::WindowOptions native_options(std::string_view identifier,
                                                   std::string_view title);

// What the window shows before the application reads the settings, from one
// read of them: the background painted the moment the window exists (the
// saved theme's, dark for the desktop's, not known yet, and when the settings
// cannot be read) and the language whose fonts bake meanwhile.
struct FirstPaint {
    gui::Color32 background;
    ecomp::LanguageId language;
};
[[nodiscard]] FirstPaint first_paint(settings::SettingsStore store);

// Opens the window with the application and runs it until it is closed. The
// error is the window system's, for the could-not-start line.
[[nodiscard]] tl::expected<void, std::string> launch_native_window(
    std::optional<std::string> startup_path, application::MainWindowView view);

// The start-up source is the first argument after the program name, as bytes.
[[nodiscard]] tl::expected<void, std::string> run_gui(std::optional<std::string> startup_path,
                                                      application::MainWindowView view);

// The window as the command line starts it.
class WindowGui final : public app::GuiLauncher {
  public:
    explicit WindowGui(application::MainWindowView view) : view_(std::move(view)) {}
    [[nodiscard]] tl::expected<void, std::string> run_gui(
        std::optional<std::string> startup_source) override;

  private:
    application::MainWindowView view_;
};

}  // namespace ondrel::launch
