// The peak jitter of a capture longer than its telemetry: the session keeps
// only the first minute of 100 ms windows, and each stream's jitter is its
// estimate at its last packet, so a burst after the first minute lives in the
// streams' running peak alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/test_support/late_burst_capture.hpp>

namespace ondrel::capture {
namespace {

using test_support::late_burst::kFrameMs;
using test_support::late_burst::kFrameTicks;
using test_support::late_burst::kPackets;
using test_support::late_burst::lateness_ms;

// RFC 3550's interarrival jitter worked out in whole clock ticks: J moves a
// sixteenth of the way to |D| at every packet. Returns the largest J, and the
// largest over the packets before `until_ms`, in milliseconds.
struct Recomputed {
    double peak_ms = 0.0;
    double peak_before_ms = 0.0;
    double last_ms = 0.0;
};

Recomputed recompute(std::int64_t until_ms) {
    Recomputed out;
    double jitter = 0.0;
    for (std::int64_t i = 1; i < kPackets; ++i) {
        const std::int64_t arrival_delta =
            (kFrameMs + lateness_ms(i) - lateness_ms(i - 1)) * 90;  // ticks
        const std::int64_t d = arrival_delta - std::int64_t{kFrameTicks};
        jitter += (static_cast<double>(std::llabs(d)) - jitter) / 16.0;
        const double ms = jitter / 90.0;
        out.peak_ms = std::max(out.peak_ms, ms);
        if (i * kFrameMs < until_ms) out.peak_before_ms = std::max(out.peak_before_ms, ms);
        out.last_ms = ms;
    }
    return out;
}

TEST(PeakJitter, ABurstAfterTheFirstMinuteIsThePeak) {
    const Recomputed expected = recompute(60000);
    // The capture is built so that neither the first minute nor the end shows
    // the peak, and the peak alone crosses the jitter rule's line.
    ASSERT_LT(expected.peak_before_ms, 10.0);
    ASSERT_LT(expected.last_ms, 10.0);
    ASSERT_GT(expected.peak_ms, 25.0);

    auto session = build_capture_session("late-burst.pcap", test_support::late_burst::capture());
    ASSERT_TRUE(session) << session.error();
    ASSERT_EQ(session->rtp_metrics.size(), 1u);
    const model::RtpStreamMetrics& stream = session->rtp_metrics[0];
    EXPECT_EQ(stream.packet_count, static_cast<std::uint64_t>(kPackets));
    EXPECT_NEAR(stream.jitter_ms, expected.last_ms, 1e-3);
    ASSERT_TRUE(stream.peak_jitter_ms);
    EXPECT_NEAR(*stream.peak_jitter_ms, expected.peak_ms, 1e-3);
    // The telemetry stops at the first minute.
    ASSERT_FALSE(session->telemetry.empty());
    EXPECT_LE(session->telemetry.back().offset_ms, 60000.0);

    const double peak = model::max_jitter_ms(*session);
    EXPECT_NEAR(peak, expected.peak_ms, 1e-3);
    EXPECT_EQ(fmt::format("{:.1f}", peak), fmt::format("{:.1f}", expected.peak_ms));
    const bool high_jitter =
        std::any_of(session->findings.begin(), session->findings.end(),
                    [](const auto& f) { return f.id == diagnosis::kRuleHighJitter; });
    EXPECT_TRUE(high_jitter);
}

}  // namespace
}  // namespace ondrel::capture
