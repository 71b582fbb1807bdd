/*
 * Pins the row texts, statuses, counts and summary that compare_with_baseline gives for a baseline
 * session, passed first, and an active session, passed second. Most cases start from
 * healthy_session, change a few fields on one or both sides, and look up a row by its metric name.
 * Swapping the arguments turns a regression into an improvement, so their order carries meaning.
 */
#include <ondrel/diagnosis/baseline_comparison.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/example_trace.hpp>

namespace ondrel::diagnosis {
namespace {

using model::StreamSession;

// A session with media, frames and a handshake, healthy by the diagnosis.
StreamSession healthy_session() {
    StreamSession s = StreamSession::empty();
    s.source = model::ProbeSource::Sample{"A"};
    s.transport_used = "RTP/AVP/TCP";
    model::HandshakeStep step;
    step.id = "hs-1";
    // One step is enough for the healthy verdict; with an empty handshake list the diagnosis would
    // call the session inconclusive.
    s.handshake.push_back(step);
    model::RtpStreamMetrics m;
    m.packet_count = 1000;
    // 5 ms stays below the 25 ms at which the jitter rule fires, and the 2000 kbps below is the
    // midpoint that the bitrate cases step away from.
    m.jitter_ms = 5.0;
    m.bitrate_kbps = 2000.0;
    s.rtp_metrics.push_back(m);
    // Both parameter sets and one IDR frame keep the codec rules of the diagnosis silent. A
    // finding from them would also change the Failure Boundary row.
    s.video_spec.codec = "H264";
    s.video_spec.parameter_sets = {"SPS", "PPS"};
    s.video_spec.idr_count = 1;
    s.video_spec.total_frames = 100;
    return s;
}

// Returns a copy, so it can be called on a temporary comparison, as several tests do. An unknown
// metric throws, so a renamed row fails the test instead of being compared as a blank one.
ComparisonRow row(const BaselineComparison& c, std::string_view metric) {
    for (const auto& r : c.rows) {
        if (r.metric == metric) return r;
    }
    throw std::runtime_error("no row " + std::string(metric));
}

TEST(BaselineComparison, SessionAgainstItselfIsTheSameEverywhere) {
    // The empty session covers values missing on both sides, which must count as equal. The
    // example session shows that a fault present on both sides is no regression.
    for (const StreamSession& s :
         {healthy_session(), StreamSession::empty(), build_example_session()}) {
        const BaselineComparison c = compare_with_baseline(s, s);
        ASSERT_EQ(c.rows.size(), 10u);
        for (const auto& r : c.rows) EXPECT_EQ(r.status, DeltaStatus::Same) << r.metric;
        EXPECT_EQ(c.improved + c.regressed + c.changed, 0u);
        EXPECT_EQ(c.summary,
                  "Active session matches Baseline A across all measured stream metrics.");
    }
}

TEST(BaselineComparison, ExampleAgainstSampleBaseline) {
    const BaselineComparison c =
        compare_with_baseline(build_sample_baseline(), build_example_session());
    EXPECT_EQ(c.baseline_title, "Baseline A · Wired PoE TCP (Healthy 0% Loss)");
    EXPECT_EQ(c.active_title, "Field Sample · 1080p H.264 (UDP Blocked + Burst Loss)");
    using S = DeltaStatus;
    // Row order is part of the expectation. Media Bitrate is Same although 3680 and 3640 differ,
    // since 40 kbps is under the 50 kbps step that counts as a change. Four rows are Same and the
    // other six give the regressed count below.
    const std::vector<ComparisonRow> expected = {
        {"Verdict", "Failure Boundary", "HEALTHY", "TRANSPORT", S::Regressed},
        {"Transport", "Negotiated Mode", "RTP/AVP/TCP (interleaved 0-1)",
         "RTP/AVP/TCP (interleaved 0-1)", S::Same},
        {"Startup", "Time to First RTP", "62 ms", "89 ms", S::Regressed},
        {"Startup", "Time to First IDR", "96 ms", "142 ms", S::Regressed},
        {"Codec", "Video Stream Spec", "H264 · 1920×1080 · High@L4.0 · 25.0 fps",
         "H264 · 1920×1080 · High@L4.0 · 25.0 fps", S::Same},
        {"Codec", "GOP Interval", "25 f (1.00 s)", "25 f (1.00 s)", S::Same},
        {"Network", "RTP Packet Loss", "0 (0.00%)", "6 (0.97%)", S::Regressed},
        {"Network", "Peak RTP Jitter", "3.4 ms", "28.4 ms", S::Regressed},
        {"Network", "Media Bitrate", "3680 kbps", "3640 kbps", S::Same},
        {"GOP X-Ray", "Corrupted Frames", "0 / 64", "11 / 64", S::Regressed},
    };
    EXPECT_EQ(c.rows, expected);
    EXPECT_EQ(c.regressed, 6u);
    EXPECT_EQ(c.improved, 0u);
    EXPECT_EQ(c.changed, 0u);
    // With no improved or changed rows the summary names only the regressions.
    EXPECT_EQ(c.summary, "6 metric(s) regressed compared to Baseline A.");

    // Swapped, every regression becomes an improvement.
    const BaselineComparison back =
        compare_with_baseline(build_example_session(), build_sample_baseline());
    EXPECT_EQ(back.improved, 6u);
    EXPECT_EQ(back.summary, "6 metric(s) improved compared to Baseline A.");
}

TEST(BaselineComparison, OptionalTimesUseTheirTolerance) {
    struct Case {
        std::optional<double> a, b;
        DeltaStatus status;
        const char* b_text;
    };
    // A rise of 15 ms is still Same and 15.5 ms is not: 180 to 195 stays Same, while 180 to 195.5
    // is Regressed and shown rounded as 196 ms. A time present on one side only has nothing to be
    // measured against, so losing it is Regressed and gaining it is Improved.
    const Case cases[] = {
        {180.0, 170.0, DeltaStatus::Same, "170 ms"},
        {180.0, 150.0, DeltaStatus::Improved, "150 ms"},
        {180.0, 195.0, DeltaStatus::Same, "195 ms"},
        {180.0, 195.5, DeltaStatus::Regressed, "196 ms"},
        {180.0, std::nullopt, DeltaStatus::Regressed, "—"},
        {std::nullopt, 10.0, DeltaStatus::Improved, "10 ms"},
        {std::nullopt, std::nullopt, DeltaStatus::Same, "—"},
    };
    for (const auto& c : cases) {
        StreamSession a = healthy_session();
        StreamSession b = healthy_session();
        a.video_spec.time_to_first_rtp_ms = c.a;
        b.video_spec.time_to_first_rtp_ms = c.b;
        const ComparisonRow r = row(compare_with_baseline(a, b), "Time to First RTP");
        EXPECT_EQ(r.status, c.status) << c.b_text;
        EXPECT_EQ(r.active, c.b_text);
    }
}

TEST(BaselineComparison, GopRow) {
    StreamSession a = healthy_session();
    StreamSession b = healthy_session();
    a.video_spec.gop_ms = 4000.0;
    b.video_spec.gop_ms = 2000.0;
    b.video_spec.gop_frames = 50;
    // A shorter interval is better, so 4000 ms to 2000 ms is Improved. The baseline has no frame
    // count, so its text is the seconds alone.
    const ComparisonRow r = row(compare_with_baseline(a, b), "GOP Interval");
    EXPECT_EQ(r.status, DeltaStatus::Improved);
    EXPECT_EQ(r.baseline, "4.00 s");
    EXPECT_EQ(r.active, "50 f (2.00 s)");
    // With no baseline interval left, having one at all counts as Improved.
    a.video_spec.gop_ms.reset();
    EXPECT_EQ(row(compare_with_baseline(a, b), "GOP Interval").status, DeltaStatus::Improved);

    // Either value may be absent, and both absent give a dash. Seconds have two decimals, so
    // 1234.5 ms becomes 1.23 s.
    EXPECT_EQ(format_gop_interval(25, std::nullopt), "25 f");
    EXPECT_EQ(format_gop_interval(std::nullopt, std::nullopt), "—");
    EXPECT_EQ(format_gop_interval(12, 1234.5), "12 f (1.23 s)");
}

TEST(BaselineComparison, BaselineWithoutMediaAgainstMedia) {
    StreamSession a = healthy_session();
    // Clearing the metrics takes away loss, jitter and bitrate together. A missing measurement
    // must rank below a measured zero, or no media would look equal to the active side's 0
    // (0.00%).
    a.rtp_metrics.clear();
    const BaselineComparison c = compare_with_baseline(a, healthy_session());
    EXPECT_EQ(row(c, "RTP Packet Loss").status, DeltaStatus::Improved);
    EXPECT_EQ(row(c, "RTP Packet Loss").baseline, "— (no media)");
    EXPECT_EQ(row(c, "RTP Packet Loss").active, "0 (0.00%)");
    EXPECT_EQ(row(c, "Peak RTP Jitter").status, DeltaStatus::Improved);
    EXPECT_EQ(row(c, "Peak RTP Jitter").baseline, "— (no media)");
    EXPECT_EQ(row(c, "Media Bitrate").status, DeltaStatus::Improved);
    EXPECT_EQ(row(c, "Media Bitrate").baseline, "0 kbps");
    // The verdict moves from inconclusive (info) to healthy (ok).
    EXPECT_EQ(row(c, "Failure Boundary").baseline, "INCONCLUSIVE");
    EXPECT_EQ(row(c, "Failure Boundary").status, DeltaStatus::Improved);
}

TEST(BaselineComparison, BitrateOnlyChangesWhileBothHaveMedia) {
    struct Case {
        double b;
        DeltaStatus status;
    };
    // The edge is inclusive: from 2000 kbps a step of 49.9 is Same and a step of exactly 50 is
    // Changed, upwards and downwards alike. With media on both sides neither direction counts as
    // better.
    for (const Case& c : {Case{2049.9, DeltaStatus::Same}, Case{2050.0, DeltaStatus::Changed},
                          Case{1950.0, DeltaStatus::Changed}}) {
        StreamSession b = healthy_session();
        b.rtp_metrics[0].bitrate_kbps = c.b;
        EXPECT_EQ(row(compare_with_baseline(healthy_session(), b), "Media Bitrate").status,
                  c.status)
            << c.b;
    }
}

TEST(BaselineComparison, VerdictRanksSeverityNotBoundary) {
    // The finding is added to an otherwise healthy session, so it alone decides the verdict that
    // the row shows.
    auto with_finding = [](model::Boundary boundary, model::Severity severity) {
        StreamSession s = healthy_session();
        model::DiagnosticFinding f;
        f.id = "x";
        f.boundary = boundary;
        f.severity = severity;
        s.findings.push_back(f);
        return s;
    };
    const auto transport = with_finding(model::Boundary::Transport, model::Severity::Error);
    const auto codec = with_finding(model::Boundary::Codec, model::Severity::Error);
    // Both verdicts are errors, so going from TRANSPORT to CODEC is Same although the shown text
    // differs.
    const BaselineComparison same = compare_with_baseline(transport, codec);
    EXPECT_EQ(row(same, "Failure Boundary").status, DeltaStatus::Same);
    EXPECT_EQ(row(same, "Failure Boundary").active, "CODEC");
    EXPECT_EQ(row(compare_with_baseline(transport, healthy_session()), "Failure Boundary").status,
              DeltaStatus::Improved);
}

TEST(BaselineComparison, TransportTextAndDash) {
    StreamSession a = healthy_session();
    StreamSession b = healthy_session();
    // The trailing space is enough for Changed, because the strings are compared as stored and not
    // trimmed.
    b.transport_used = "RTP/AVP/TCP ";
    EXPECT_EQ(row(compare_with_baseline(a, b), "Negotiated Mode").status, DeltaStatus::Changed);
    a.transport_used = "";
    // Blank text, a no-break space included, is shown as a dash, yet the status still comes from
    // the raw strings. Both sides read alike here and the row is Changed.
    b.transport_used = " \u00a0";
    const ComparisonRow r = row(compare_with_baseline(a, b), "Negotiated Mode");
    EXPECT_EQ(r.baseline, "—");
    EXPECT_EQ(r.active, "—");
    EXPECT_EQ(r.status, DeltaStatus::Changed);
    // Text with something visible in it keeps its surrounding whitespace.
    EXPECT_EQ(text_or_dash("\t x "), "\t x ");
}

TEST(BaselineComparison, CorruptedFramesCompareCounts) {
    StreamSession a = healthy_session();
    StreamSession b = healthy_session();
    a.video_spec.corrupted_frames = 3;
    b.video_spec.corrupted_frames = 2;
    b.video_spec.total_frames = 500;
    EXPECT_EQ(row(compare_with_baseline(a, b), "Corrupted Frames").status, DeltaStatus::Improved);
    // With a total of zero the row shows no frames and is Regressed, although the count of 2 is
    // still below the baseline's 3.
    b.video_spec.total_frames = 0;
    const ComparisonRow r = row(compare_with_baseline(a, b), "Corrupted Frames");
    EXPECT_EQ(r.status, DeltaStatus::Regressed);
    EXPECT_EQ(r.active, "— (no frames)");
    EXPECT_EQ(r.baseline, "3 / 100");
}

TEST(BaselineComparison, MixedSummaryCountsEveryStatus) {
    StreamSession a = healthy_session();
    StreamSession b = healthy_session();
    a.video_spec.time_to_first_rtp_ms = 100.0;  // improved
    b.video_spec.time_to_first_rtp_ms = 50.0;
    a.video_spec.time_to_first_idr_ms = 100.0;  // regressed
    b.video_spec.time_to_first_idr_ms = 300.0;
    b.transport_used = "UDP";                // changed
    b.rtp_metrics[0].bitrate_kbps = 9000.0;  // changed
    // Transport and bitrate can differ without being better or worse, which gives the two changed
    // rows. The remaining six of the ten rows are Same and enter no count.
    const BaselineComparison c = compare_with_baseline(a, b);
    EXPECT_EQ(c.improved, 1u);
    EXPECT_EQ(c.regressed, 1u);
    EXPECT_EQ(c.changed, 2u);
    EXPECT_EQ(c.summary, "Mixed delta: 1 improved, 1 regressed, 2 changed.");

    // Only a changed row is left here, so the summary reports a difference without judging it.
    StreamSession d = healthy_session();
    d.transport_used = "UDP";
    EXPECT_EQ(compare_with_baseline(healthy_session(), d).summary,
              "1 stream characteristic(s) differ with equal health.");
    EXPECT_EQ(display_text(DeltaStatus::Regressed), "Regressed");
}

}  // namespace
}  // namespace ondrel::diagnosis
