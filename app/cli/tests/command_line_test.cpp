#include <ondrel/app/command_line.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern char** environ;

namespace ondrel::app {
namespace {

constexpr std::string_view kUsage =
    "Ondrel\n\nUsage: ondrel [<rtsp://url> | <capture.pcap|.pcapng|.odsession> | "
    "--acceptance-smoke --output-dir <dir> | --version | --help]\n";
constexpr std::string_view kNoWindow =
    "Error: \"Ondrel could not start: no window support in this build\"\n";
constexpr std::string_view kAcceptanceUsage =
    "Error: \"Usage: ondrel --acceptance-smoke --output-dir <existing-directory>\"\n";

std::string read_all(int fd) {
    std::string out;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            out.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return out;
        }
    }
}

// Runs the built program with these arguments and collects what it writes;
// with `stdout_file` its standard output goes to that file instead.
CommandOutcome run_program(const std::vector<std::string>& arguments,
                           const char* stdout_file = nullptr) {
    int out_pipe[2];
    int err_pipe[2];
    EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_file != nullptr) {
        posix_spawn_file_actions_addopen(&actions, 1, stdout_file, O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::string program = ONDREL_PROGRAM;
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies = arguments;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    EXPECT_EQ(spawned, 0);
    // The outputs are a few lines, far below a pipe's capacity, so reading
    // one after the other cannot stall the child.
    CommandOutcome outcome;
    outcome.standard_output = read_all(out_pipe[0]);
    outcome.standard_error = read_all(err_pipe[0]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    outcome.exit_status = WEXITSTATUS(status);
    return outcome;
}

TEST(ProgramProcess, EveryRowOfTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::string no_window(kNoWindow);
    const std::string usage_error(kAcceptanceUsage);
    const Case cases[] = {
        {{"--version"}, 0, "ondrel 1.0.8\n", ""},
        {{"--help"}, 0, std::string(kUsage), ""},
        // Anything else starts the window, which this build does not have.
        {{}, 1, "", no_window},
        {{"--version", "extra"}, 1, "", no_window},
        {{"--help", "--help"}, 1, "", no_window},
        {{"--VERSION"}, 1, "", no_window},
        {{"rtsp://192.0.2.1/stream"}, 1, "", no_window},
        {{"capture.pcapng"}, 1, "", no_window},
        {{"caf\xe9\xff.pcap"}, 1, "", no_window},
        {{"--acceptance-smoke"}, 1, "", usage_error},
        {{"--acceptance-smoke", "--output-dir"}, 1, "", usage_error},
        {{"--acceptance-smoke", "--output", "/tmp"}, 1, "", usage_error},
        {{"--acceptance-smoke", "/tmp"}, 1, "", usage_error},
        {{"--acceptance-smoke", "--output-dir", "/tmp", "more"}, 1, "", usage_error},
        {{"--acceptance-smoke", "--output-dir", "/nonexistent/ondrel-\xff"},
         1,
         "",
         "Error: \"Ondrel acceptance smoke failed: output directory does not exist: "
         "/nonexistent/ondrel-\uFFFD\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandOutcome outcome = run_program(c.arguments);
        EXPECT_EQ(outcome.exit_status, c.status);
        EXPECT_EQ(outcome.standard_output, c.out);
        EXPECT_EQ(outcome.standard_error, c.err);
    }
}

// Output that cannot be written is a failure with its one error line.
TEST(ProgramProcess, AFullStandardOutputFails) {
    for (const char* argument : {"--version", "--help"}) {
        SCOPED_TRACE(argument);
        const CommandOutcome outcome = run_program({argument}, "/dev/full");
        EXPECT_EQ(outcome.exit_status, 1);
        EXPECT_EQ(outcome.standard_error,
                  "Error: \"could not write to standard output: No space left on device "
                  "(os error 28)\"\n");
    }
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramProcess, AcceptanceRunIntoADirectoryThatIsNotUtf8) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-cli-acceptance-" + std::to_string(::getpid()) + "-\xff");
    std::filesystem::create_directories(dir);
    const CommandOutcome outcome = run_program({"--acceptance-smoke", "--output-dir", dir});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_error, "");
    EXPECT_EQ(outcome.standard_output, read_text(dir / "report.json") + "\n");
    EXPECT_NE(outcome.standard_output.find("\"schema\": \"ondrel.acceptance-smoke.v1\""),
              std::string::npos);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 6u);
    std::filesystem::remove_all(dir);
}

// A window layer that records what it was asked and answers as told.
class RecordingGui final : public GuiLauncher {
  public:
    explicit RecordingGui(std::optional<std::string> error = std::nullopt)
        : error_(std::move(error)) {}
    tl::expected<void, std::string> run_gui(std::optional<std::string> source) override {
        ++calls;
        sources.push_back(std::move(source));
        if (error_) return tl::unexpected(*error_);
        return {};
    }
    int calls = 0;
    std::vector<std::optional<std::string>> sources;

  private:
    std::optional<std::string> error_;
};

// Stands for the acceptance run where a test never reaches it.
tl::expected<std::string, std::string> not_asked(const std::filesystem::path&) {
    ADD_FAILURE() << "the acceptance run was started";
    return tl::unexpected(std::string("not asked"));
}

TEST(CommandLine, WindowOutcomes) {
    RecordingGui closes_normally;
    const std::vector<std::string> source{"rtsp://192.0.2.1/stream"};
    EXPECT_EQ(run_command_line(source, closes_normally, not_asked), (CommandOutcome{0, "", ""}));
    EXPECT_EQ(closes_normally.calls, 1);

    RecordingGui fails("no display\n\"X11\" refused");
    EXPECT_EQ(run_command_line({}, fails, not_asked),
              (CommandOutcome{1, "",
                              "Error: \"Ondrel could not start: no display\\n\\\"X11\\\" "
                              "refused\"\n"}));

    RecordingGui unused;
    const std::vector<std::string> version{"--version"};
    EXPECT_EQ(run_command_line(version, unused, not_asked).exit_status, 0);
    EXPECT_EQ(unused.calls, 0);
}

// The window gets the first argument as its bytes, or nothing without one.
TEST(CommandLine, WindowGetsTheRawFirstArgument) {
    RecordingGui gui;
    const std::vector<std::string> cases[] = {
        {},
        {"rtsp://192.0.2.1/stream"},
        {" RTSP://Cam/1"},
        {"capture\xff\xfe.pcap", "ignored"},
        {"--version", "extra"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(run_command_line(arguments, gui, not_asked).exit_status, 0);
    }
    const std::vector<std::optional<std::string>> expected{std::nullopt, "rtsp://192.0.2.1/stream",
                                                           " RTSP://Cam/1", "capture\xff\xfe.pcap",
                                                           "--version"};
    EXPECT_EQ(gui.sources, expected);
}

TEST(CommandLine, AcceptanceRunGetsTheExactDirectoryAndItsManifestIsPrinted) {
    RecordingGui gui;
    std::filesystem::path seen;
    const AcceptanceRun succeeds = [&seen](const std::filesystem::path& dir) {
        seen = dir;
        return tl::expected<std::string, std::string>("{\n  \"schema\": \"x\"\n}");
    };
    const std::vector<std::string> args{"--acceptance-smoke", "--output-dir", "out\xff\xfe"};
    EXPECT_EQ(run_command_line(args, gui, succeeds),
              (CommandOutcome{0, "{\n  \"schema\": \"x\"\n}\n", ""}));
    EXPECT_EQ(seen.native(), "out\xff\xfe");

    const AcceptanceRun fails = [](const std::filesystem::path&) {
        return tl::expected<std::string, std::string>(
            tl::unexpect, "output directory does not exist: out\uFFFD\uFFFD");
    };
    EXPECT_EQ(run_command_line(args, gui, fails),
              (CommandOutcome{1, "",
                              "Error: \"Ondrel acceptance smoke failed: output directory does not "
                              "exist: out\uFFFD\uFFFD\"\n"}));
    EXPECT_EQ(gui.calls, 0);
}

TEST(CommandLine, ErrorTextEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\path", "C:\\\\path"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0x", 5), "nul\\u{0}x"},
        {"\x01\x1b\x7f", "\\u{1}\\u{1b}\\u{7f}"},
        {"c1\u0085\u009f", "c1\\u{85}\\u{9f}"},
        {"caf\u00e9 \u2014 \u00b7 'ok'", "caf\u00e9 \u2014 \u00b7 'ok'"},
        {"bad\xff", "bad\uFFFD"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(escape_error_text(in), out) << ::testing::PrintToString(in);
    }
}

}  // namespace
}  // namespace ondrel::app
