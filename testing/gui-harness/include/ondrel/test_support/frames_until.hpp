#pragma once

// Draws frames until a condition holds, for a test whose condition comes from
// elsewhere (a worker, a child process, another X client, the clock). The
// frames are bounded, so a condition that never comes fails the test with a
// message saying so instead of hanging it. For test binaries (GoogleTest).
#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ondrel::gui::testing {

// How many frames a condition may take, with a pause after each that leaves
// the others time to run.
struct FrameBudget {
    int frames = 1;
    std::chrono::milliseconds pause{5};

    // Frames enough to wait at least `time` in pauses alone, however fast
    // the frames are drawn.
    [[nodiscard]] static FrameBudget lasting(
        std::chrono::milliseconds time,
        std::chrono::milliseconds pause = std::chrono::milliseconds(5)) {
        const auto step = std::max(pause, std::chrono::milliseconds(1));
        return {static_cast<int>(time / step) + 1, pause};
    }
};

// Calls `draw_frame` until `done` holds after one of its frames, at most
// `budget.frames` times. The failure names `what`, the frames drawn and the
// time they took.
[[nodiscard]] inline ::testing::AssertionResult frames_until(
    const std::function<void()>& draw_frame, const std::function<bool()>& done, FrameBudget budget,
    std::string_view what = "the condition") {
    const auto start = std::chrono::steady_clock::now();
    for (int drawn = 1; drawn <= budget.frames; ++drawn) {
        draw_frame();
        if (done()) return ::testing::AssertionSuccess();
        if (drawn < budget.frames && budget.pause.count() > 0) {
            std::this_thread::sleep_for(budget.pause);
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return ::testing::AssertionFailure() << fmt::format(
               "{} did not come within {} frames ({:.1f} s)", what, budget.frames, took.count());
}

}  // namespace ondrel::gui::testing
