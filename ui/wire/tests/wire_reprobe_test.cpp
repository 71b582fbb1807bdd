// The re-probe button and the User-Agent chips through the real application,
// and against real servers: the scripted RTSP server sees the chosen
// User-Agent; GStreamer's server and a captured session fill the SDP tracks
// and the RTCP table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/rtsp_testing/gstreamer_server.hpp"
#include "ondrel/rtsp_testing/scripted_server.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "ondrel/wire/packet_stream.hpp"
#include "ondrel/wire/sdp_tracks.hpp"
#include "wire_fixture.hpp"

namespace ondrel::wire::testing {
namespace {

using gui::Role;
using probe::UserAgentPreset;
namespace rt = rtsp_testing;

// Clicks the User-Agent chips and the re-probe button by their accessible names and follows the
// choice from app->view through the probe to what comes back. The chip writes probe_user_agent in
// the view, the button starts probe_job from that form, and frames_until draws frames until the
// job is gone. Tests that talk to a server start the application with engine_jobs set; the others
// work on the example session. Widgets are looked up in the last drawn frame, so a direct change
// to app->view needs a settle before find can see its effect.
constexpr std::string_view kReprobe = "Re-Probe with UA";

class WireReprobe : public WireFixture {
  protected:
    // Draws the session once it is applied, because an empty one shows no re-probe button and find
    // reads drawn frames only.
    void open_example(Options options = {}) {
        start_wire(std::move(options));
        app->apply_session(diagnosis::build_example_session());
        settle();
    }
};

TEST_F(WireReprobe, DisabledWithoutAUrlOrWhileAProbeRuns) {
    open_example();
    // Blank counts as missing: the second text holds a space, a tab and the ideographic space
    // U+3000, so trimming ASCII whitespace alone would leave the button enabled.
    for (const std::string url : {"", " \t\u3000"}) {
        SCOPED_TRACE(url);
        app->view.probe_url = url;
        settle(1);
        ASSERT_NE(find(kReprobe, Role::Button), nullptr);
        EXPECT_FALSE(find(kReprobe, Role::Button)->enabled);
        // Clicking the disabled button must start no job and leave the tab alone; an enabled one
        // switches to Overview.
        click(kReprobe, Role::Button);
        EXPECT_FALSE(app->probe_job);
        EXPECT_EQ(app->active_tab, application::WorkspaceTab::Wire);
    }

    // A probe that waits for its cancel keeps running while the button is drawn.
    app->view.probe_url = "rtsp://127.0.0.1:9/live";
    settle(1);
    EXPECT_TRUE(find(kReprobe, Role::Button)->enabled);
    click(kReprobe, Role::Button);
    ASSERT_TRUE(app->probe_job);
    // The click moved the application to another tab, so the test returns to Wire and loads a
    // session again; without one the button would be absent, not disabled.
    app->active_tab = application::WorkspaceTab::Wire;
    app->apply_session(diagnosis::build_example_session());
    settle(1);
    EXPECT_FALSE(find(kReprobe, Role::Button)->enabled);
}

TEST_F(WireReprobe, ChipChangesOnlyTheProbeForm) {
    open_example();
    // Both stored presets are read before the click, so the test would notice a chip that also
    // wrote to the settings or the preferences.
    const auto settings_preset = app->settings.default_user_agent;
    const auto pref_preset = app->view.pref_user_agent;
    EXPECT_EQ(find("Ondrel", Role::Button)->selected, std::optional<bool>(true));
    click("go2rtc / Frigate", Role::Button);
    EXPECT_EQ(app->view.probe_user_agent, UserAgentPreset::Go2rtcFrigate);
    EXPECT_EQ(find("go2rtc / Frigate", Role::Button)->selected, std::optional<bool>(true));
    EXPECT_FALSE(find("Ondrel", Role::Button)->selected.value_or(false));
    EXPECT_EQ(app->settings.default_user_agent, settings_preset);
    EXPECT_EQ(app->view.pref_user_agent, pref_preset);
}

TEST_F(WireReprobe, OpenCvChipReachesTheScriptedServer) {
    // The single turn accepts an OPTIONS request only with this User-Agent, then answers 404 and
    // closes the connection, so no media is needed.
    rt::ScriptedServer server(std::vector<rt::Turn>{
        {rt::expect("OPTIONS").with_header("User-Agent", "OpenCV/4.10 FFmpeg"),
         {rt::reply(404, "Not Found"), rt::Close{}}}});
    open_example({.engine_jobs = true});
    app->view.probe_url = server.url();
    app->view.probe_transport = model::Transport::Tcp;
    click("OpenCV", Role::Button);
    ASSERT_EQ(app->view.probe_user_agent, UserAgentPreset::OpenCv);
    click(kReprobe, Role::Button);
    EXPECT_EQ(app->active_tab, application::WorkspaceTab::Overview);
    ASSERT_TRUE(frames_until([&] { return !app->probe_job; }));
    const std::vector<std::string> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.front().starts_with("OPTIONS "));
    for (const std::string& request : requests) {
        // The line breaks on both sides make this match the whole header line, not a longer value
        // that merely contains the text.
        EXPECT_NE(request.find("\r\nUser-Agent: OpenCV/4.10 FFmpeg\r\n"), std::string::npos)
            << request;
    }
}

TEST_F(WireReprobe, GStreamerProbeShowsBothTracksAndSenderReports) {
    rt::GStreamerOptions options;
    options.codec = "h264";
    options.audio = "pcma";
    options.auth = "basic";
    rt::GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "GStreamer's RTSP server could not start";
    start_wire({.engine_jobs = true});
    app->view.probe_url = server.url();
    app->view.probe_username = "user";
    app->view.probe_password = "pa ss";
    app->view.probe_transport = model::Transport::Tcp;
    // Six seconds outlast RTCP's customary five-second report interval; a shorter probe could end
    // before a sender report arrives.
    app->view.probe_duration_secs = 6;
    settle(1);
    // The configuration is built from the view, so the address, login, transport and duration must
    // be set before this call.
    app->start_probe(transaction::build_probe_config(app->view));
    ASSERT_TRUE(frames_until([&] { return !app->probe_job; }, std::chrono::seconds(90)));
    app->active_tab = application::WorkspaceTab::Wire;
    settle();

    const model::StreamSession& s = app->session;
    // Stops the test here if a track is missing, since both are indexed below.
    ASSERT_EQ(s.sdp_tracks.size(), 2U);
    EXPECT_NE(find("VIDEO"), nullptr);
    EXPECT_NE(find("AUDIO"), nullptr);
    EXPECT_NE(find(sdp_track_lines(s.sdp_tracks[0]).header), nullptr);
    EXPECT_NE(find(sdp_track_lines(s.sdp_tracks[1]).header), nullptr);
    EXPECT_NE(find("PCMA · PT 8 · 8000 Hz"), nullptr);
    // The password never reaches the transcript.
    for (const model::RtspExchangeRecord& m : s.messages) {
        EXPECT_EQ(m.raw_redacted.find("pa ss"), std::string::npos);
    }

    ASSERT_FALSE(s.rtcp_packets.empty());
    click("RTCP (" + std::to_string(s.rtcp_packets.size()) + ")", Role::Button);
    bool sender_report = false;
    for (const model::RtcpPacketRecord& r : s.rtcp_packets) {
        // 200 is the RTCP packet type of a sender report.
        if (r.packet_type == 200) sender_report = true;
    }
    EXPECT_TRUE(sender_report);
    EXPECT_NE(find(rtcp_packet_cells(s.rtcp_packets.front())[4]), nullptr);
}

}  // namespace
}  // namespace ondrel::wire::testing
