// One authenticated request against GStreamer's RTSP server: the retry must
// answer a real server's Digest challenge.
#include <gtest/gtest.h>

#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "exchange_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;

TEST(RealServerTest, DescribeAnswersTheDigestChallenge) {
    rtsp_testing::GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    ClientSetup setup;
    setup.username = "user";
    setup.password = "pa ss";
    // A wide limit, so that a slow start of the real server is not taken for a missing answer.
    setup.response_timeout = 10s;
    const Outcome run = run_calls(server.port(), server.url(), setup,
                                  {with_auth("DESCRIBE").header("Accept", "application/sdp")});
    ASSERT_TRUE(run.finished);
    // One call gives one result, although two requests go out: the 401 is answered inside the call
    // and only the final response comes back.
    ASSERT_EQ(run.results.size(), 1u);
    ASSERT_TRUE(run.results[0]) << run.results[0].error();
    EXPECT_EQ(run.results[0]->status_code, 200);
    EXPECT_FALSE(run.results[0]->body.empty());
    ASSERT_TRUE(run.challenge);
    EXPECT_TRUE(std::holds_alternative<rtsp::DigestChallenge>(*run.challenge));
    EXPECT_TRUE(run.draft.auth_challenged);

    // Entry 1 is the refused DESCRIBE and entry 2 its retry, kept as separate steps so that the
    // 401 stays visible after the success.
    ASSERT_EQ(run.draft.handshake.size(), 3u);
    EXPECT_EQ(run.draft.handshake[1].stage_label, "DESCRIBE");
    EXPECT_EQ(run.draft.handshake[1].status_code, 401);
    EXPECT_EQ(run.draft.handshake[2].stage_label, "DESCRIBE (Auth)");
    EXPECT_EQ(run.draft.handshake[2].summary, "200 OK");
    EXPECT_EQ(run.draft.handshake[2].detail, "application/sdp");
    // Two requests and two responses in order, which puts the retry with its Digest answer at
    // index 2.
    ASSERT_EQ(run.draft.messages.size(), 4u);
    for (const auto& record : run.draft.messages)
        EXPECT_EQ(record.warnings, std::vector<std::string>{});
    // The redacted text must not carry the Digest response field, which is computed from the
    // password.
    EXPECT_EQ(run.draft.messages[2].raw_redacted.find("response="), std::string::npos);
}

}  // namespace
}  // namespace ondrel::probe
