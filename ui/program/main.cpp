#include <cstdio>
#include <string>
#include <vector>

#include <ondrel/app/command_line.hpp>
#include <ondrel/export/acceptance_smoke.hpp>
#include <ondrel/launch/launch.hpp>
#include <ondrel/shell/main_window.hpp>

int main(int argc, char** argv) {
    // Arguments stay raw bytes: paths need not be UTF-8.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    ondrel::launch::WindowGui gui(&ondrel::shell::show_main_window);
    const ondrel::app::CommandOutcome outcome =
        ondrel::app::run_command_line(arguments, gui, &ondrel::exports::run_acceptance_smoke);

    std::fwrite(outcome.standard_output.data(), 1, outcome.standard_output.size(), stdout);
    std::fwrite(outcome.standard_error.data(), 1, outcome.standard_error.size(), stderr);
    if (std::fflush(stdout) != 0 && outcome.exit_status == 0) return 1;
    return outcome.exit_status;
}
