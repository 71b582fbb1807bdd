#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>

#include "handshake_harness.hpp"
#include "ondrel/probe/handshake.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;
using model::Boundary;
using rtsp_testing::expect;
using rtsp_testing::Expect;
using rtsp_testing::reply;
using rtsp_testing::ScriptedServer;
using rtsp_testing::Turn;

const std::vector<std::string> kNone;

// Audio listed before video, so the SETUP order shows the video-first rule.
const std::string kAudioVideoSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:trackID=2\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:trackID=1\r\n";
const std::string kVideoSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";
const std::string kNoControlSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";

rtsp_testing::Reply sdp(const std::string& body) {
    return reply().with_header("Content-Type", "application/sdp").with_body(body);
}

TEST(CompareTracksVideoFirstTest, OnlyTheWordVideoInAnyCaseGoesFirst) {
    const auto track = [](std::string media) {
        rtsp::SdpMediaTrack t;
        t.media = std::move(media);
        return t;
    };
    EXPECT_TRUE(compare_tracks_video_first(track("video"), track("audio")));
    EXPECT_TRUE(compare_tracks_video_first(track("VIDEO"), track("audio")));
    EXPECT_FALSE(compare_tracks_video_first(track("videos"), track("audio")));
    EXPECT_FALSE(compare_tracks_video_first(track("video"), track("Video")));
    EXPECT_FALSE(compare_tracks_video_first(track("audio"), track("video")));
}

// Video first on channels 0-1 (the server moves it to 4-5), audio on 2-3;
// the session id loses its timeout; PLAY names the connection's URL, not the
// Content-Base.
TEST(ProbeHandshakeTest, SetsUpVideoFirstAndPlaysTheConnectionUrl) {
    ScriptedServer server({
        Turn{expect("OPTIONS"), {reply()}},
        Turn{expect("DESCRIBE").with_header("Accept", "application/sdp"),
             {sdp(kAudioVideoSdp).with_header("Content-Base", "rtsp://127.0.0.1/base/")}},
        Turn{expect("SETUP")
                 .with_url("rtsp://127.0.0.1/base/trackID=1")
                 .with_header("Transport", "RTP/AVP/TCP;unicast;interleaved=0-1")
                 .without("Session"),
             {reply()
                  .with_header("Session", " 12345678 ;timeout=60")
                  .with_header("Transport", "RTP/AVP/TCP;unicast;interleaved=4-5")}},
        Turn{expect("SETUP")
                 .with_url("rtsp://127.0.0.1/base/trackID=2")
                 .with_header("Transport", "RTP/AVP/TCP;unicast;interleaved=2-3")
                 .with_header("Session", "12345678"),
             {reply().with_header("Session", "   ")}},
        Turn{expect("PLAY").with_header("Range", "npt=0.000-").with_header("Session", "12345678"),
             {reply()}},
    });
    const Result result = run_handshake(server.port(), server.url());
    EXPECT_EQ(describe_outcome(result.outcome), "playing");
    EXPECT_EQ(server.problems(), kNone);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_TRUE(requests[4].starts_with("PLAY " + server.url() + " RTSP/1.0\r\n")) << requests[4];
    EXPECT_EQ(result.session_id, "12345678");
    EXPECT_EQ(result.rtp_channels, (std::set<std::uint8_t>{4, 2}));
    EXPECT_EQ(result.rtcp_channels, (std::set<std::uint8_t>{5, 3}));
    EXPECT_EQ(result.draft_tracks, 2u);
}

TEST(ProbeHandshakeTest, AnswersADigestChallengeAndKeepsAnsweringIt) {
    const auto digest =
        reply(401, "Unauthorized")
            .with_header("WWW-Authenticate", "Digest realm=\"cam\", nonce=\"n0nce\", qop=\"auth\"");
    ScriptedServer server({
        Turn{expect("OPTIONS").without("Authorization"), {reply()}},
        Turn{expect("DESCRIBE").without("Authorization"), {digest}},
        Turn{expect("DESCRIBE").authorized("viewer", "secret").with_nonce_count("00000001"),
             {sdp(kVideoSdp)}},
        Turn{expect("SETUP").authorized("viewer", "secret"),
             {reply().with_header("Session", "s1")}},
        Turn{expect("PLAY").authorized("viewer", "secret"), {reply()}},
    });
    const Result result = run_handshake(server.port(), server.url(), false, "viewer", "secret");
    EXPECT_EQ(describe_outcome(result.outcome), "playing");
    EXPECT_EQ(server.problems(), kNone);
}

// How the answers to OPTIONS and DESCRIBE steer the handshake. A case whose
// script ends early leaves the handshake waiting for nothing: every case ends
// on its own outcome.
TEST(ProbeHandshakeTest, JudgesOptionsAndDescribeAnswers) {
    const auto rest_of_handshake = [](std::vector<Turn> first) {
        first.push_back(Turn{expect("SETUP"), {reply().with_header("Session", "s")}});
        first.push_back(Turn{expect("PLAY"), {reply()}});
        return first;
    };
    const auto describe_ok = Turn{expect("DESCRIBE"), {sdp(kVideoSdp)}};
    struct Case {
        const char* name;
        std::vector<Turn> turns;
        std::string outcome;
    };
    const Case cases[] = {
        {"options 405 still describes",
         rest_of_handshake(
             {Turn{expect("OPTIONS"), {reply(405, "Method Not Allowed")}}, describe_ok}),
         "playing"},
        {"options 501 still describes",
         rest_of_handshake({Turn{expect("OPTIONS"), {reply(501, "Not Implemented")}}, describe_ok}),
         "playing"},
        {"options 303 is no redirect",
         rest_of_handshake({Turn{expect("OPTIONS"),
                                 {reply(303, "See Other").with_header("Location", "rtsp://x/")}},
                            describe_ok}),
         "playing"},
        {"options 302 without location goes on",
         rest_of_handshake({Turn{expect("OPTIONS"), {reply(302, "Found")}}, describe_ok}),
         "playing"},
        {"options 404",
         {Turn{expect("OPTIONS"), {reply(404, "Not Found")}}},
         "control: OPTIONS failed (404)"},
        {"options 500",
         {Turn{expect("OPTIONS"), {reply(500, "Internal Server Error")}}},
         "control: OPTIONS failed (500)"},
        {"options 401 without credentials",
         {Turn{expect("OPTIONS"),
               {reply(401, "Unauthorized").with_header("WWW-Authenticate", "Basic realm=\"c\"")}}},
         "auth: OPTIONS rejected (401)"},
        {"options 403",
         {Turn{expect("OPTIONS"), {reply(403, "Forbidden")}}},
         "auth: OPTIONS rejected (403)"},
        {"options 302",
         {Turn{expect("OPTIONS"),
               {reply(302, "Found").with_header("Location", "rtsp://10.0.0.9/live")}}},
         "redirect rtsp://10.0.0.9/live"},
        {"describe 301",
         {Turn{expect("OPTIONS"), {reply()}},
          Turn{expect("DESCRIBE"),
               {reply(301, "Moved Permanently").with_header("Location", "rtsp://127.0.0.1:9/x")}}},
         "redirect rtsp://127.0.0.1:9/x"},
        {"describe 403",
         {Turn{expect("OPTIONS"), {reply()}}, Turn{expect("DESCRIBE"), {reply(403, "Forbidden")}}},
         "auth: DESCRIBE rejected (403)"},
        {"describe 404",
         {Turn{expect("OPTIONS"), {reply()}}, Turn{expect("DESCRIBE"), {reply(404, "Not Found")}}},
         "control: DESCRIBE failed (404)"},
        {"describe 302 without location parses its body",
         rest_of_handshake({Turn{expect("OPTIONS"), {reply()}},
                            Turn{expect("DESCRIBE"), {reply(302, "Found").with_body(kVideoSdp)}}}),
         "playing"},
        {"sdp without control",
         {Turn{expect("OPTIONS"), {reply()}}, Turn{expect("DESCRIBE"), {sdp(kNoControlSdp)}}},
         "control: SDP contains no SETUP-capable media tracks."},
        {"server closes", {Turn{expect("OPTIONS"), {rtsp_testing::Close{}}}}, "control: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.turns);
        const Result result = run_handshake(server.port(), server.url());
        const std::string got = describe_outcome(result.outcome);
        if (c.outcome == "control: ") {
            EXPECT_TRUE(got.starts_with("control: ") && got.size() > 9) << got;
        } else {
            EXPECT_EQ(got, c.outcome);
        }
        EXPECT_EQ(server.problems(), kNone);
    }
}

// Which SETUP refusals end the handshake and which skip a track, and the
// one PLAY retry without Range.
TEST(ProbeHandshakeTest, JudgesSetupAndPlayAnswers) {
    const auto start = [](const std::string& body) {
        return std::vector<Turn>{Turn{expect("OPTIONS"), {reply()}},
                                 Turn{expect("DESCRIBE"), {sdp(body)}}};
    };
    const auto with = [](std::vector<Turn> turns, std::vector<Turn> more) {
        for (auto& turn : more) turns.push_back(std::move(turn));
        return turns;
    };
    const auto ok_setup = Turn{expect("SETUP"), {reply().with_header("Session", "s")}};
    const auto play_ok = Turn{expect("PLAY").with_header("Range", "npt=0.000-"), {reply()}};
    struct Case {
        const char* name;
        std::vector<Turn> turns;
        std::string outcome;
        std::set<std::uint8_t> rtp_channels;
    };
    const Case cases[] = {
        {"audio refused after video is skipped",
         with(start(kAudioVideoSdp),
              {ok_setup, Turn{expect("SETUP"), {reply(461, "Unsupported Transport")}}, play_ok}),
         "playing",
         {0}},
        {"video refused 461",
         with(start(kAudioVideoSdp),
              {Turn{expect("SETUP"), {reply(461, "Unsupported Transport")}}}),
         "transport: SETUP failed (461) on m1-pt96",
         {}},
        {"only track refused 454",
         with(start(kVideoSdp), {Turn{expect("SETUP"), {reply(454, "Session Not Found")}}}),
         "control: SETUP failed (454) on m0-pt96",
         {}},
        {"only track refused 403",
         with(start(kVideoSdp), {Turn{expect("SETUP"), {reply(403, "Forbidden")}}}),
         "auth: SETUP failed (403) on m0-pt96",
         {}},
        {"play 457 then 200 without range",
         with(start(kVideoSdp),
              {ok_setup, Turn{expect("PLAY"), {reply(457, "Invalid Range")}},
               Turn{expect("PLAY").without("Range").with_header("Session", "s"), {reply()}}}),
         "playing",
         {0}},
        {"play 457 then 454",
         with(start(kVideoSdp),
              {ok_setup, Turn{expect("PLAY"), {reply(457, "Invalid Range")}},
               Turn{expect("PLAY").without("Range"), {reply(454, "Session Not Found")}}}),
         "control: PLAY failed (454)",
         {0}},
        {"play 403 is not retried",
         with(start(kVideoSdp), {ok_setup, Turn{expect("PLAY"), {reply(403, "Forbidden")}}}),
         "auth: PLAY failed (403)",
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.turns);
        const Result result = run_handshake(server.port(), server.url());
        EXPECT_EQ(describe_outcome(result.outcome), c.outcome);
        EXPECT_EQ(result.rtp_channels, c.rtp_channels);
        EXPECT_EQ(server.problems(), kNone);
    }
}

TEST(ProbeHandshakeTest, UdpModeProposesTwoConsecutiveBoundPorts) {
    ScriptedServer server({
        Turn{expect("OPTIONS"), {reply()}},
        Turn{expect("DESCRIBE"), {sdp(kAudioVideoSdp)}},
        Turn{expect("SETUP"), {reply().with_header("Session", "u1")}},
        Turn{expect("SETUP"), {reply()}},
        Turn{expect("PLAY"), {reply()}},
    });
    const Result result = run_handshake(server.port(), server.url(), true);
    EXPECT_EQ(describe_outcome(result.outcome), "playing");
    EXPECT_EQ(server.problems(), kNone);
    ASSERT_EQ(result.udp_rtp_ports.size(), 2u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto port = result.udp_rtp_ports[i];
        EXPECT_NE(
            requests[2 + i].find("Transport: RTP/AVP;unicast;client_port=" + std::to_string(port) +
                                 "-" + std::to_string(port + 1) + "\r\n"),
            std::string::npos)
            << requests[2 + i];
    }
    EXPECT_EQ(result.rtp_channels, (std::set<std::uint8_t>{0, 2}));
}

}  // namespace
}  // namespace ondrel::probe
