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

#include "capture_test_support.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;
using testing::CaptureWriter;

constexpr std::int64_t kFrameMs = 40;
constexpr std::uint32_t kFrameTicks = 3600;  // 40 ms at 90 kHz

// How late packet `i` of an 86 s stream at 25 fps arrives, in whole
// milliseconds: a wobble of 6 ms through the first minute, a burst of 40 ms
// at 84 s, and a 2 ms wobble after it, long enough for the estimate to fall
// back well below the burst.
std::int64_t lateness_ms(std::int64_t i) {
    const std::int64_t at_ms = i * kFrameMs;
    const std::int64_t swing = at_ms >= 84000 && at_ms < 85000 ? 40 : at_ms >= 60000 ? 2 : 6;
    return i % 2 == 0 ? 0 : swing;
}

constexpr std::int64_t kPackets = 86000 / kFrameMs;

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

Bytes long_capture() {
    CaptureWriter w;
    const testing::Endpoint camera{{192, 168, 1, 20}, 6000};
    const testing::Endpoint viewer{{192, 168, 1, 50}, 5000};
    for (std::int64_t i = 0; i < kPackets; ++i) {
        const Bytes packet =
            testing::rtp_packet({.sequence = static_cast<std::uint16_t>(i),
                                 .rtp_timestamp = static_cast<std::uint32_t>(i) * kFrameTicks,
                                 .ssrc = 0x5eed,
                                 .payload = {0x41, 0x9a, 0x00}});
        w.udp(camera, viewer, packet, static_cast<double>(i * kFrameMs + lateness_ms(i)));
    }
    return w.bytes();
}

TEST(PeakJitter, ABurstAfterTheFirstMinuteIsThePeak) {
    const Recomputed expected = recompute(60000);
    // The capture is built so that neither the first minute nor the end shows
    // the peak, and the peak alone crosses the jitter rule's line.
    ASSERT_LT(expected.peak_before_ms, 10.0);
    ASSERT_LT(expected.last_ms, 10.0);
    ASSERT_GT(expected.peak_ms, 25.0);

    auto session = build_capture_session("late-burst.pcap", long_capture());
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
