// The peak jitter a session shows: the stream estimates keep only their value
// at each stream's last packet, so a burst in mid-capture lives on in the
// telemetry alone. Every figure that says "peak jitter" reads both.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ondrel/diagnosis/baseline_comparison.hpp>
#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/model/summaries.hpp>

namespace ondrel::diagnosis {
namespace {

using model::StreamSession;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

StreamSession with_jitter(std::vector<double> streams, std::vector<double> telemetry) {
    StreamSession s = StreamSession::empty();
    model::HandshakeStep step;
    step.id = "hs-1";
    s.handshake.push_back(step);
    for (const double jitter : streams) {
        model::RtpStreamMetrics m;
        m.packet_count = 500;
        m.jitter_ms = jitter;
        s.rtp_metrics.push_back(m);
    }
    for (std::size_t i = 0; i < telemetry.size(); ++i) {
        model::TelemetryPoint point;
        point.offset_ms = static_cast<double>(i) * 100.0;
        point.jitter_ms = telemetry[i];
        s.telemetry.push_back(point);
    }
    return s;
}

ComparisonRow jitter_row(const BaselineComparison& c) {
    for (const ComparisonRow& row : c.rows) {
        if (row.metric == "Peak RTP Jitter") return row;
    }
    return {};
}

struct Case {
    const char* name;
    std::vector<double> streams;
    std::vector<double> telemetry;
    double peak;
    bool high_jitter;
    const char* row;  // the active side of the comparison row
};

TEST(PeakJitter, IsTheLargerOfStreamsAndTelemetry) {
    const std::vector<Case> cases = {
        {"burst in mid-capture", {0.1}, {0.5, 31.0, 0.4, 0.1}, 31.0, true, "31.0 ms"},
        {"burst at the end", {26.5}, {0.5, 1.0, 24.0}, 26.5, true, "26.5 ms"},
        {"burst just under the rule", {0.2}, {3.0, 24.9, 1.0}, 24.9, false, "24.9 ms"},
        {"rule boundary in telemetry", {1.0}, {25.0}, 25.0, true, "25.0 ms"},
        {"no jitter anywhere", {0.0}, {0.0, 0.0}, 0.0, false, "0.0 ms"},
        {"no streams, telemetry only", {}, {0.0, 7.5}, 7.5, false, "\u2014 (no media)"},
        {"NaN among the streams", {kNan, 4.0}, {2.0}, 4.0, false, "4.0 ms"},
        {"NaN in the telemetry", {3.0}, {kNan, 27.0, kNan}, 27.0, true, "27.0 ms"},
        {"NaN and negatives only", {kNan, -2.0}, {kNan, -1.0}, 0.0, false, "0.0 ms"},
    };
    const StreamSession calm = with_jitter({0.1}, {0.1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StreamSession s = with_jitter(c.streams, c.telemetry);
        const double peak = model::max_jitter_ms(s);
        EXPECT_EQ(peak, c.peak);
        EXPECT_FALSE(std::signbit(peak));

        const DiagnosisSummary d = diagnose_session(s);
        const bool fired = std::any_of(d.findings.begin(), d.findings.end(),
                                       [](const auto& f) { return f.id == kRuleHighJitter; });
        EXPECT_EQ(fired, c.high_jitter);

        // A worse session is never rated better than a calm baseline.
        const ComparisonRow row = jitter_row(compare_with_baseline(calm, s));
        EXPECT_EQ(row.active, c.row);
        if (!c.streams.empty()) {
            EXPECT_EQ(row.status, c.peak > 2.1 ? DeltaStatus::Regressed : DeltaStatus::Same);
        }
    }
}

// The example's streams end above their telemetry's peaks (28.2 and 3.1 ms).
TEST(PeakJitter, ExampleFiguresStay) {
    EXPECT_EQ(model::max_jitter_ms(build_example_session()), 28.4);
    EXPECT_EQ(model::max_jitter_ms(build_sample_baseline()), 3.4);
}

}  // namespace
}  // namespace ondrel::diagnosis
