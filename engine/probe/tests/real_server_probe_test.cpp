// Whole probes against GStreamer's RTSP server, checked against what ffprobe
// reads from the same server.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ondrel/model/summaries.hpp>
#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "ondrel/probe/probe_job.hpp"
#include "probe_run_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;
using rtsp_testing::GStreamerOptions;
using rtsp_testing::GStreamerServer;

using Stream = std::map<std::string, std::string>;

// ffprobe started at once and read when the probe is done, so both run side
// by side against the shared stream.
class FfprobeRun {
  public:
    explicit FfprobeRun(const std::string& url) {
        const std::string command =
            "timeout 30 ffprobe -v error -rtsp_transport tcp -show_entries "
            "stream=codec_name,profile,level,width,height -of default=nw=1 '" +
            url + "' 2>/dev/null";
        pipe_ = popen(command.c_str(), "r");
    }
    ~FfprobeRun() {
        if (pipe_) pclose(pipe_);
    }
    FfprobeRun(const FfprobeRun&) = delete;
    FfprobeRun& operator=(const FfprobeRun&) = delete;

    // One map per stream, in ffprobe's order.
    std::vector<Stream> streams() {
        std::vector<Stream> result;
        if (!pipe_) return result;
        char line[512];
        while (std::fgets(line, sizeof line, pipe_)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            const auto equals = text.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = text.substr(0, equals);
            if (key == "codec_name") result.emplace_back();
            if (!result.empty()) result.back()[key] = text.substr(equals + 1);
        }
        return result;
    }

  private:
    FILE* pipe_ = nullptr;
};

std::string authenticated(const std::string& url) {
    return "rtsp://user:pa%20ss@" + url.substr(7);
}

// ffprobe's level number as the session writes it.
std::string level_text(const std::string& codec, int level) {
    if (codec == "hevc")
        return "ML" + std::to_string(level / 30) + "." + std::to_string(level % 30 / 3);
    return "L" + std::to_string(level / 10) + "." + std::to_string(level % 10);
}

ProbeConfig signed_in(const std::string& url, std::uint16_t seconds,
                      model::Transport transport = model::Transport::Tcp) {
    ProbeConfig config = config_for(url, seconds);
    // The server holds its main loop for seconds while a busy machine starts
    // or stops the encoders; these runs check figures, not response times.
    config.connect_timeout_ms = 10000;
    config.username = "user";
    config.password = "pa ss";
    config.transport = transport;
    return config;
}

void check_against_ffprobe(const GStreamerOptions& options) {
    GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    FfprobeRun ffprobe(authenticated(server.url()));
    std::vector<model::StreamSession> sessions;
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "udp" : "tcp");
        // Two seconds of a stream that already flows (10 frames a second).
        const RunOutcome run = run_probe(signed_in(server.url(), 2), udp);
        ASSERT_TRUE(run.result && *run.result) << run.error();
        const auto& session = run.session();
        // The finding's own words say which step failed when a run goes wrong.
        for (const char* unwanted : {"live-handshake-failure", "no-rtp-after-play"}) {
            const auto* finding = find_finding(session, unwanted);
            EXPECT_EQ(finding, nullptr) << unwanted << ": " << finding->detail;
        }
        EXPECT_TRUE(session.auth_used);
        // 10 frames a second.
        EXPECT_GE(model::total_rtp_packets(session), 8u) << (udp ? "udp" : "tcp");
        EXPECT_EQ(session.rtp_metrics.size(), options.audio == "none" ? 1u : 2u);
        for (const auto& metrics : session.rtp_metrics) EXPECT_GT(metrics.packet_count, 0u);
        sessions.push_back(session);
    }
    const auto streams = ffprobe.streams();
    if (streams.empty()) GTEST_SKIP() << "ffprobe read nothing";
    const Stream& video = streams.front();
    for (const auto& session : sessions) {
        const auto& spec = session.video_spec;
        EXPECT_EQ(spec.codec, video.at("codec_name") == "hevc" ? "H265" : "H264");
        EXPECT_EQ(spec.profile, video.at("profile"));
        EXPECT_EQ(spec.level, level_text(video.at("codec_name"), std::stoi(video.at("level"))));
        EXPECT_EQ(spec.width, static_cast<std::uint32_t>(std::stoul(video.at("width"))));
        EXPECT_EQ(spec.height, static_cast<std::uint32_t>(std::stoul(video.at("height"))));
        EXPECT_EQ(session.sdp_tracks.size(), streams.size());
    }
}

TEST(RealServerProbeTest, H264WithDigest) {
    GStreamerOptions options;
    options.codec = "h264";
    check_against_ffprobe(options);
}

TEST(RealServerProbeTest, H265WithBasic) {
    GStreamerOptions options;
    options.codec = "h265";
    options.auth = "basic";
    check_against_ffprobe(options);
}

TEST(RealServerProbeTest, H264WithPcmaAudio) {
    GStreamerOptions options;
    options.codec = "h264";
    options.audio = "pcma";
    check_against_ffprobe(options);
}

// Wrong credentials are the camera's 401 after the retry: an Auth finding.
TEST(RealServerProbeTest, WrongPasswordIsAnAuthFinding) {
    GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    ProbeConfig config = config_for(server.url(), 1);
    config.username = "user";
    config.password = "wrong";
    const RunOutcome run = run_probe(config, false);
    const auto* finding = find_finding(run.session(), "live-handshake-failure");
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->boundary, model::Boundary::Auth);
    EXPECT_EQ(finding->title, "RTSP authentication failed");
}

// A server that takes only TCP answers the UDP leg's SETUP with 461: the
// merged verdict is the blocked-UDP one, and both legs' sessions come back.
TEST(RealServerProbeTest, AutoDualAgainstATcpOnlyServer) {
    GStreamerOptions options;
    options.codec = "h264";
    options.tcp_only = true;
    GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    const ProbeConfig config = signed_in(server.url(), 2, model::Transport::AutoDual);
    std::vector<std::pair<std::string, float>> reports;
    const ProbeJobResult result = run_probe_job_blocking(
        config, CancelToken(),
        [&](std::string_view message, std::uint64_t, float fraction, ProbePhase) {
            reports.emplace_back(std::string(message), fraction);
        });
    ASSERT_TRUE(result) << result.error();
    bool found = false;
    for (const auto& finding : result->session.findings) {
        found = found || finding.title == "UDP media blocked \u2014 TCP interleaved succeeds";
    }
    EXPECT_TRUE(found);
    ASSERT_TRUE(result->session.dual_transport);
    EXPECT_TRUE(result->session.dual_transport->tcp_ok);
    EXPECT_FALSE(result->session.dual_transport->udp_ok);
    ASSERT_TRUE(result->second);
    const auto* refused = find_finding(*result->second, "live-handshake-failure");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->boundary, model::Boundary::Transport);
    EXPECT_TRUE(refused->detail.starts_with("SETUP failed (461) on ")) << refused->detail;

    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().first, "Auto-probing TCP interleaved transport...");
    EXPECT_FLOAT_EQ(reports.front().second, 0.15F);
    bool udp_announced = false;
    for (const auto& [message, fraction] : reports) {
        if (message == "Auto-probing UDP unicast transport...") {
            udp_announced = true;
            EXPECT_FLOAT_EQ(fraction, 0.6F);
        }
    }
    EXPECT_TRUE(udp_announced);
}

// A cancel during the TCP leg ends the job once that leg returns; the UDP leg
// never starts.
TEST(RealServerProbeTest, CancelDuringTheTcpLegEndsTheJob) {
    GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    const ProbeConfig config = signed_in(server.url(), 4, model::Transport::AutoDual);
    CancelToken cancel;
    bool udp_announced = false;
    const ProbeJobResult result = run_probe_job_blocking(
        config, cancel, [&](std::string_view message, std::uint64_t, float, ProbePhase phase) {
            if (phase == ProbePhase::Tcp && message.starts_with("Capturing")) cancel.cancel();
            udp_announced = udp_announced || message == "Auto-probing UDP unicast transport...";
        });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cancelled");
    EXPECT_FALSE(udp_announced);
}

}  // namespace
}  // namespace ondrel::probe
