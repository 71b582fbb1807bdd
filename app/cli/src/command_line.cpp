#include "ondrel/app/command_line.hpp"

#include <fmt/format.h>

#include <ondrel/export/product.hpp>
#include <ondrel/text/utf8.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::app {
namespace {

constexpr std::string_view kUsage =
    "Ondrel\n\nUsage: ondrel [<rtsp://url> | <capture.pcap|.pcapng|.odsession> | "
    "--acceptance-smoke --output-dir <dir> | --version | --help]\n";
constexpr std::string_view kAcceptanceUsage =
    "Usage: ondrel --acceptance-smoke --output-dir <existing-directory>";

CommandOutcome success(std::string output) {
    return CommandOutcome{0, std::move(output), {}};
}

CommandOutcome failure(std::string_view text) {
    return CommandOutcome{1, {}, "Error: \"" + escape_error_text(text) + "\"\n"};
}

// The first argument, bytes as given, is the window's start-up source.
CommandOutcome start_window(GuiLauncher& gui, std::span<const std::string> arguments) {
    std::optional<std::string> source;
    if (!arguments.empty()) source = arguments.front();
    if (auto ran = gui.run_gui(std::move(source)); !ran) {
        return failure("Ondrel could not start: " + ran.error());
    }
    return success({});
}

}  // namespace

tl::expected<void, std::string> NoWindowGui::run_gui(std::optional<std::string>) {
    return tl::unexpected(std::string("no window support in this build"));
}

CommandOutcome run_command_line(std::span<const std::string> arguments, GuiLauncher& gui,
                                const AcceptanceRun& acceptance) {
    if (arguments.empty()) return start_window(gui, arguments);
    const std::string& first = arguments[0];
    if (first == "--version") {
        if (arguments.size() != 1) return start_window(gui, arguments);
        return success(fmt::format("{} {}\n", exports::kProductId, exports::kProductVersion));
    }
    if (first == "--help") {
        if (arguments.size() != 1) return start_window(gui, arguments);
        return success(std::string(kUsage));
    }
    if (first != "--acceptance-smoke") return start_window(gui, arguments);

    if (arguments.size() != 3 || arguments[1] != "--output-dir") return failure(kAcceptanceUsage);
    // The directory keeps its exact bytes, UTF-8 or not.
    auto manifest = acceptance(std::filesystem::path(arguments[2]));
    if (!manifest) return failure("Ondrel acceptance smoke failed: " + manifest.error());
    return success(std::move(*manifest) + "\n");
}

std::string escape_error_text(std::string_view raw) {
    const std::string text = text::decode_utf8_lossy(raw);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, length] = text::decode_char(text, i);
        switch (cp) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            default:
                if (text::is_control(cp)) {
                    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}",
                                   static_cast<std::uint32_t>(cp));
                } else {
                    out.append(text, i, length);
                }
        }
        i += length;
    }
    return out;
}

}  // namespace ondrel::app
