#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <ondrel/app/command_line.hpp>
#include <ondrel/export/acceptance_smoke.hpp>
#include <ondrel/launch/launch.hpp>
#include <ondrel/platform/io_error.hpp>
#include <ondrel/platform/start_trace.hpp>
#include <ondrel/shell/main_window.hpp>

namespace {

// False, with errno telling why, when the text did not all reach the stream.
bool write_out(std::FILE* stream, const std::string& text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    ondrel::platform::trace_start("main");
    // Arguments stay raw bytes: paths need not be UTF-8.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    ondrel::launch::WindowGui gui(&ondrel::shell::show_main_window);
    const ondrel::app::CommandOutcome outcome =
        ondrel::app::run_command_line(arguments, gui, &ondrel::exports::run_acceptance_smoke);

    // An answer that did not reach its reader (a full disk, a closed pipe) is
    // a failure, said the way every failure is.
    if (!write_out(stdout, outcome.standard_output) && outcome.exit_status == 0) {
        const int error = errno != 0 ? errno : EIO;
        const std::string line =
            "Error: \"" +
            ondrel::app::escape_error_text("could not write to standard output: " +
                                           ondrel::platform::os_io_error(error).text) +
            "\"\n";
        (void)write_out(stderr, line);
        return 1;
    }
    (void)write_out(stderr, outcome.standard_error);
    return outcome.exit_status;
}
