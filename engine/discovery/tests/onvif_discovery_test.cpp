/*
 * Runs real discovery calls against a scripted responder on loopback and checks the cameras
 * returned, the time taken and the probes sent. A network test fills a Script and calls
 * scan_against in a private namespace; the resulting Scan is examined only after that namespace's
 * thread has been joined, because the skip and assert macros must return from the test body
 * itself. The socket failure test needs no responder and runs in a child process, where it can
 * take away the descriptors without harming the other tests.
 */
#include "ondrel/discovery/onvif_discovery.hpp"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "camera_printer.hpp"
#include "isolated_network.hpp"
#include "message_id_form.hpp"
#include "onvif_responder.hpp"

namespace ondrel::discovery {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::answer;
using testing::IsolationResult;
using testing::Responder;
using testing::ResponderLog;
using testing::run_in_private_network;
using testing::Script;

// Skips when the namespace cannot be made; fails when it was made but not set up.
#define REQUIRE_PRIVATE_NETWORK(isolation)                                                   \
    do {                                                                                     \
        if ((isolation).outcome == IsolationResult::Outcome::not_permitted)                  \
            GTEST_SKIP() << "needs its own network namespace: " << (isolation).detail;       \
        ASSERT_EQ((isolation).outcome, IsolationResult::Outcome::ran) << (isolation).detail; \
    } while (false)

// One run seen from both ends: what discovery returned and how long it took, next to what the
// responder received.
struct Scan {
    tl::expected<std::vector<DiscoveredCamera>, std::string> result;
    std::chrono::milliseconds elapsed{0};
    ResponderLog responder;
};

// One discovery inside the current (private) network with a responder that
// plays `script`.
Scan scan_against(std::uint64_t timeout_ms, const Script& script) {
    // The constructor binds the port and joins the group before discovery starts, so even a probe
    // sent before run() begins to poll waits in the socket's queue.
    Responder responder;
    Scan scan{tl::unexpected(std::string("not run")), {}, {}};
    // This thread writes only scan.responder while the calling thread writes the other members;
    // the join makes both sets complete before the return.
    std::thread camera_side([&] { scan.responder = responder.run(script); });
    const auto start = Clock::now();
    scan.result = discover_onvif_cameras(timeout_ms);
    scan.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    camera_side.join();
    return scan;
}

std::chrono::milliseconds between(const timeval& a, const timeval& b) {
    // Seconds and microseconds are combined before the division, so a negative tv_usec difference
    // borrows properly: 1.9 s to 2.4 s gives 1,000,000 - 500,000 = 500,000 us, which is 500 ms.
    const auto us = (b.tv_sec - a.tv_sec) * 1'000'000 + (b.tv_usec - a.tv_usec);
    return std::chrono::milliseconds(us / 1000);
}

TEST(DiscoverOnvifCameras, CollectsTheFirstAnswerPerHostWithinTheWindow) {
    Scan scan;
    const IsolationResult isolation = run_in_private_network([&] {
        Script script;
        // The second answer repeats a host on another port and must not replace Lobby, the 9000
        // bytes of 0xFF must yield no camera and not end the scan, and the answer without XAddrs
        // must take the sender's address, 127.0.0.1.
        script.prompt = {
            answer("onvif://www.onvif.org/name/Lobby onvif://www.onvif.org/mfr/HIKVISION",
                   "http://192.168.1.10/onvif/device_service"),
            answer("onvif://www.onvif.org/name/Impostor", "http://192.168.1.10:8080/onvif"),
            std::string(9000, '\xFF'),
            answer("onvif://www.onvif.org/mfr/Acme", ""),
            answer("onvif://www.onvif.org/hardware/IPC-HDW1431", "http://192.168.1.9/onvif"),
        };
        script.late = answer("onvif://www.onvif.org/name/Late", "http://192.168.1.77/onvif");
        // The first probe reaches the responder after the scan's window has
        // started, so this is at least 150 ms past the window's end.
        script.late_after = 1150ms;
        script.listen_for = 1400ms;
        scan = scan_against(1000, script);
    });
    REQUIRE_PRIVATE_NETWORK(isolation);
    ASSERT_EQ(scan.responder.error, "");
    ASSERT_TRUE(scan.result.has_value()) << scan.result.error();
    const std::vector<DiscoveredCamera> expected = {
        {"127.0.0.1", "Acme (127.0.0.1)", "Acme", "rtsp://127.0.0.1:554/stream1", std::nullopt,
         std::nullopt},
        {"192.168.1.10", "Lobby", "Hikvision", "rtsp://192.168.1.10:554/Streaming/Channels/101",
         std::nullopt, "http://192.168.1.10/onvif/device_service"},
        {"192.168.1.9", "IPC-HDW1431", "Dahua / Amcrest",
         "rtsp://192.168.1.9:554/cam/realmonitor?channel=1&subtype=0", "IPC-HDW1431",
         "http://192.168.1.9/onvif"},
    };
    EXPECT_EQ(*scan.result, expected);

    // The scan lasts the window, and at most one receive wait more.
    EXPECT_GE(scan.elapsed, 1000ms);
    EXPECT_LT(scan.elapsed, 1000ms + 180ms + 1500ms);

    // One probe and one resend of the very same message once less than half
    // the requested timeout was left.
    ASSERT_EQ(scan.responder.probes.size(), 2u);
    const auto& probe = scan.responder.probes[0].text;
    EXPECT_EQ(scan.responder.probes[1].text, probe);
    const auto id_start = probe.find("<w:MessageID>");
    ASSERT_NE(id_start, std::string::npos) << probe;
    // The opening tag is 13 characters long, so the view holds just the id between the tags.
    EXPECT_TRUE(testing::is_probe_message_id(std::string_view(probe).substr(
        id_start + 13, probe.find("</w:MessageID>") - id_start - 13)))
        << probe;
    const auto gap = between(scan.responder.probes[0].arrival, scan.responder.probes[1].arrival);
    EXPECT_GE(gap, 500ms);
    EXPECT_LT(gap, 1000ms);
}

TEST(DiscoverOnvifCameras, SucceedsEmptyWithoutAnswersAfterTheShortestWindow) {
    Scan scan;
    const IsolationResult isolation = run_in_private_network([&] {
        Script silent;
        silent.listen_for = 500ms;
        // The request of 100 ms is raised to a 400 ms window, which is why the bounds below start
        // from 400.
        scan = scan_against(100, silent);
    });
    REQUIRE_PRIVATE_NETWORK(isolation);
    ASSERT_EQ(scan.responder.error, "");
    ASSERT_TRUE(scan.result.has_value()) << scan.result.error();
    EXPECT_TRUE(scan.result->empty());
    EXPECT_GE(scan.elapsed, 400ms);
    EXPECT_LT(scan.elapsed, 400ms + 180ms + 1500ms);
    // Only the first probe is required. For a request of 100 the resend waits until less than 50
    // ms remain, so it falls at the very end of the window, if at all.
    ASSERT_FALSE(scan.responder.probes.empty());
}

// Runs in a child process: without file descriptors no socket can be made.
[[noreturn]] void scan_without_descriptors() {
    // Descriptors that are already open stay usable under a zero limit, so stderr still works, but
    // opening a new one fails with EMFILE.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_NOFILE, &none);
    const auto result = discover_onvif_cameras(400);
    std::fprintf(stderr, "%s\n", result ? "ok" : result.error().c_str());
    // The code is inverted: 0 reports the expected failure and 1 an unexpected success. _Exit also
    // skips the exit handlers and static destructors inherited from the parent.
    std::_Exit(result ? 1 : 0);
}

TEST(DiscoverOnvifCameras, ReportsASocketThatCannotBeOpened) {
    EXPECT_EXIT(scan_without_descriptors(), ::testing::ExitedWithCode(0),
                "bind UDP discovery socket failed: Too many open files \\(os error 24\\)");
}

}  // namespace
}  // namespace ondrel::discovery
