/*
 * Checks how file URIs become paths, and drives PortalFileChooser over a scripted fake bus.
 * Several tests go through choose(), which shows one dialog, polls its task until an answer or a
 * deadline, and hands back the answer with the number of wake calls. The tests then compare that
 * answer, or the calls the bus recorded, with exact expectations. Two tests poll a DialogTask
 * themselves, since they need one chooser for two dialogs or must destroy a task that is still
 * pending.
 */
#include "ondrel/platform/portal_chooser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "ondrel/test_support/fake_portal.hpp"
#include "ondrel/test_support/thread_count.hpp"

namespace ondrel::platform {
namespace {

using namespace std::chrono_literals;
using test_support::FakePortalBus;
using test_support::FakePortalOptions;

// Results are compared byte by byte, so %ff must give the single byte 0xff although that is not
// UTF-8. Decoding is one pass: in "100%25" the %25 becomes a plain "%" and starts no new escape.
// An encoded NUL is refused, as it would cut the path short in any C call.
TEST(FileUriToPath, DecodesLocalFileUrisToBytes) {
    const struct {
        std::string_view uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///tmp/a%20b.pcap", "/tmp/a b.pcap"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"FILE://LocalHost/tmp/x", "/tmp/x"},
        {"file:///tmp/100%25", "/tmp/100%"},
        {"file:///tmp/%C3%A9t%C3%A9.pdf", "/tmp/\xc3\xa9t\xc3\xa9.pdf"},
        {"file:///tmp/%ff%FEraw", "/tmp/\xff\xferaw"},
        {"file:///tmp/caf\xc3\xa9", "/tmp/caf\xc3\xa9"},
        {"file:///", "/"},
        // refused
        {"file:///tmp/a%00b", std::nullopt},
        {"file:///tmp/a%2", std::nullopt},
        {"file:///tmp/a%zz", std::nullopt},
        {"file://server/share/x", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file:/tmp/x", std::nullopt},
        {"sftp://host/tmp/x", std::nullopt},
        {"https://example.com/x", std::nullopt},
        {"file:///tmp/x?y", std::nullopt},
        {"file:///tmp/x#y", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(file_uri_to_path(c.uri), c.path) << c.uri;
}

struct Waited {
    // Stays empty when the deadline passes, so callers assert it before they dereference it.
    std::optional<DialogAnswer> answer;
    int wakes = 0;
};

// Shows a chooser on the given bus and polls it until it answers.
Waited choose(const std::string& address, const DialogMode& mode = OpenFile{},
              const ChooserConfig& config = {}) {
    PortalFileChooser chooser(address);
    // The callback shares ownership of the counter, so a wake that arrives after this function has
    // returned still writes to live memory.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    DialogTask task = chooser.show(config, mode, [wakes] { ++*wakes; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    Waited waited;
    while (!waited.answer && std::chrono::steady_clock::now() < deadline) {
        waited.answer = task.poll();
        if (!waited.answer) std::this_thread::sleep_for(2ms);
    }
    // A wake raised after this load is not counted, so a test that expects exactly one relies on
    // the wake coming no later than the answer.
    waited.wakes = wakes->load();
    return waited;
}

// A cancelled dialog, a refused URI and a malformed response all give no path, yet do not count as
// unavailable; only the "error" row does. When a response lists two URIs, the first one wins.
TEST(PortalFileChooser, TurnsEachScriptedAnswerIntoAPathOrNone) {
    const struct {
        std::string answer;
        std::optional<std::string> path;
        bool unavailable = false;  // the portal failed: no chooser was shown
    } cases[] = {
        {"uri:file:///home/me/caps/r%C3%A9seau%20one.pcap", "/home/me/caps/r\xc3\xa9seau one.pcap"},
        {"uri:file:///tmp/%FF.pcap", "/tmp/\xff.pcap"},
        {"cancel", std::nullopt},
        {"code2", std::nullopt},
        {"uri:sftp://host/tmp/x.pcap", std::nullopt},
        {"uri:file:///tmp/a%00b", std::nullopt},
        {"changed:file:///tmp/legacy.pcap", "/tmp/legacy.pcap"},
        {"error", std::nullopt, true},
        // malformed responses
        {"body:('not a response',)", std::nullopt},
        {"body:(uint32 0, @a{sv} {})", std::nullopt},
        {"body:(uint32 0, {'uris': <@as []>})", std::nullopt},
        {"body:(uint32 0, {'uris': <'file:///tmp/x'>})", std::nullopt},
        {"body:(uint32 0, @a{iv} {1: <['file:///tmp/x']>})", std::nullopt},
        {"body:(uint32 0, {'uris': 'file:///tmp/x'})", std::nullopt},
        {"body:(uint32 0, {'uris': ['file:///tmp/x']})", std::nullopt},
        {"body:(int32 0, {'uris': <['file:///tmp/x']>})", std::nullopt},
        {"body:(uint32 0, {'uris': <['file:///tmp/first', 'file:///tmp/second']>})", "/tmp/first"},
    };
    for (const auto& c : cases) {
        // A new bus for each row keeps one script from affecting the next.
        FakePortalBus bus(FakePortalOptions::answering({c.answer}));
        const Waited waited = choose(bus.address());
        ASSERT_TRUE(waited.answer) << c.answer;
        EXPECT_EQ(waited.answer->path, c.path) << c.answer;
        EXPECT_EQ(waited.answer->unavailable.has_value(), c.unavailable) << c.answer;
        EXPECT_EQ(waited.wakes, 1) << c.answer;
    }
}

TEST(PortalFileChooser, IgnoresForgedAndMisaddressedResponses) {
    FakePortalBus bus(FakePortalOptions::answering({"forged:file:///tmp/real.pdf"}));
    // The suggested name differs from the expected file, so the path must come from the response
    // and not from the request.
    const Waited waited = choose(bus.address(), SaveFile{"x.pdf"});
    ASSERT_TRUE(waited.answer);
    EXPECT_EQ(waited.answer->path, "/tmp/real.pdf");
}

TEST(PortalFileChooser, SendsTitleFiltersNameAndFolderAsThePortalExpects) {
    FakePortalBus bus(FakePortalOptions::answering({"cancel"}));
    ChooserConfig config;
    config.title = "Export Ondrel Artifact";
    config.filters = {{"PDF", {"pdf"}}, {"Bytes", {"bin", "raw"}}};
    config.all_files_label = "All files";
    // The folder travels as bytes with a closing NUL, which lets a name that is not UTF-8 through
    // unchanged: "/tmp/" is 47, 116, 109, 112, 47, then 255 and 0.
    config.starting_directory = "/tmp/\xff";
    ASSERT_TRUE(choose(bus.address(), SaveFile{"rtsp-diagnosis.pdf"}, config).answer);
    ASSERT_TRUE(choose(bus.address()).answer);
    const auto calls = bus.recorded_calls();
    ASSERT_EQ(calls.size(), 2U);
    // The whole text is compared, so an extra or missing option fails too. Each extension turns
    // into a pattern, "bin" into "*.bin", and the all-files label adds a last filter "*".
    EXPECT_EQ(
        calls[0],
        R"({"method": "SaveFile", "options": {"current_folder": [47, 116, 109, 112, 47, 255, 0], )"
        R"("current_name": "rtsp-diagnosis.pdf", "filters": [["PDF", [[0, "*.pdf"]]], )"
        R"(["Bytes", [[0, "*.bin"], [0, "*.raw"]]], ["All files", [[0, "*"]]]], )"
        R"("handle_token": "ondrel1"}, "parent": "", "title": "Export Ondrel Artifact"})");
    // With a default config the filters and folder are left out, while the empty title is still
    // sent.
    EXPECT_EQ(calls[1],
              R"({"method": "OpenFile", "options": {"handle_token": "ondrel1"}, "parent": "", )"
              R"("title": ""})");
}

// D-Bus strings must be valid UTF-8, so each bad byte is expected as U+FFFD, the bytes ef bf bd.
TEST(PortalFileChooser, NonUtf8TextsReachTheBusWithoutAborting) {
    FakePortalBus bus(FakePortalOptions::answering({"cancel"}));
    ChooserConfig config;
    config.title = "cam \xff";
    ASSERT_TRUE(choose(bus.address(), SaveFile{"cam\xfe-snapshot.png"}, config).answer);
    const auto calls = bus.recorded_calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_THAT(calls[0], testing::HasSubstr("\"current_name\": \"cam\xef\xbf\xbd-snapshot.png\""));
    EXPECT_THAT(calls[0], testing::HasSubstr("\"title\": \"cam \xef\xbf\xbd\""));
}

TEST(PortalFileChooser, WithoutPortalOrBusEveryAnswerSaysSoAndStandardErrorOnce) {
    FakePortalBus bus(FakePortalOptions::without_portal());
    for (const std::string& address : {bus.address(), std::string("unix:path=/nonexistent/bus")}) {
        testing::internal::CaptureStderr();
        // One chooser serves both dialogs; a new one for each could not show that the second
        // failure adds no line to standard error.
        PortalFileChooser chooser(address);
        for (int i = 0; i < 2; ++i) {
            DialogTask task = chooser.show({}, OpenFile{}, {});
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            std::optional<DialogAnswer> answer;
            while (!answer && std::chrono::steady_clock::now() < deadline) answer = task.poll();
            ASSERT_TRUE(answer);
            EXPECT_FALSE(answer->path);
            // Every time, not only the first: the window says so on each request.
            ASSERT_TRUE(answer->unavailable);
            EXPECT_THAT(*answer->unavailable, testing::HasSubstr("org.freedesktop.DBus.Error."));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_THAT(said, testing::HasSubstr("org.freedesktop.DBus.Error."));
    }
}

TEST(PortalFileChooser, DroppingAPendingDialogReturnsAtOnceAndLeavesNoThread) {
    FakePortalBus bus(FakePortalOptions::answering({"none"}));
    // Counted once the bus is up but before the chooser exists, so a thread kept by the chooser
    // itself would also show in the final comparison.
    const std::size_t threads_before = test_support::process_thread_count();
    PortalFileChooser chooser(bus.address());
    std::atomic<int> wakes = 0;
    auto task = std::make_unique<DialogTask>(chooser.show({}, OpenFile{}, [&] { ++wakes; }));
    std::this_thread::sleep_for(300ms);  // the call is made and waits for the user
    EXPECT_FALSE(task->poll());
    EXPECT_EQ(bus.recorded_calls().size(), 1U);

    const auto start = std::chrono::steady_clock::now();
    // The script never answers, so a destructor that waited for the user would overrun the limit
    // below.
    task.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(test_support::process_thread_count(), threads_before);
}

}  // namespace
}  // namespace ondrel::platform
