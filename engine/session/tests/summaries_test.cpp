/*
 * Checks the figures and texts derived from a session, then the small conversions its records rely
 * on. Each test fills a StreamSession by hand with just the fields it needs, often through
 * metric(), and compares the derived value. Much of the input is deliberately awkward: NaN,
 * negative zero, counters at their maximum, absent fields. The results must stay finite and fit to
 * display, so several tests look at the sign of a zero as well as its value.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/model/summaries.hpp"

namespace ondrel::model {
namespace {

// Leaves peak_jitter_ms alone, so max_jitter_ms() has to work from the last jitter unless the
// caller sets a peak.
RtpStreamMetrics metric(std::uint64_t packets, std::uint64_t lost, double jitter = 0.0,
                        double bitrate = 0.0) {
    RtpStreamMetrics m;
    m.packet_count = packets;
    m.lost_packets = lost;
    m.jitter_ms = jitter;
    m.bitrate_kbps = bitrate;
    return m;
}

TEST(SessionSummaries, EmptySessionGivesIdleFigures) {
    const StreamSession s = StreamSession::empty();
    EXPECT_EQ(s.session_id, "ready");
    EXPECT_TRUE(s.source.is<ProbeSource::Empty>());
    EXPECT_EQ(display_name(s.source), "Live Camera Monitor");
    EXPECT_EQ(target_url(s.source), "");
    EXPECT_EQ(max_jitter_ms(s), 0.0);
    EXPECT_EQ(loss_ratio_pct(s), 0.0);
    EXPECT_EQ(total_bitrate_kbps(s), 0.0);
    EXPECT_EQ(total_rtp_packets(s), 0u);
    EXPECT_EQ(total_lost_packets(s), 0u);
    // With no codec known the family is still h264, while the summary below says there is no
    // metadata.
    EXPECT_EQ(codec_family(s), "h264");
    EXPECT_EQ(video_summary(s), "No video metadata");
    EXPECT_FALSE(resolution_text(s).has_value());
}

TEST(SessionSummaries, SourceTitlesAndTargets) {
    struct Case {
        ProbeSource source;
        std::string title;
        std::string target;
    };
    // Titles are the sample's name, the URL or the file name. Captures and session files get a
    // scheme put before the name to form a target, so an empty name leaves the bare scheme.
    const std::vector<Case> cases{
        {ProbeSource::Sample{"Firewall blocks UDP"}, "Firewall blocks UDP",
         "rtsp://camera.example:554/Streaming/Channels/101"},
        {ProbeSource::LiveRtsp{"rtsp://10.0.0.5/live", Transport::Udp, "ondrel", std::nullopt},
         "rtsp://10.0.0.5/live", "rtsp://10.0.0.5/live"},
        {ProbeSource::PacketCapture{"cam01.pcapng", "pcapng", 12}, "cam01.pcapng",
         "capture://cam01.pcapng"},
        {ProbeSource::SessionFile{"old.odsession"}, "old.odsession", "session://old.odsession"},
        {ProbeSource::SessionFile{""}, "", "session://"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_name(c.source), c.title);
        EXPECT_EQ(target_url(c.source), c.target);
    }
}

TEST(SessionSummaries, JitterSkipsNanAndNonPositive) {
    StreamSession s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN comes first on purpose: every comparison with NaN is false, so a maximum seeded with the
    // first element would never move off it.
    s.rtp_metrics = {metric(1, 0, nan), metric(1, 0, 12.5), metric(1, 0, -3.0)};
    EXPECT_EQ(max_jitter_ms(s), 12.5);
    s.rtp_metrics = {metric(1, 0, -3.0)};
    EXPECT_EQ(max_jitter_ms(s), 0.0);
    // -0.0 == 0.0 holds, so the equality check alone would let a negative zero through to be shown
    // as "-0".
    EXPECT_FALSE(std::signbit(max_jitter_ms(s)));
}

// A stream that kept its running peak answers for itself: its last jitter and
// the first minute's telemetry say less. A session saved before the peak was
// kept has none, and reads its streams' last jitter and the telemetry.
TEST(SessionSummaries, JitterPeakOfTheStreamsWhenKept) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::optional<double>>> streams;  // last, peak
        std::vector<double> telemetry;
        double peak;
    };
    // Telemetry counts as soon as one stream lacks its peak: 30 is kept in the fifth row, yet 40
    // wins. With each peak present it is ignored, as in the second row, where 8 stands against 9.
    // A NaN peak is replaced by that stream's last jitter, so 3.0 beats the other stream's 2.5.
    // Negative values leave the result at 0.
    const std::vector<Case> cases = {
        {"peak after the telemetry", {{2.0, 31.0}}, {9.0, 4.0}, 31.0},
        {"telemetry above a kept peak is not read", {{2.0, 8.0}}, {9.0}, 8.0},
        {"largest peak of two streams", {{1.0, 12.0}, {3.0, 26.0}}, {5.0}, 26.0},
        {"saved without peaks", {{2.0, std::nullopt}}, {9.0, 4.0}, 9.0},
        {"one stream without its peak", {{2.0, 30.0}, {1.0, std::nullopt}}, {40.0}, 40.0},
        {"NaN peak passed over", {{3.0, nan}, {1.0, 2.5}}, {}, 3.0},
        {"negative peaks", {{-1.0, -2.0}}, {}, 0.0},
        {"no streams, telemetry only", {}, {7.5}, 7.5},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure message from this iteration.
        SCOPED_TRACE(c.name);
        StreamSession s;
        for (const auto& [last, peak] : c.streams) {
            RtpStreamMetrics m = metric(10, 0, last);
            m.peak_jitter_ms = peak;
            s.rtp_metrics.push_back(m);
        }
        for (const double jitter : c.telemetry) {
            TelemetryPoint point;
            point.jitter_ms = jitter;
            s.telemetry.push_back(point);
        }
        EXPECT_EQ(max_jitter_ms(s), c.peak);
        EXPECT_FALSE(std::signbit(max_jitter_ms(s)));
    }
}

TEST(SessionSummaries, BitrateAddsPositiveValuesOnly) {
    StreamSession s;
    // 100 + 20.5 = 120.5. Adding the negative value would give 70.5, and adding the NaN would turn
    // the whole sum into NaN.
    s.rtp_metrics = {metric(1, 0, 0, 100.0), metric(1, 0, 0, -50.0),
                     metric(1, 0, 0, std::numeric_limits<double>::quiet_NaN()),
                     metric(1, 0, 0, 20.5)};
    EXPECT_EQ(total_bitrate_kbps(s), 120.5);
    s.rtp_metrics = {metric(1, 0, 0, -0.0)};
    EXPECT_FALSE(std::signbit(total_bitrate_kbps(s)));
}

TEST(SessionSummaries, LossAndPacketTotals) {
    StreamSession s;
    // Loss is measured against packets received plus lost: 10 / (990 + 10) = 1 %.
    s.rtp_metrics = {metric(600, 4), metric(390, 6)};
    EXPECT_EQ(loss_ratio_pct(s), 1.0);
    EXPECT_EQ(total_lost_packets(s), 10u);
    EXPECT_EQ(total_rtp_packets(s), 990u);

    // Nothing received and nothing lost makes the divisor zero; the ratio must be 0, not NaN.
    s.rtp_metrics = {metric(0, 0), metric(0, 0)};
    EXPECT_EQ(loss_ratio_pct(s), 0.0);

    s.rtp_metrics.clear();
    // With no stream metrics, the packet total falls back to the number of captured packets, and
    // the loss is 0 because nothing counts losses.
    s.rtp_packets.resize(500);
    EXPECT_EQ(loss_ratio_pct(s), 0.0);
    EXPECT_EQ(total_rtp_packets(s), 500u);

    // Totals saturate rather than wrap.
    s.rtp_metrics = {metric(UINT64_MAX, UINT64_MAX), metric(5, 5)};
    EXPECT_EQ(total_rtp_packets(s), UINT64_MAX);
    EXPECT_EQ(total_lost_packets(s), UINT64_MAX);
    // Both totals sit at the 64-bit maximum, so the ratio is one half. Adding them as 64-bit
    // integers, whether wrapping or saturating, would give about 100 instead.
    EXPECT_EQ(loss_ratio_pct(s), 50.0);
}

TEST(SessionSummaries, CodecFamily) {
    // The whole name must match, ignoring case: "h.265" and "h2655" are not H.265. Everything
    // else, even MJPEG or an empty name, counts as h264.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"H265", "h265"},  {"hevc", "h265"},  {"HeVc", "h265"},  {"h265", "h265"}, {"H264", "h264"},
        {"h.265", "h264"}, {"h2655", "h264"}, {"MJPEG", "h264"}, {"", "h264"},
    };
    for (const auto& [codec, family] : cases) {
        StreamSession s;
        s.video_spec.codec = codec;
        EXPECT_EQ(codec_family(s), family) << codec;
    }
}

TEST(SessionSummaries, VideoSummaryAndResolution) {
    struct Case {
        std::string codec;
        std::optional<std::uint32_t> width, height;
        std::optional<std::string> profile, level;
        std::optional<double> fps;
        std::string summary;
    };
    // Absent parts are dropped along with their separator. A level shows only beside a profile, so
    // the 5.1 in the third row vanishes. 12.25 is an exact tie and rounds to the even 12.2; 12.35
    // is stored slightly below its decimal value and gives 12.3. A non-finite rate becomes a dash
    // but keeps its "fps". Only the lower-case "unknown" counts as no codec.
    const std::vector<Case> cases{
        {"H264", 1920, 1080, "High", "4.0", 25.0,
         "H264 \u00b7 1920\u00d71080 \u00b7 High@4.0 \u00b7 25.0 fps"},
        {"H264", 1920, 1080, "High", std::nullopt, std::nullopt,
         "H264 \u00b7 1920\u00d71080 \u00b7 High"},
        {"H265", std::nullopt, std::nullopt, std::nullopt, "5.1", 29.97, "H265 \u00b7 30.0 fps"},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 12.25, "12.2 fps"},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 12.35, "12.3 fps"},
        {"H264", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nan(""),
         "H264 \u00b7 \u2014 fps"},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         -std::numeric_limits<double>::infinity(), "\u2014 fps"},
        {"unknown", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         "No video metadata"},
        {"Unknown", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         "Unknown"},
        {"", 640, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "No video metadata"},
    };
    for (const auto& c : cases) {
        StreamSession s;
        s.video_spec.codec = c.codec;
        s.video_spec.width = c.width;
        s.video_spec.height = c.height;
        s.video_spec.profile = c.profile;
        s.video_spec.level = c.level;
        s.video_spec.fps_estimate = c.fps;
        EXPECT_EQ(video_summary(s), c.summary);
        // Both dimensions are needed; the last row has just a width and gets no resolution.
        if (c.width && c.height) {
            EXPECT_EQ(resolution_text(s), "1920\u00d71080");
        } else {
            EXPECT_FALSE(resolution_text(s).has_value());
        }
    }
}

TEST(SessionRecords, EnumTextsRoundTripAndRejectOtherCase) {
    for (auto v : {Severity::Error, Severity::Warning, Severity::Info, Severity::Ok}) {
        EXPECT_EQ(severity_from_json_text(json_text(v)), v);
    }
    // Walks the enumerators by number, so a Boundary added beyond 6 is covered only when this
    // bound is raised.
    for (int i = 0; i <= 6; ++i) {
        const auto v = static_cast<Boundary>(i);
        EXPECT_EQ(boundary_from_json_text(json_text(v)), v);
    }
    EXPECT_EQ(boundary_from_json_text("inconclusive"), Boundary::Inconclusive);
    EXPECT_EQ(frame_kind_from_json_text("bidirectional-b"), FrameKind::BidirectionalB);
    EXPECT_EQ(transport_from_json_text("auto-dual"), Transport::AutoDual);
    // JSON texts are matched exactly, so the display forms checked below cannot be read back in
    // their place.
    for (std::string_view bad : {"Error", "ERROR", "critical", ""})
        EXPECT_FALSE(severity_from_json_text(bad));
    EXPECT_FALSE(boundary_from_json_text("Auth"));
    EXPECT_FALSE(transport_from_json_text("TCP"));
    EXPECT_FALSE(frame_kind_from_json_text("keyframe"));
    EXPECT_EQ(display_text(Severity::Warning), "Warning");
    EXPECT_EQ(display_text(Boundary::Transport), "TRANSPORT");
    EXPECT_EQ(display_text(Transport::AutoDual), "Auto TCP+UDP");
    EXPECT_EQ(kind_text(ProbeSource{ProbeSource::PacketCapture{}}), "packet-capture");
    EXPECT_EQ(kind_text(ProbeSource{}), "empty");
}

TEST(SessionRecords, TrackSummaryCopiesEveryField) {
    // Values are given by position and all differ, so two swapped fields would show up. The track
    // itself has no VPS; it is passed separately, lands between the PPS and the profile, and stays
    // unset when omitted.
    rtsp::SdpMediaTrack t{
        "m0-pt96", "video", "H265", 96,       90000, "trackID=1", "rtsp://h/s/trackID=1",
        "fmtp",    "c3Bz",  "cHBz", "42e01f", "1",   {"w"}};
    const SdpTrackSummary s = to_track_summary(t, "dnBz");
    const SdpTrackSummary expected{
        "m0-pt96", "video", "H265", 96,     90000,    "trackID=1", "rtsp://h/s/trackID=1",
        "fmtp",    "c3Bz",  "cHBz", "dnBz", "42e01f", "1",         {"w"}};
    EXPECT_EQ(s, expected);
    EXPECT_FALSE(to_track_summary(t).vps_b64.has_value());
}

TEST(SessionRecords, MetadataOrdersKeysByUnsignedBytes) {
    // The accented key begins with byte 0xC3, which is 195 unsigned and sorts after 'z' (122).
    // Compared as signed char it would be -61 and come first.
    Metadata m{{"\xc3\xa9t\xc3\xa9", "1"}, {"zeta", "2"}, {"Alpha", "3"}};
    // Assigning to an existing key replaces its value and adds no second entry.
    m["zeta"] = "4";
    std::vector<std::string> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "zeta", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(m.at("zeta"), "4");
}

}  // namespace
}  // namespace ondrel::model
