#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>
#include <utility>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <ondrel/rtsp/redaction.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>
#include <ondrel/test_support/rtp_packets.hpp>

#include "ondrel/probe/capture_loop.hpp"
#include "ondrel/probe/probe_job.hpp"
#include "probe_run_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;
using rtsp_testing::expect;
using rtsp_testing::interleaved;
using rtsp_testing::reply;
using rtsp_testing::Script;
using rtsp_testing::ScriptedServer;
using rtsp_testing::Send;
using rtsp_testing::Turn;

const std::string kVideoSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

rtsp_testing::Reply sdp_reply() {
    return reply().with_header("Content-Type", "application/sdp").with_body(kVideoSdp);
}

std::string bytes_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string rtp_text(std::uint16_t sequence) {
    return bytes_text(test_support::rtp_packet({.sequence = sequence,
                                                .rtp_timestamp = 3000U * sequence,
                                                .ssrc = 0x01020304,
                                                .payload_type = 96,
                                                .marker = true,
                                                .payload = {0x41, 0x9a, 0x00}}));
}

// A receiver report of one SSRC.
const std::string kRtcp("\x80\xc9\x00\x01\x0a\x0b\x0c\x0d", 8);

// OPTIONS, DESCRIBE, SETUP (session "abc" with a timeout) and PLAY, then
// whatever the server does after PLAY.
std::vector<Turn> playing_script(std::vector<rtsp_testing::Action> after_play,
                                 std::string transport = "RTP/AVP/TCP;unicast;interleaved=0-1") {
    return {
        {expect("OPTIONS"), {reply()}},
        {expect("DESCRIBE"), {sdp_reply()}},
        {expect("SETUP"),
         {reply().with_header("Session", "abc;timeout=60").with_header("Transport", transport)}},
        {expect("PLAY"),
         [&] {
             std::vector<rtsp_testing::Action> actions{reply().with_header("Session", "abc")};
             for (auto& action : after_play) actions.push_back(std::move(action));
             return actions;
         }()},
    };
}

TEST(CaptureLimitsTest, WindowFractionAndAutoDualLegs) {
    EXPECT_EQ(capture_window_seconds(0), 1);
    EXPECT_EQ(capture_window_seconds(7), 7);
    EXPECT_EQ(capture_window_seconds(45), 30);
    using std::chrono::seconds;
    EXPECT_FLOAT_EQ(capture_fraction(seconds(10), seconds(10)), 0.30F);
    EXPECT_FLOAT_EQ(capture_fraction(seconds(4), seconds(10)), 0.30F + 0.65F * 0.6F);
    EXPECT_FLOAT_EQ(capture_fraction(-seconds(1), seconds(10)), 0.95F);
    const std::vector<std::pair<int, int>> legs = {{0, 1},   {1, 1},   {2, 1},     {3, 1},
                                                   {4, 2},   {5, 2},   {10, 5},    {29, 14},
                                                   {30, 15}, {31, 15}, {65535, 15}};
    for (const auto& [total, leg] : legs) {
        EXPECT_EQ(auto_dual_leg_seconds(static_cast<std::uint16_t>(total)), leg) << total;
    }
}

// Errors before any connection, in the order of the checks; a scheme refused
// before anything is reported.
TEST(ProbeRunTest, UrlChecksEndTheRunWithTheirTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://127.0.0.1/live", "Only rtsp:// URLs are supported for live probes."},
        {"rtsp:/live", "RTSP URL is missing a host."},
        {"127.0.0.1/live", "Invalid RTSP URL: relative URL without a base"},
        {"rtsp://127.0.0.1:99999/live", "Invalid RTSP URL: invalid port number"},
        {"rtsp://[::1/live", "Invalid RTSP URL: invalid IPv6 address"},
        {"", "Invalid RTSP URL: relative URL without a base"},
    };
    for (const auto& [url, error] : cases) {
        SCOPED_TRACE(url);
        const RunOutcome run = run_probe(config_for(url), false);
        EXPECT_EQ(run.error(), error);
        EXPECT_TRUE(run.reports.empty());
    }
}

// A refused connect shows the system's text and number; the port defaults to
// 554 and an upper-case scheme passes.
TEST(ProbeRunTest, ConnectFailuresNameTheAddress) {
    asio::io_context io;
    asio::ip::tcp::acceptor closed(io, {asio::ip::address_v4::loopback(), 0});
    const auto port = closed.local_endpoint().port();
    closed.close();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"RTSP://127.0.0.1:" + std::to_string(port) + "/live",
         "TCP connect to 127.0.0.1:" + std::to_string(port) +
             " failed: Connection refused (os error 111)"},
        {" rtsp://127.0.0.1:" + std::to_string(port) + "/live ",
         "TCP connect to 127.0.0.1:" + std::to_string(port) +
             " failed: Connection refused (os error 111)"},
        {"rtsp://localhost:" + std::to_string(port) + "/live",
         "TCP connect to localhost:" + std::to_string(port) + " failed: "},
        {"rtsp://[::1]:" + std::to_string(port) + "/live",
         "TCP connect to [::1]:" + std::to_string(port) + " failed: "},
    };
    for (const auto& [url, error] : cases) {
        SCOPED_TRACE(url);
        const RunOutcome run = run_probe(config_for(url), false);
        EXPECT_TRUE(run.error().starts_with(error)) << run.error();
        ASSERT_EQ(run.reports.size(), 1u);
        EXPECT_EQ(run.reports[0].message,
                  "Connecting TCP " + error.substr(15, error.find(" failed") - 15) + "...");
        EXPECT_FLOAT_EQ(run.reports[0].fraction, 0.1F);
        EXPECT_EQ(run.reports[0].phase, ProbePhase::Connecting);
    }
    const RunOutcome default_port = run_probe(config_for("rtsp://127.0.0.1/live"), false);
    ASSERT_FALSE(default_port.reports.empty());
    EXPECT_EQ(default_port.reports[0].message, "Connecting TCP 127.0.0.1:554...");
    const RunOutcome explicit_port = run_probe(config_for("rtsp://127.0.0.1:554/live"), false);
    ASSERT_FALSE(explicit_port.reports.empty());
    EXPECT_EQ(explicit_port.reports[0].message, "Connecting TCP 127.0.0.1:554...");
}

// A listener whose backlog is full lets the SYN go unanswered; a timeout below
// the minimum waits the minimum.
TEST(ProbeRunTest, ConnectTimeoutReportsTheTimeWaited) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const auto port = ntohs(address.sin_port);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    ProbeConfig config = config_for("rtsp://127.0.0.1:" + std::to_string(port) + "/live");
    config.connect_timeout_ms = 0;
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome run = run_probe(config, false);
    const auto waited = std::chrono::steady_clock::now() - started;
    for (const int filler : fillers) ::close(filler);
    ::close(listener);
    if (run.error().find("timed out") == std::string::npos) {
        GTEST_SKIP() << "the kernel answered the connect: " << run.error();
    }
    EXPECT_EQ(run.error(),
              "TCP connect to 127.0.0.1:" + std::to_string(port) + " timed out after 1000 ms");
    EXPECT_GE(waited, 1s);
}

// TCP capture: RTCP before the first RTP packet takes index 0, two RTCP
// packets between the same RTP packets share an id, a frame on a channel
// SETUP did not assign and a request from the server leave no trace, and a
// stream that ends inside a frame ends the capture with what arrived.
TEST(ProbeRunTest, TcpCaptureRecordsFramesUntilTheStreamBreaks) {
    const std::string server_request = "ANNOUNCE rtsp://127.0.0.1/x RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    ScriptedServer server(playing_script({
        Send{interleaved(1, kRtcp)},
        Send{interleaved(0, rtp_text(1))},
        Send{interleaved(1, kRtcp) + interleaved(1, kRtcp)},
        Send{server_request},
        Send{interleaved(7, rtp_text(99))},
        Send{interleaved(0, rtp_text(2))},
        Send{std::string("$\x00\x00\x40", 4) + rtp_text(3).substr(0, 10)},
        rtsp_testing::Close{},
    }));
    const RunOutcome run = run_probe(config_for(server.url(), 5), false);
    const auto& session = run.session();
    EXPECT_EQ(session.rtp_packets.size(), 2u);
    ASSERT_EQ(session.rtcp_packets.size(), 3u);
    EXPECT_EQ(session.rtcp_packets[0].id, "rtcp-0");
    EXPECT_EQ(session.rtcp_packets[1].id, "rtcp-1");
    EXPECT_EQ(session.rtcp_packets[2].id, "rtcp-1");
    // Four rounds of two messages; the ANNOUNCE and the TEARDOWN are not kept.
    EXPECT_EQ(session.messages.size(), 8u);
    EXPECT_EQ(find_finding(session, "no-rtp-after-play"), nullptr);
    // The broken stream ended the capture well before its 5 seconds.
    EXPECT_LT(session.duration_ms, 4000.0);
    EXPECT_EQ(settled_problems(server), std::vector<std::string>{});
}

// Credentials: the form's user name without blanks and the URL's password,
// percent-decoded; the source URL keeps neither. A silent server: the window
// runs out, the progress follows the run's stages, and the TEARDOWN names the
// session and answers the challenge, without being recorded.
TEST(ProbeRunTest, SilentCaptureEndsWithTeardown) {
    std::vector<Turn> turns = playing_script({});
    turns[1] = {
        expect("DESCRIBE"),
        {reply(401, "Unauthorized").with_header("WWW-Authenticate", "Basic realm=\"cam\"")}};
    turns.insert(turns.begin() + 2,
                 Turn{expect("DESCRIBE").authorized("user", "p@ss"), {sdp_reply()}});
    turns.push_back(
        {expect("TEARDOWN").with_header("Session", "abc").with_cseq("6").authorized("user", "p@ss"),
         {}});
    ScriptedServer server(turns);
    const std::string url = server.url();
    ProbeConfig config = config_for("rtsp://other:p%40ss@" + url.substr(7));
    config.username = "  user ";
    const RunOutcome run = run_probe(config, false);
    const auto& session = run.session();
    EXPECT_EQ(settled_problems(server), std::vector<std::string>{});

    const auto* source = session.source.get_if<model::ProbeSource::LiveRtsp>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sanitized_url, url);
    EXPECT_EQ(source->user_agent, "Ondrel/2.0");
    EXPECT_EQ(source->remote_addr, url.substr(7, url.find("/stream") - 7));
    EXPECT_EQ(session.metadata.at("remote"), *source->remote_addr);
    EXPECT_TRUE(session.session_id.starts_with("live-"));
    EXPECT_EQ(session.session_id.size(), 37u);
    EXPECT_EQ(session.session_id.find_first_not_of("0123456789abcdef", 5), std::string::npos);

    ASSERT_FALSE(session.handshake.empty());
    EXPECT_EQ(session.handshake[0].id, "hs-connect");
    EXPECT_EQ(session.handshake[0].summary, *source->remote_addr + " connected");
    EXPECT_TRUE(session.handshake[0].detail.starts_with("Connected in "));
    EXPECT_EQ(session.messages.size(), 10u);  // TEARDOWN not among them
    const auto* no_media = find_finding(session, "no-rtp-after-play");
    ASSERT_TRUE(no_media);
    EXPECT_EQ(no_media->title, "PLAY succeeded but 0 RTP packets arrived");

    ASSERT_GE(run.reports.size(), 4u);
    EXPECT_EQ(run.reports[1].message, "Running RTSP OPTIONS / DESCRIBE / SETUP / PLAY...");
    EXPECT_FLOAT_EQ(run.reports[1].fraction, 0.25F);
    EXPECT_EQ(run.reports[1].phase, ProbePhase::Handshake);
    for (std::size_t i = 2; i < run.reports.size(); ++i) {
        EXPECT_EQ(run.reports[i].message, "Capturing media (0 RTP pkts)...");
        EXPECT_EQ(run.reports[i].phase, ProbePhase::Tcp);
        EXPECT_GE(run.reports[i].fraction, 0.30F);
        EXPECT_LE(run.reports[i].fraction, 0.95F);
    }
    // At most one report per 250 ms of a 1 s window.
    EXPECT_LE(run.reports.size(), 2u + 5u);
}

// A cancel during the capture ends it at the next turn; the TEARDOWN is still
// written and the run returns its session.
TEST(ProbeRunTest, CancelDuringCaptureStillTearsDown) {
    std::vector<Turn> turns = playing_script({});
    turns.push_back({expect("TEARDOWN").with_header("Session", "abc"), {}});
    ScriptedServer server(turns);
    CancelToken cancel;
    asio::io_context io(1);
    std::optional<tl::expected<model::StreamSession, std::string>> result;
    const ProbeProgress progress = [&cancel](std::string_view message, std::uint64_t, float,
                                             ProbePhase) {
        if (message.starts_with("Capturing")) cancel.cancel();
    };
    const auto started = std::chrono::steady_clock::now();
    asio::co_spawn(
        io, probe_run(config_for(server.url(), 20), cancel, progress, false, StunCheck()),
        [&result](std::exception_ptr, tl::expected<model::StreamSession, std::string> value) {
            result = std::move(value);
        });
    io.run_for(10s);
    ASSERT_TRUE(result && *result);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(settled_problems(server), std::vector<std::string>{});
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().starts_with("TEARDOWN"));
}

// UDP SETUP granted, PLAY answered, and not one datagram: the window runs out
// and the session says so; no SETUP granted means no TEARDOWN.
TEST(ProbeRunTest, UdpWithoutMediaAndHandshakeFailures) {
    {
        std::vector<Turn> turns =
            playing_script({}, "RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001");
        turns.push_back(
            {expect("TEARDOWN").with_header("Session", "abc").without("Authorization"), {}});
        ScriptedServer server(turns);
        const RunOutcome run = run_probe(config_for(server.url()), true);
        const auto& session = run.session();
        const auto* source = session.source.get_if<model::ProbeSource::LiveRtsp>();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->transport, model::Transport::Udp);
        const auto* no_media = find_finding(session, "no-rtp-after-play");
        ASSERT_TRUE(no_media);
        EXPECT_EQ(no_media->title, "PLAY succeeded but 0 UDP RTP packets arrived");
        EXPECT_EQ(settled_problems(server), std::vector<std::string>{});
        ASSERT_FALSE(run.reports.empty());
        EXPECT_EQ(run.reports.back().phase, ProbePhase::Udp);
    }
    struct Case {
        std::vector<Turn> turns;
        model::Boundary boundary;
        std::string title;
        std::string detail;
    };
    std::vector<Case> cases;
    cases.push_back({{{expect("OPTIONS"), {reply(404, "Not Found")}}},
                     model::Boundary::Control,
                     "RTSP handshake stopped before media",
                     "OPTIONS failed (404)"});
    // A status line that does not parse is the server's own text: a URL in it
    // loses its credentials before the finding keeps it.
    cases.push_back(
        {{{expect("OPTIONS"),
           {Send{"RTSP/1.0 abc rtsp://user:pass@cam.example/x?token=t0k\r\nCSeq: 1\r\n\r\n"}}}},
         model::Boundary::Control,
         "RTSP handshake stopped before media",
         "invalid RTSP status line: RTSP/1.0 abc rtsp://cam.example/x?token=%3Credacted%3E"});
    cases.push_back(
        {{{expect("OPTIONS"), {reply()}}, {expect("DESCRIBE"), {reply(403, "Forbidden")}}},
         model::Boundary::Auth,
         "RTSP authentication failed",
         "DESCRIBE rejected (403)"});
    cases.push_back({{{expect("OPTIONS"), {reply()}},
                      {expect("DESCRIBE"), {sdp_reply()}},
                      {expect("SETUP"), {reply().with_header("Session", "granted")}},
                      {expect("PLAY"), {reply(454, "Session Not Found")}}},
                     model::Boundary::Control,
                     "RTSP handshake stopped before media",
                     "PLAY failed (454)"});
    for (auto& c : cases) {
        SCOPED_TRACE(c.detail);
        ScriptedServer server(c.turns);
        const RunOutcome run = run_probe(config_for(server.url()), false);
        const auto& session = run.session();
        const auto* finding = find_finding(session, "live-handshake-failure");
        ASSERT_TRUE(finding);
        EXPECT_EQ(finding->boundary, c.boundary);
        EXPECT_EQ(finding->title, c.title);
        EXPECT_EQ(finding->detail, c.detail);
        EXPECT_EQ(finding->confidence, 95);
        EXPECT_EQ(finding->severity, model::Severity::Error);
        // A session granted by SETUP gets no TEARDOWN after a failed PLAY.
        for (const auto& request : server.requests()) EXPECT_FALSE(request.starts_with("TEARDOWN"));
        EXPECT_EQ(settled_problems(server), std::vector<std::string>{});
    }
}

// A cancel during the handshake stops it at the next request; the run still
// returns a session.
TEST(ProbeRunTest, CancelDuringHandshakeIsAFinding) {
    ScriptedServer server(std::vector<Turn>{{expect("OPTIONS"), {reply()}}});
    CancelToken cancel;
    cancel.cancel();
    const RunOutcome run = run_probe(config_for(server.url()), false, {}, cancel);
    const auto* finding = find_finding(run.session(), "live-handshake-failure");
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->title, "RTSP handshake stopped before media");
    EXPECT_EQ(finding->detail, "cancelled");
}

rtsp_testing::Reply redirect_to(const std::string& target) {
    return reply(302, "Found").with_header("Location", target);
}

// Two redirects are followed, each over a fresh connection whose draft starts
// empty; a third is a finding, with the target's secret redacted.
TEST(ProbeRunTest, RedirectsAreFollowedTwiceThenAreALoop) {
    {
        std::vector<Turn> plays = playing_script({});
        plays.push_back({expect("TEARDOWN"), {}});
        ScriptedServer last(plays);
        ScriptedServer middle(std::vector<Turn>{{expect("OPTIONS"), {redirect_to(last.url())}}});
        ScriptedServer entry(std::vector<Turn>{
            {expect("OPTIONS"), {reply()}},
            {expect("DESCRIBE"), {redirect_to(middle.url())}},
        });
        const RunOutcome run = run_probe(config_for(entry.url()), false);
        const auto& session = run.session();
        const auto* source = session.source.get_if<model::ProbeSource::LiveRtsp>();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->sanitized_url, last.url());
        EXPECT_EQ(session.handshake[0].id, "hs-connect");
        EXPECT_EQ(session.handshake[1].stage_label, "OPTIONS");
        EXPECT_EQ(session.messages.size(), 8u);  // the last connection's four rounds
        EXPECT_EQ(find_finding(session, "live-redirect-loop"), nullptr);
        std::size_t connecting = 0;
        for (const auto& report : run.reports) connecting += report.phase == ProbePhase::Connecting;
        EXPECT_EQ(connecting, 3u);
        for (const auto* server : {&entry, &middle, &last}) {
            EXPECT_EQ(settled_problems(*server), std::vector<std::string>{});
        }
    }
    {
        const std::string beyond = "rtsp://127.0.0.1:9/final?password=s3cret";
        ScriptedServer third(std::vector<Turn>{{expect("OPTIONS"), {redirect_to(beyond)}}});
        ScriptedServer second(std::vector<Turn>{{expect("OPTIONS"), {redirect_to(third.url())}}});
        ScriptedServer first(std::vector<Turn>{{expect("OPTIONS"), {redirect_to(second.url())}}});
        const RunOutcome run = run_probe(config_for(first.url()), false);
        const auto& session = run.session();
        const auto* loop = find_finding(session, "live-redirect-loop");
        ASSERT_TRUE(loop);
        EXPECT_EQ(loop->title, "Too many RTSP redirects");
        EXPECT_EQ(loop->boundary, model::Boundary::Control);
        EXPECT_EQ(loop->detail,
                  "Server redirected to " + rtsp::sanitize_url(beyond) + " after 2 hops.");
        EXPECT_EQ(loop->detail.find("s3cret"), std::string::npos);
        EXPECT_EQ(session.handshake.size(), 2u);  // connect and the last OPTIONS
        const auto* source = session.source.get_if<model::ProbeSource::LiveRtsp>();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->sanitized_url, third.url());
    }
}

// Credentials given for one camera do not follow a redirect to another port:
// the second server's challenge goes unanswered.
TEST(ProbeRunTest, RedirectElsewhereLeavesTheCredentialsBehind) {
    ScriptedServer elsewhere(std::vector<Turn>{
        {expect("OPTIONS").without("Authorization"),
         {reply(401, "Unauthorized").with_header("WWW-Authenticate", "Basic realm=\"x\"")}},
    });
    ScriptedServer camera(std::vector<Turn>{{expect("OPTIONS"), {redirect_to(elsewhere.url())}}});
    ProbeConfig config = config_for(camera.url());
    config.username = "user";
    config.password = "secret";
    const RunOutcome run = run_probe(config, false);
    const auto* finding = find_finding(run.session(), "live-handshake-failure");
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->title, "RTSP authentication failed");
    EXPECT_EQ(finding->detail, "OPTIONS rejected (401)");
    for (const auto& request : elsewhere.requests()) {
        EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
    }
    EXPECT_EQ(settled_problems(elsewhere), std::vector<std::string>{});
}

}  // namespace
}  // namespace ondrel::probe
