// The whole handshake against GStreamer's RTSP server, Digest included, with
// both media transports.
#include <gtest/gtest.h>

#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "handshake_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;

TEST(RealServerHandshakeTest, ReachesPlayOverTcpAndUdp) {
    rtsp_testing::GStreamerServer server;
    // A port of 0 means the server never came up, so the test is skipped instead of failing on a
    // machine that cannot run it.
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "udp" : "tcp");
        // The password goes in unescaped, space included, apart from the URL.
        const Result result = run_handshake(server.port(), server.url(), udp, "user", "pa ss");
        EXPECT_EQ(describe_outcome(result.outcome), "playing");
        EXPECT_TRUE(result.session_id && !result.session_id->empty());
        EXPECT_FALSE(result.rtp_channels.empty());
        EXPECT_GE(result.draft_tracks, 1u);
        // Over UDP each RTP channel needs a port of its own; over TCP the list must stay empty.
        EXPECT_EQ(result.udp_rtp_ports.size(), udp ? result.rtp_channels.size() : 0u);
    }
}

}  // namespace
}  // namespace ondrel::probe
