/*
 * Gives a test its own temporary folder and points PATH and STUB_FFMPEG_LOG into it before the
 * body runs. Processes started by the test inherit both variables, so each stub run leaves one
 * argument file in the log folder, which runs() decodes on demand. Teardown deletes the folder, so
 * the logs must be read within the test body. Since child processes work in their own time,
 * eventually() polls for a result, and process_gone() suits it as a condition.
 */
#pragma once

// Puts the ffmpeg stand-in first on PATH for one test and reads back what
// each of its runs was given.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::live {

namespace fs = std::filesystem;

struct StubRun {
    pid_t pid = 0;
    std::vector<std::string> args;
};

class StubFfmpeg : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("live-stub-" + std::to_string(::getpid()));
        // A crashed test process with the same pid may have left its folder behind; old logs in it
        // would count as runs.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "log");
        fs::create_directories(dir_ / "out");
        fs::create_symlink(ONDREL_FFMPEG_STUB, dir_ / "bin" / "ffmpeg");
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
        ::setenv("STUB_FFMPEG_LOG", (dir_ / "log").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        ::unsetenv("STUB_FFMPEG_LOG");
        ::unsetenv("STUB_FFMPEG_VERSION_EXIT");
        fs::remove_all(dir_);
    }

    // Every run except the "-version" checks, in no particular order.
    std::vector<StubRun> runs() const {
        std::vector<StubRun> found;
        for (const auto& entry : fs::directory_iterator(dir_ / "log")) {
            std::ifstream file(entry.path());
            const std::string text((std::istreambuf_iterator<char>(file)), {});
            StubRun run;
            run.pid = std::stoi(entry.path().stem().string());
            // Every argument ends with a NUL, the last one too. For "-i\0url\0" the ends are at 2
            // and 6, and the loop stops at 7, the size.
            for (std::size_t at = 0; at < text.size();) {
                const auto end = text.find('\0', at);
                run.args.push_back(text.substr(at, end - at));
                at = end + 1;
            }
            if (run.args.size() == 1 && run.args[0] == "-version") continue;
            found.push_back(std::move(run));
        }
        return found;
    }
    std::size_t count_runs() const { return runs().size(); }

    fs::path dir_;
    std::string saved_path_;
};

// Signal 0 delivers nothing and just checks the pid. A child that has exited but is not yet reaped
// still exists, so this stays false until someone waits for it.
inline bool process_gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Polls until the condition holds; false after a generous limit.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a condition that came true during the final sleep or a limit of zero.
    return condition();
}

}  // namespace ondrel::live
