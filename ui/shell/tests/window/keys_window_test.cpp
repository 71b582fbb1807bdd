// The real window, application and worker under Xvfb, driven by xdotool at
// full speed: keys sent faster than frames edit the URL field exactly and the
// probe goes to the URL typed, as a local RTSP peer sees it; a held key
// repeats and stops with its release; and the first click on each menu
// title, with the pointer resting, shows its dropdown.
#include <string>
#include <variant>
#include <vector>

#include "ondrel/gui/shape.hpp"
#include "ondrel/rtsp_testing/scripted_server.hpp"
#include "ondrel/test_support/drawn_text.hpp"
#include "shell_window_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

namespace rt = rtsp_testing;

constexpr std::string_view kUrlHint = "rtsp://user:pass@192.168.1.100:554/stream";

// Answers every request with 404 and closes, for each connection a probe
// may open; what matters is the URL the requests carry.
rt::Script refusing_peer() {
    rt::Script script;
    for (int i = 0; i < 4; ++i) {
        script.connections.push_back({{rt::expect(), {rt::reply(404, "Not Found"), rt::Close{}}}});
    }
    return script;
}

struct KeysWindow : ShellWindow {
    std::string pid() const { return std::to_string(::getpid()); }
};

struct Sequence {
    const char* name;
    // xdotool's arguments, given the URL to type.
    std::string (*args)(const std::string& url);
};

// Each ends in Return, which asks for the probe of the URL in the field.
const Sequence kSequences[] = {
    {"ctrl+a BackSpace Tab shift+Tab, typing",
     [](const std::string& url) {
         return "key --delay 0 ctrl+a BackSpace Tab shift+Tab && xdotool type --delay 0 '" + url +
                "' && xdotool key --delay 0 Return";
     }},
    {"ctrl+a BackSpace, Tab Tab shift+Tab shift+Tab, typing",
     [](const std::string& url) {
         return "key --delay 0 ctrl+a BackSpace Tab Tab shift+Tab shift+Tab && xdotool type "
                "--delay 0 '" +
                url + "' && xdotool key --delay 0 Return";
     }},
    {"five rounds of ctrl+a BackSpace typing Tab shift+Tab",
     [](const std::string& url) {
         std::string args;
         for (int round = 1; round <= 5; ++round) {
             const std::string typed = round == 5 ? url : url + "-" + std::to_string(round);
             args += "key --delay 0 ctrl+a BackSpace && xdotool type --delay 0 '" + typed +
                     "' && xdotool key --delay 0 Tab shift+Tab && xdotool ";
         }
         return args + "key --delay 0 Return";
     }},
};

class KeysSequence : public KeysWindow, public ::testing::WithParamInterface<int> {};

TEST_P(KeysSequence, AtFullSpeedTheProbeGoesToTheUrlTyped) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
    const Sequence& sequence = kSequences[GetParam()];
    SCOPED_TRACE(sequence.name);
    rt::ScriptedServer peer(refusing_peer());
    const std::string url = peer.url("/typed/path");
    open_on_diagnosis();
    // The field holds another URL of the same peer, so that a wrong edit
    // still reaches it and shows.
    type_into(kUrlHint, peer.url("/old"));
    ASSERT_EQ(app->view.probe_url, peer.url("/old"));
    (void)frames_on_own();

    // The test draws no frame while xdotool runs: the whole burst waits in
    // the window's queue and arrives between two frames.
    xdotool(sequence.args(url));
    EXPECT_TRUE(frames_until([&] { return probes_asked > 0; }, 20s)) << app->view.probe_url;
    EXPECT_TRUE(frames_until([&] { return !peer.requests().empty(); }, 20s));
    frames(5);
    EXPECT_EQ(probes_asked, 1);
    EXPECT_EQ(app->view.probe_url, url);
    const std::vector<std::string> requests = peer.requests();
    ASSERT_FALSE(requests.empty());
    for (const std::string& request : requests) {
        const std::string line = request.substr(0, request.find("\r\n"));
        EXPECT_NE(line.find(" " + url + " RTSP/1.0"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Xdotool, KeysSequence, ::testing::Range(0, 3));

// The server's own auto-repeat of a key held down: the field deletes on
// while it is held and stops with the release.
TEST_F(KeysWindow, AHeldBackSpaceRepeatsAndStopsWithItsRelease) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
    open_on_diagnosis();
    type_into(kUrlHint, "rtsp://127.0.0.1:9/" + std::string(300, 'x'));
    (void)frames_on_own();
    const std::size_t before = app->view.probe_url.size();
    xdotool("keydown BackSpace");
    (void)frames_until([] { return false; }, 2s);
    xdotool("keyup BackSpace");
    (void)frames_on_own();
    const std::size_t at_release = app->view.probe_url.size();
    (void)frames_until([] { return false; }, 1s);
    EXPECT_GT(before - at_release, 3U) << "the held key did not repeat";
    EXPECT_EQ(app->view.probe_url.size(), at_release) << "deleted on after the release";
}

bool drawn_on_top(window::NativeWindow& win, std::string_view text) {
    return gui::testing::drawn_in(win.ctx().shape_log(), gui::Order::Foreground, text);
}

struct Title {
    const char* title;
    const char* row;  // the dropdown's first row
};
const Title kTitles[] = {
    {"File", "Quick Connect..."},          {"Stream", "Scan LAN Cameras"}, {"View", "Live Wall"},
    {"Export", "Copy Diagnostic Summary"}, {"Help", "About Ondrel"},
};

class FirstClick : public KeysWindow, public ::testing::WithParamInterface<int> {};

TEST_P(FirstClick, OnATitleInAFreshProgramShowsItsDropdown) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
    const Title& t = kTitles[GetParam()];
    SCOPED_TRACE(t.title);
    open_on_diagnosis();
    (void)frames_on_own();
    const std::optional<gui::Vec2> at = find(t.title);
    ASSERT_TRUE(at);
    // The pointer comes to rest on the title first, as a hand's does.
    xdotool("mousemove --window $(xdotool search --pid " + pid() + " | head -n1) " +
            std::to_string(static_cast<int>(at->x)) + " " +
            std::to_string(static_cast<int>(at->y)));
    (void)frames_on_own();
    ASSERT_FALSE(drawn_on_top(*win, t.row));
    xdotool("click 1");
    const int drawn = frames_on_own();
    EXPECT_LT(drawn, 200) << "the window never went idle";
    EXPECT_TRUE(drawn_on_top(*win, t.row))
        << t.row << " not shown after " << drawn << " frames on their own";
    if (GetParam() == 0) shots::save_gallery_shot(win->last_frame(), "file_menu_first_click.png");
}

INSTANTIATE_TEST_SUITE_P(Xdotool, FirstClick, ::testing::Range(0, 5));

}  // namespace
}  // namespace ondrel::shell::testing
