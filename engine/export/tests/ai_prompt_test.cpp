/*
 * Builds sessions by hand, turns them into the AI prompt and looks for exact fragments of the
 * text. Most sessions start empty and get just the fields under test, so the remaining output
 * shows how unset values print. The cases pin the list limits, the rounding of halves to even, the
 * choice between stream metrics and packet records, and the presence of the dual transport line.
 */
#include <ondrel/export/ai_prompt.hpp>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/example_trace.hpp>

namespace ondrel::exports {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa". The needle must not be empty, as an empty one matches at each position.
std::size_t count_of(const std::string& text, std::string_view needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// Severity, boundary and title together form the line start that the limit test counts, so a
// change to one of them has to be made there as well.
model::DiagnosticFinding finding(int i) {
    model::DiagnosticFinding f;
    f.id = "custom-" + std::to_string(i);
    f.severity = model::Severity::Info;
    f.boundary = model::Boundary::Control;
    f.confidence = 50;
    f.title = "Finding number " + std::to_string(i);
    return f;
}

TEST(AiPrompt, ListsAtMostSixFindingsAndTwelveStepsButEveryTrack) {
    model::StreamSession s = model::StreamSession::empty();
    // The input sizes exceed the limits on purpose: 9 findings against 6 and 20 steps against 12.
    // The 15 tracks lie above both limits, so a limit applied to them by mistake would show.
    for (int i = 0; i < 9; ++i) s.findings.push_back(finding(i));
    for (int i = 0; i < 20; ++i) {
        model::HandshakeStep step;
        step.id = "hs-" + std::to_string(i);
        step.stage_label = "Stage" + std::to_string(i);
        s.handshake.push_back(step);
    }
    for (int i = 0; i < 15; ++i) {
        model::SdpTrackSummary track;
        track.id = "m" + std::to_string(i);
        s.sdp_tracks.push_back(track);
    }
    const std::string prompt = build_ai_prompt(s);
    EXPECT_EQ(count_of(prompt, "- [Info][CONTROL] **Finding number"), 6u);
    EXPECT_EQ(count_of(prompt, "**Stage"), 12u);
    // The tracks carry nothing but an id, so this needle describes a track line whose optional
    // numbers print as None and whose empty texts print as a dash.
    EXPECT_EQ(count_of(prompt, " PT=None clock=None control=`-` fmtp=`-`\n"), 15u);
    EXPECT_THAT(prompt, HasSubstr("\n## SDP Tracks\n- `m0`  `` PT=None"));
}

TEST(AiPrompt, StepLinesAndStartupFigures) {
    struct Case {
        std::optional<double> rtt_ms;
        double offset_ms;
        const char* line;
    };
    // Without a round trip time the parenthesis is left out, but a measured 0.5 ms still prints as
    // 0 ms. Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14, while 41.6 simply
    // rounds to 42.
    const Case cases[] = {
        {std::nullopt, 12.4, "- `+12ms` client -> server **OPTIONS**: sent\n"},
        {41.6, 12.5, "- `+12ms` client -> server **OPTIONS**: sent (42 ms)\n"},  // ties to even
        {0.5, 13.5, "- `+14ms` client -> server **OPTIONS**: sent (0 ms)\n"},
    };
    for (const Case& c : cases) {
        model::StreamSession s = model::StreamSession::empty();
        model::HandshakeStep step;
        step.stage_label = "OPTIONS";
        step.direction = "client -> server";
        step.summary = "sent";
        step.offset_ms = c.offset_ms;
        step.rtt_ms = c.rtt_ms;
        s.handshake.push_back(step);
        EXPECT_THAT(build_ai_prompt(s), HasSubstr(c.line));
    }

    // The 412.5 ms also rounds to the even 412, and 2000 ms of GOP is shown in seconds. The IDR
    // time is left unset and reads n/a.
    model::StreamSession s = model::StreamSession::empty();
    s.video_spec.gop_ms = 2000.0;
    s.video_spec.gop_frames = 50;
    s.video_spec.time_to_first_rtp_ms = 412.5;
    EXPECT_THAT(build_ai_prompt(s),
                HasSubstr("- **Startup**: TTFF(RTP) 412 ms · First IDR n/a · GOP 2.00s (50f)\n"));
    // A missing frame count prints as 0 and does not hide the GOP duration.
    s.video_spec.gop_frames.reset();
    EXPECT_THAT(build_ai_prompt(s), HasSubstr("GOP 2.00s (0f)\n"));
}

TEST(AiPrompt, TelemetryFromMetricsOrFromRecords) {
    model::StreamSession s = model::StreamSession::empty();
    // With no stream metrics the packet count falls back to the number of packet records, here
    // 500, and the other figures are zero.
    s.rtp_packets.resize(500);
    EXPECT_THAT(build_ai_prompt(s), HasSubstr("- **RTP Telemetry**: 500 pkts · 0 lost (0.00%) · "
                                              "peak jitter 0.0 ms · 0 kbps"));
    // Packets add up to 600 + 390 = 990 and losses to 4 + 6 = 10. The loss share is taken of
    // received plus lost packets, 10 of 1000, which gives 1.00%; dividing by 990 would give 1.01%.
    // The NaN jitter and the negative bitrate must not spoil the totals, so 12.25 and 120.5 remain
    // and round to 12.2 and 120.
    model::RtpStreamMetrics a;
    a.packet_count = 600;
    a.lost_packets = 4;
    a.jitter_ms = std::numeric_limits<double>::quiet_NaN();
    a.bitrate_kbps = -50.0;
    model::RtpStreamMetrics b;
    b.packet_count = 390;
    b.lost_packets = 6;
    b.jitter_ms = 12.25;
    b.bitrate_kbps = 120.5;
    s.rtp_metrics = {a, b};
    EXPECT_THAT(build_ai_prompt(s), HasSubstr("- **RTP Telemetry**: 990 pkts · 10 lost (1.00%) · "
                                              "peak jitter 12.2 ms · 120 kbps"));
}

TEST(AiPrompt, DualTransportBulletOnlyAfterAnAutoDualProbe) {
    model::StreamSession s = diagnosis::build_example_session();
    EXPECT_THAT(build_ai_prompt(s), HasSubstr("- **TCP vs UDP Probe**: "));
    // The example carries a probe result; clearing it must remove the whole bullet, not leave an
    // empty one.
    s.dual_transport.reset();
    EXPECT_THAT(build_ai_prompt(s), Not(HasSubstr("TCP vs UDP Probe")));
}

}  // namespace
}  // namespace ondrel::exports
