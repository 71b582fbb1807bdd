#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ondrel::app {

// The window layer as the entry point sees it.
class GuiLauncher {
  public:
    virtual ~GuiLauncher() = default;
    // Opens the window and runs until the user closes it. The start-up source
    // is the first argument after the program name as its raw bytes (a URL or
    // a file path, UTF-8 or not). The error text is for the user.
    [[nodiscard]] virtual tl::expected<void, std::string> run_gui(
        std::optional<std::string> startup_source) = 0;
};

// Stands in while the program is built without a window.
class NoWindowGui final : public GuiLauncher {
  public:
    [[nodiscard]] tl::expected<void, std::string> run_gui(
        std::optional<std::string> startup_source) override;
};

// The headless acceptance run: the manifest text, or an error text.
using AcceptanceRun =
    std::function<tl::expected<std::string, std::string>(const std::filesystem::path&)>;

// What the process writes and the status it exits with.
struct CommandOutcome {
    int exit_status = 0;
    std::string standard_output;
    std::string standard_error;

    friend bool operator==(const CommandOutcome&, const CommandOutcome&) = default;
};

// Answers the command line; `arguments` are the raw bytes of the arguments
// after the program name.
[[nodiscard]] CommandOutcome run_command_line(std::span<const std::string> arguments,
                                              GuiLauncher& gui, const AcceptanceRun& acceptance);

// The failure text as the error line shows it between double quotes: quote
// and backslash escaped, \n \r \t, other control characters as \u{hex}.
// Bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string escape_error_text(std::string_view text);

}  // namespace ondrel::app
