/*
 * Runs DesktopThemeWatcher against a fake portal on a bus of its own and looks at three things:
 * the value read at start, the changes signalled later, and what happens without a portal. The
 * themes are given as the text of the portal's reply. Changes arrive asynchronously, so that test
 * polls with a deadline and counts the wakes in an atomic.
 */
#include "ondrel/platform/desktop_theme.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ondrel/test_support/fake_portal.hpp"

namespace ondrel::platform {
namespace {

using namespace std::chrono_literals;
using test_support::FakePortalBus;
using test_support::FakePortalOptions;

TEST(DesktopThemeWatcher, ReadsTheColorSchemeOnceAtStart) {
    // Only an unsigned 1 or 2 names a theme. 0, the unknown 7, a string and a signed 2 all leave
    // it unset.
    const struct {
        std::optional<std::string> setting;
        std::optional<DesktopTheme> theme;
    } cases[] = {
        {"uint32 1", DesktopTheme::Dark},    {"uint32 2", DesktopTheme::Light},
        {"uint32 0", std::nullopt},          {"uint32 7", std::nullopt},
        {"<uint32 2>", DesktopTheme::Light},  // wrapped once more
        {"'light'", std::nullopt},           {"int32 2", std::nullopt},
        {std::nullopt, std::nullopt},  // the portal knows no such setting
    };
    for (const auto& c : cases) {
        FakePortalBus bus(FakePortalOptions::with_theme(c.setting));
        const auto watcher = DesktopThemeWatcher::start(bus.address(), {}, 5s);
        // Looked at without waiting, so start must have finished the first reading when it
        // returns.
        EXPECT_EQ(watcher->current(), c.theme) << c.setting.value_or("none");
    }
}

TEST(DesktopThemeWatcher, FollowsChangesAndWakesOnEach) {
    // The first value is the one found at start; each emit_theme_change below moves on to the next
    // in the list.
    FakePortalBus bus(FakePortalOptions::with_theme("uint32 2", {"uint32 1", "'odd'", "uint32 2"}));
    std::atomic<int> wakes = 0;
    const auto watcher = DesktopThemeWatcher::start(
        bus.address(), [&] { ++wakes; }, 5s);
    ASSERT_EQ(watcher->current(), DesktopTheme::Light);
    const auto wait_for = [&](std::optional<DesktopTheme> theme, int wake_count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Waits for both conditions, since the new theme and the wake need not become visible at
        // the same moment.
        while ((watcher->current() != theme || wakes < wake_count) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(watcher->current(), theme);
        // An exact count: a surplus wake seen by now fails as well.
        EXPECT_EQ(wakes, wake_count);
    };
    // The first reading already counts as one wake.
    wait_for(DesktopTheme::Light, 1);
    bus.emit_theme_change();
    wait_for(DesktopTheme::Dark, 2);
    bus.emit_theme_change();
    // An unreadable value clears the theme instead of keeping Dark.
    wait_for(std::nullopt, 3);
    bus.emit_theme_change();
    wait_for(DesktopTheme::Light, 4);
}

TEST(DesktopThemeWatcher, WithoutPortalReportsNothingAndStopsPromptly) {
    FakePortalBus bus(FakePortalOptions::without_portal());
    // One bus that answers but has no portal, and one address where no bus exists.
    for (const std::string& address : {bus.address(), std::string("unix:path=/nonexistent/bus")}) {
        auto watcher = DesktopThemeWatcher::start(address, {}, 5s);
        EXPECT_FALSE(watcher->current());
        const auto start = std::chrono::steady_clock::now();
        watcher.reset();
        // Stopping must not wait out the 5 s handed to start.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    }
}

}  // namespace
}  // namespace ondrel::platform
