#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include <ondrel/base64/base64.hpp>
#include <ondrel/capture/live_capture.hpp>
#include <ondrel/capture/session_build.hpp>
#include <ondrel/capture/session_draft.hpp>
#include <ondrel/rtsp/redaction.hpp>

#include "capture_test_support.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;
using testing::observation;

// How many NAL events are stored: grouped or not.
std::size_t stored_nal_event_count(const SessionDraft& draft) {
    std::size_t count = draft.unstamped_nal_events.size();
    for (const auto& [key, group] : draft.nal_groups.groups()) count += group.event_count;
    return count;
}

// The kinds the groups show, in key order, then those of the other events.
std::vector<std::string> shown_nal_kinds(const SessionDraft& draft) {
    std::vector<std::string> kinds;
    for (const auto& [key, group] : draft.nal_groups.groups()) {
        kinds.insert(kinds.end(), group.shown_kinds.begin(), group.shown_kinds.end());
    }
    for (const media::NalEvent& event : draft.unstamped_nal_events) kinds.push_back(event.kind);
    return kinds;
}

rtsp::RtspExchangeRecord response(std::string id, std::string status,
                                  std::optional<std::string> transport = std::nullopt,
                                  std::optional<std::string> related = "SETUP") {
    rtsp::RtspExchangeRecord record;
    record.id = std::move(id);
    record.direction = "server -> client";
    record.method_or_status = std::move(status);
    record.transport = std::move(transport);
    record.related_method = std::move(related);
    return record;
}

TEST(SessionDraftExchange, ResponsesGiveTheirFindings) {
    struct Case {
        std::string status;
        std::optional<std::string> transport;
        std::optional<std::string> id;
        model::Boundary boundary = model::Boundary::Inconclusive;
        model::Severity severity = model::Severity::Info;
        std::string title = {};
        std::string detail = {};
    };
    const std::vector<Case> cases = {
        {"401 Unauthorized", std::nullopt, "rtsp-401-rtsp-4", model::Boundary::Auth,
         model::Severity::Info, "RTSP 401 authentication challenge",
         "Server challenged SETUP with 401 Unauthorized."},
        {"403 Forbidden", std::nullopt, "rtsp-err-403-rtsp-4", model::Boundary::Auth,
         model::Severity::Error, "SETUP rejected (403)", "Control command SETUP failed with 403."},
        {"404 Not Found", std::nullopt, "rtsp-err-404-rtsp-4", model::Boundary::Control,
         model::Severity::Error, "SETUP rejected (404)", "Control command SETUP failed with 404."},
        {"461 Unsupported Transport", "RTP/AVP;unicast;client_port=5000-5001", "rtsp-461-rtsp-4",
         model::Boundary::Transport, model::Severity::Error, "461 Unsupported Transport",
         "RTP/AVP;unicast;client_port=5000-5001"},
        {"461 Unsupported Transport", std::nullopt, "rtsp-461-rtsp-4", model::Boundary::Transport,
         model::Severity::Error, "461 Unsupported Transport",
         "Server rejected requested Transport mode."},
        {"+503 Busy", std::nullopt, "rtsp-err-503-rtsp-4", model::Boundary::Control,
         model::Severity::Error, "SETUP rejected (503)", "Control command SETUP failed with 503."},
        {"200 OK", std::nullopt, std::nullopt},
        {"302 Found", std::nullopt, std::nullopt},
        {"OK 404", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SessionDraft draft;
        draft.record_exchange(response("rtsp-4", c.status, c.transport), 12.5);
        ASSERT_EQ(draft.messages.size(), 1u);
        EXPECT_EQ(draft.messages[0].offset_ms, 12.5);
        if (!c.id) {
            EXPECT_TRUE(draft.findings.empty());
            continue;
        }
        ASSERT_EQ(draft.findings.size(), 1u);
        const model::DiagnosticFinding& f = draft.findings[0];
        EXPECT_EQ(f.id, *c.id);
        EXPECT_EQ(f.boundary, c.boundary);
        EXPECT_EQ(f.severity, c.severity);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.detail, c.detail);
        EXPECT_EQ(f.evidence_refs, std::vector<std::string>{"rtsp-4"});
    }
}

TEST(SessionDraftExchange, FlagsTransportAndRepeatedIds) {
    SessionDraft draft;
    draft.transport_used = "PCAP Capture Replay";
    rtsp::RtspExchangeRecord request = response("rtsp-1", "SETUP", "RTP/AVP/TCP;interleaved=0-1");
    request.direction = "client -> server";
    draft.record_exchange(request, 1.0);
    EXPECT_EQ(draft.transport_used, "PCAP Capture Replay");  // requests never set it
    EXPECT_FALSE(draft.auth_challenged);

    draft.record_exchange(response("rtsp-2", "401 Unauthorized", std::nullopt, std::nullopt), 2.0);
    draft.record_exchange(response("rtsp-2", "401 Unauthorized"), 3.0);
    draft.record_exchange(response("rtsp-3", "401 Unauthorized"), 4.0);
    draft.record_exchange(response("rtsp-4", "200 OK", "RTP/AVP/TCP;unicast;interleaved=0-1"), 3.5);
    EXPECT_TRUE(draft.auth_challenged);
    EXPECT_EQ(draft.transport_used, "RTP/AVP/TCP;unicast;interleaved=0-1");
    ASSERT_EQ(draft.findings.size(), 2u);
    EXPECT_EQ(draft.findings[0].id, "rtsp-401-rtsp-2");
    EXPECT_EQ(draft.findings[0].detail, "Server challenged RTSP with 401 Unauthorized.");
    EXPECT_EQ(draft.findings[1].id, "rtsp-401-rtsp-3");
    EXPECT_EQ(draft.latest_offset_ms, 4.0);
}

TEST(SessionDraftOffsets, LatestOffsetIgnoresNaNOffsetsButReplacesNaN) {
    SessionDraft draft;
    draft.raise_latest_offset(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(draft.latest_offset_ms, 0.0);
    draft.latest_offset_ms = std::numeric_limits<double>::quiet_NaN();
    draft.raise_latest_offset(5.0);
    EXPECT_EQ(draft.latest_offset_ms, 5.0);
}

TEST(SessionDraftRtp, RecordLimitKeepsCountingAndFirstPacketStep) {
    SessionDraft draft;
    for (int i = 0; i < 25001; ++i) {
        draft.record_rtp_observation(observation("rtp-" + std::to_string(i + 1), 9000, 1400),
                                     std::vector<media::RtpStreamSnapshot>{}, true, 250.0);
    }
    EXPECT_EQ(draft.rtp_packet_count, 25001u);
    ASSERT_EQ(draft.rtp_packets.size(), 25000u);
    EXPECT_EQ(draft.rtp_packets.back().seq_index, 25000u);
    EXPECT_EQ(draft.telemetry_buckets.at(2).packet_count, 25001u);
    EXPECT_EQ(draft.frame_accumulators.at(0).packet_count, 25001u);
    EXPECT_EQ(draft.frame_accumulators.at(0).total_bytes, 25001u * 1400u);

    ASSERT_EQ(draft.handshake.size(), 1u);
    const model::HandshakeStep& step = draft.handshake[0];
    EXPECT_EQ(step.id, "hs-rtp-1");
    EXPECT_EQ(step.stage_label, "First RTP");
    EXPECT_EQ(step.summary, "SSRC 0x00abcdef \u00b7 PT 96 \u00b7 seq 4101");
    EXPECT_EQ(step.detail, "First RTP packet received (1400 bytes)");
    EXPECT_EQ(draft.first_rtp_offset_ms, 250.0);
}

// Only the windows a session can show are kept: kMaxTelemetrySpan after the
// earliest, which may still move back.
TEST(SessionDraftRtp, TelemetryKeepsOnlyTheWindowsASessionShows) {
    struct Step {
        double offset_ms;
        std::vector<std::uint64_t> kept;
    };
    const std::vector<Step> steps = {
        {5000.0, {50}},           {200000.0, {50}},  // far past the shown span
        {65000.0, {50, 650}},                        // the last shown window
        {65100.0, {50, 650}},                        // one past it
        {1000.0, {10, 50}},                          // an earlier start drops what it pushes out
        {61050.0, {10, 50, 610}}, {1e300, {10, 50, 610}},  // a saturated window
    };
    SessionDraft draft;
    for (const Step& step : steps) {
        draft.record_rtp_observation(observation("rtp", 0, 100),
                                     std::vector<media::RtpStreamSnapshot>{}, false,
                                     step.offset_ms);
        std::vector<std::uint64_t> kept;
        for (const auto& [window, bucket] : draft.telemetry_buckets) kept.push_back(window);
        EXPECT_EQ(kept, step.kept) << step.offset_ms;
    }
    EXPECT_EQ(draft.telemetry_buckets.at(50).packet_count, 1u);

    // The session still spans the windows up to the latest packet, empty
    // ones included, as far as it shows.
    const auto session = build_session(std::move(draft));
    ASSERT_EQ(session.telemetry.size(), kMaxTelemetrySpan + 1);
    EXPECT_EQ(session.telemetry.front().offset_ms, 1000.0);
    EXPECT_EQ(session.telemetry.back().offset_ms, 61000.0);
    EXPECT_EQ(session.telemetry[40].packet_count, 1u);
    EXPECT_EQ(session.telemetry[41].packet_count, 0u);
    EXPECT_EQ(session.telemetry.back().packet_count, 1u);

    // A capture whose only later packets fall past the span still shows the
    // whole span.
    SessionDraft sparse;
    for (const double offset_ms : {5000.0, 200000.0}) {
        sparse.record_rtp_observation(observation("rtp", 0, 100),
                                      std::vector<media::RtpStreamSnapshot>{}, false, offset_ms);
    }
    EXPECT_EQ(build_session(std::move(sparse)).telemetry.size(), kMaxTelemetrySpan + 1);
}

TEST(SessionDraftRtp, TelemetryTakesLossFromWarningsAndJitterFromSnapshots) {
    SessionDraft draft;
    media::RtpStreamSnapshot a;
    a.jitter_ms = 3.5;
    media::RtpStreamSnapshot b;
    b.jitter_ms = 7.25;
    draft.record_rtp_observation(
        observation("rtp-1", 0, 10, "sequence gap: expected 101, got 106, missing 5"), {a, b},
        false, 5.0);
    draft.record_rtp_observation(observation("rtp-2", 0, 10),
                                 std::vector<media::RtpStreamSnapshot>{}, false, 99.0);
    draft.record_rtp_observation(observation("rtp-3", 0, 10), {a}, false, -4.0);
    draft.record_rtp_observation(observation("rtp-4", 0, 10), {a}, false,
                                 std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(draft.current_max_jitter_ms, 3.5);
    EXPECT_EQ(draft.stream_snapshots.size(), 1u);
    const TelemetryBucket& bucket = draft.telemetry_buckets.at(0);
    EXPECT_EQ(draft.telemetry_buckets.size(), 1u);  // negative and NaN offsets fall in window 0
    EXPECT_EQ(bucket.packet_count, 4u);
    EXPECT_EQ(bucket.bytes, 40u);
    EXPECT_EQ(bucket.lost_packets, 5u);
    EXPECT_EQ(bucket.jitter_ms, 7.25);
    EXPECT_TRUE(draft.frame_accumulators.empty());  // not video
}

// The running peak must equal the fold over every stream after each packet,
// also when the loudest stream calms down or a new stream joins.
TEST(SessionDraftRtp, RunningJitterPeakFollowsEveryStream) {
    media::RtpAnalyzer analyzer;
    SessionDraft draft;
    std::uint32_t seed = 7;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    std::int64_t arrival_ms = 0;
    for (std::uint16_t i = 0; i < 600; ++i) {
        const std::uint32_t stream = i < 300 ? next() % 5 : 0;  // stream 0 alone at the end
        // Bursty arrivals first, then steady ones that let the jitter decay.
        arrival_ms += i < 300 ? static_cast<std::int64_t>(next() % 90) : 40;
        const auto packet = testing::rtp_packet({.sequence = i,
                                                 .rtp_timestamp = i * 3600u,
                                                 .ssrc = 0x1000u + stream,
                                                 .payload = {0x41, 0x00}});
        const std::string id = fmt::format("rtp-{}", i);
        auto seen = media::analyze_packet(analyzer, id, 0, packet,
                                          std::chrono::milliseconds(arrival_ms), "t");
        ASSERT_TRUE(seen);
        draft.record_analyzed_rtp(*seen, analyzer, false, static_cast<double>(arrival_ms));
        double fold = 0.0;
        for (const auto& snapshot : media::stream_snapshots(analyzer)) {
            fold = std::max(fold, snapshot.jitter_ms);
        }
        ASSERT_EQ(draft.current_max_jitter_ms, fold) << "packet " << i;
    }
    EXPECT_GT(draft.jitter_peak.value(), 0.0);
}

// Past the windows a session shows, packets only mark their stream; a packet
// that lands in a shown window again (a capture's clock stepping back) finds
// the peak of every stream as it stands then.
TEST(SessionDraftRtp, JitterPeakIsSettledWhenAShownWindowAsksForIt) {
    media::RtpAnalyzer analyzer;
    SessionDraft draft;
    std::int64_t arrival_ms = 0;
    const auto record = [&](std::uint16_t sequence, std::uint32_t ssrc, double offset_ms) {
        const auto packet = testing::rtp_packet({.sequence = sequence,
                                                 .rtp_timestamp = sequence * 3600u,
                                                 .ssrc = ssrc,
                                                 .payload = {0x41, 0x00}});
        auto seen = media::analyze_packet(analyzer, "rtp", 0, packet,
                                          std::chrono::milliseconds(arrival_ms), "t");
        ASSERT_TRUE(seen);
        draft.record_analyzed_rtp(*seen, analyzer, false, offset_ms);
    };
    record(0, 0xA, 0.0);
    record(0, 0xB, 0.0);
    // A minute and more later: no window is shown, the jitter of both moves.
    for (std::uint16_t i = 1; i < 200; ++i) {
        arrival_ms += i % 7 == 0 ? 95 : 3;
        record(i, i % 3 == 0 ? 0xA : 0xB, 70'000.0 + i);
    }
    arrival_ms += 40;
    record(200, 0xA, 500.0);  // window 5, shown
    double fold = 0.0;
    for (const auto& snapshot : media::stream_snapshots(analyzer))
        fold = std::max(fold, snapshot.jitter_ms);
    EXPECT_GT(fold, 0.0);
    EXPECT_EQ(draft.current_max_jitter_ms, fold);
    EXPECT_EQ(draft.telemetry_buckets.at(5).jitter_ms, fold);
}

TEST(SessionDraftRtp, JitterPeakIgnoresNaNAndNegativeValues) {
    JitterPeak peak;
    EXPECT_EQ(peak.value(), 0.0);
    peak.update(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(peak.value(), 0.0);
    peak.update(1, -2.0);
    EXPECT_EQ(peak.value(), 0.0);
    peak.update(0, 4.0);
    peak.update(3, 1.5);  // streams may be announced out of order
    EXPECT_EQ(peak.value(), 4.0);
    peak.update(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(peak.value(), 1.5);
}

// A flood of packets that each name a new SSRC keeps a constant cost per
// packet on the live road: the first kMaxTrackedStreams are analysed, the
// rest only counted.
TEST(LiveCapture, ManyDistinctStreams) {
    LiveCaptureState state;
    constexpr std::uint32_t kStreams = 20000;
    for (std::uint32_t i = 0; i < kStreams; ++i) {
        ingest_live_rtp_packet(state, i + 1, 0,
                               testing::rtp_packet({.sequence = 1, .ssrc = 0x40000000u + i}));
    }
    EXPECT_TRUE(state.draft.stream_snapshots.empty());  // copied once, at the end
    finish_live_capture(state, true);
    EXPECT_EQ(state.draft.rtp_packet_count, kMaxTrackedStreams);
    ASSERT_EQ(state.draft.stream_snapshots.size(), kMaxTrackedStreams);
    EXPECT_EQ(state.draft.stream_snapshots.back().ssrc, 0x40000000u + kMaxTrackedStreams - 1);
    EXPECT_EQ(state.draft.metadata.at("capture.untracked_streams"),
              std::to_string(kStreams - kMaxTrackedStreams));
    EXPECT_EQ(state.draft.metadata.at("capture.untracked_packets"),
              std::to_string(kStreams - kMaxTrackedStreams));
}

TEST(SessionDraftRtp, LossCountOfWarnings) {
    const std::vector<std::pair<std::optional<std::string>, std::uint32_t>> cases = {
        {std::nullopt, 0},
        {"sequence gap: expected 101, got 106, missing 5", 5},
        {"sequence gap: expected 101, got 101, missing 0", 1},
        {"sequence gap: expected 101, got 103 (3 packets lost)", 1},
        {"sequence gap: expected 1, got 2, missing +7 missing 9", 7},
        {"duplicate RTP sequence 7", 0},
        {"reordered RTP sequence 90, last in-order 100", 0},
        {"packets lost somewhere", 1},
        {"missing lots", 0},
    };
    for (const auto& [warning, expected] : cases) {
        EXPECT_EQ(warning_loss_count(warning), expected) << warning.value_or("none");
    }
}

TEST(SessionDraftRtp, UnwrapsTimestamps) {
    std::optional<FrameClock> clock;
    std::vector<std::int64_t> keys;
    for (std::uint32_t ts : {100u, 3700u, 3600u, 7300u})
        keys.push_back(unwrap_rtp_timestamp(clock, ts));
    EXPECT_EQ(keys, (std::vector<std::int64_t>{0, 3600, 3500, 7200}));

    std::optional<FrameClock> wrapping;
    EXPECT_EQ(unwrap_rtp_timestamp(wrapping, 4294967000u), 0);
    EXPECT_EQ(unwrap_rtp_timestamp(wrapping, 300u), 596);
}

// Every word counts wherever it stands, in any case, also inside or right
// after another word and in a kind longer than the lowering buffer.
TEST(SessionDraftText, NalKindFlagsFindEveryWord) {
    struct Case {
        std::string kind;
        bool keyframe, vps, sps, pps, non_idr_or_trail;
    };
    const Case cases[] = {
        {"fu-a-start", false, false, false, false, false},
        {"stap-a-sps", false, false, true, false, false},
        {"PPS", false, false, false, true, false},
        {"vps", false, true, false, false, false},
        {"nnon-idr", false, false, false, false, true},
        {"idr-non_idr", false, false, false, false, false},
        {"fu-start-idr/cra", true, false, false, false, false},
        {"cra", true, false, false, false, false},
        {"sppsps", false, false, true, true, false},
        {"trailing-vpsps", false, true, true, false, true},
        {"TRAIL_R", false, false, false, false, true},
        {"", false, false, false, false, false},
        {std::string(70, 'x') + "IDR", true, false, false, false, false},
        {std::string(70, 'x') + "non-idr-sps", false, false, true, false, true},
    };
    const auto expect_flags = [](const NalKindFlags& flags, const Case& c) {
        EXPECT_EQ(flags.keyframe, c.keyframe) << c.kind;
        EXPECT_EQ(flags.vps, c.vps) << c.kind;
        EXPECT_EQ(flags.sps, c.sps) << c.kind;
        EXPECT_EQ(flags.pps, c.pps) << c.kind;
        EXPECT_EQ(flags.non_idr_or_trail, c.non_idr_or_trail) << c.kind;
    };
    for (const Case& c : cases) expect_flags(classify_nal_kind(c.kind), c);
    // The cache answers the same on first sight, on a hit, and after other
    // kinds took its slots over; forwards and backwards mix hits and misses.
    NalKindCache cache;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) expect_flags(cache.classify(c.kind), c);
        for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
            expect_flags(cache.classify(it->kind), *it);
    }
}

TEST(SessionDraftText, KeyframeTextAndFmtpParameter) {
    for (std::string_view kind : {"idr", "stap-a-idr", "idr/cra", "fu-start-idr/cra", "IDR"}) {
        EXPECT_TRUE(is_keyframe_text(kind)) << kind;
    }
    for (std::string_view kind : {"non-idr", "NON_IDR", "sps", "trail"}) {
        EXPECT_FALSE(is_keyframe_text(kind)) << kind;
    }
    const std::optional<std::string> fmtp =
        "packetization-mode=1; Sprop-VPS = QAEM ;profile-level-id";
    EXPECT_EQ(fmtp_parameter(fmtp, "sprop-vps"), "QAEM");
    EXPECT_EQ(fmtp_parameter(fmtp, "packetization-mode"), "1");
    EXPECT_EQ(fmtp_parameter(fmtp, "profile-level-id"), std::nullopt);
    EXPECT_EQ(fmtp_parameter(std::nullopt, "sprop-vps"), std::nullopt);
}

TEST(SessionDraftNal, ParameterSetsAndFirstKeyframe) {
    SessionDraft draft;
    draft.record_nal_event(testing::nal("stap-a-sps", 1), 1.0);
    draft.record_nal_event(testing::nal("pps", 1), 1.0);
    draft.record_nal_event(testing::nal("non-idr", 1), 2.0);
    media::NalEvent idr = testing::nal("idr", 2);
    idr.summary = "H264 NALU type 5 (idr)";
    draft.record_nal_event(idr, 3.0);
    draft.record_nal_event(testing::nal("idr", 3), 4.0);
    EXPECT_EQ(draft.parameter_sets, (std::vector<std::string>{"SPS", "PPS"}));
    EXPECT_TRUE(draft.sps_in_band);
    EXPECT_EQ(draft.first_idr_offset_ms, 3.0);
    ASSERT_EQ(draft.handshake.size(), 1u);
    EXPECT_EQ(draft.handshake[0].id, "hs-idr-1");
    EXPECT_EQ(draft.handshake[0].summary, "H264 keyframe received");
    EXPECT_EQ(draft.handshake[0].detail, "H264 NALU type 5 (idr)");
    EXPECT_EQ(stored_nal_event_count(draft), 5u);
    EXPECT_EQ(draft.latest_offset_ms, 0.0);  // NAL events do not move it
}

// A flood of FU-A continuations without a start (each leaves an event, some
// 400 bytes once stored): the half on one timestamp
// fills one group up to its cap, the half on ever new timestamps stops at the
// groups that can become access units.
TEST(SessionDraftNal, EventsStayBoundedUnderAFragmentFlood) {
    SessionDraft draft;
    media::H264Depacketizer h264;
    media::configure(h264, {testing::video_track()});
    media::RtpPacketObservation obs = observation("rtp-1");
    obs.payload_type = 96;
    const Bytes continuation = {0x7c, 0x05, 0xaa};
    constexpr std::uint32_t kPackets = 200000;
    for (std::uint32_t i = 0; i < kPackets; ++i) {
        obs.rtp_timestamp = i < kPackets / 2 ? 3600u : i * 3600u;
        for (media::NalEvent& event : media::push(h264, obs, continuation)) {
            draft.record_nal_event(std::move(event), 0.0);
        }
    }
    const auto& groups = draft.nal_groups.groups();
    ASSERT_EQ(groups.size(), NalGroups::kMaxGroups);
    EXPECT_EQ(groups.begin()->second.event_count, NalGroups::kMaxEventsPerGroup);
    EXPECT_EQ(groups.begin()->second.shown_kinds.front(), "missing-fu-a-start");
    EXPECT_EQ(groups.begin()->second.packet_ids.size(), NalGroups::kMaxEventsPerGroup);
    EXPECT_EQ(stored_nal_event_count(draft),
              NalGroups::kMaxEventsPerGroup + NalGroups::kMaxGroups - 1);
    EXPECT_TRUE(draft.unstamped_nal_events.empty());
}

// Frame totals are kept for the frames that can still become access units.
TEST(SessionDraftRtp, FrameTotalsStayBounded) {
    SessionDraft without_events;  // video without NAL events: the hard cap
    for (std::uint32_t i = 0; i < 6000; ++i) {
        without_events.record_rtp_observation(observation("rtp", i * 3600u),
                                              std::vector<media::RtpStreamSnapshot>{}, true, 1.0);
    }
    EXPECT_EQ(without_events.frame_accumulators.size(), kMaxFrameAccumulators);
    EXPECT_EQ(without_events.frame_accumulators.rbegin()->first,
              static_cast<std::int64_t>(kMaxFrameAccumulators - 1) * 3600);

    SessionDraft with_events;  // once the groups are full, totals past them go
    for (std::uint32_t i = 0; i < 1000; ++i) {
        with_events.record_rtp_observation(observation("rtp", i * 3600u),
                                           std::vector<media::RtpStreamSnapshot>{}, true, 1.0);
        with_events.record_nal_event(testing::nal("non-idr", i * 3600u), 1.0);
    }
    EXPECT_EQ(with_events.frame_accumulators.size(), NalGroups::kMaxGroups);
    EXPECT_EQ(with_events.frame_accumulators.rbegin()->first,
              with_events.nal_groups.groups().rbegin()->first);
}

// Timestamps that go back take the place of the largest group, as in the build.
TEST(SessionDraftNal, EarlierTimestampsDisplaceTheLatestGroup) {
    SessionDraft draft;
    for (std::uint32_t i = 1; i <= NalGroups::kMaxGroups; ++i) {
        draft.record_nal_event(testing::nal("non-idr", 90000 + i * 3600u), 0.0);
    }
    draft.record_nal_event(testing::nal("idr", 90000), 0.0);                    // key -3600
    draft.record_nal_event(testing::nal("non-idr", 90000 + 361 * 3600u), 0.0);  // past the last
    const auto& groups = draft.nal_groups.groups();
    ASSERT_EQ(groups.size(), NalGroups::kMaxGroups);
    EXPECT_EQ(groups.begin()->first, -3600);
    EXPECT_EQ(groups.rbegin()->first, 358 * 3600);
}

Bytes with_start_codes(std::initializer_list<Bytes> units) {
    Bytes out;
    for (const Bytes& unit : units) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

TEST(SessionDraftAnnexB, RebuildsUnitsFromPacketisations) {
    struct Case {
        const char* name;
        const char* codec;
        std::vector<Bytes> payloads;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"single unit", "h264", {{0x41, 1, 2}}, with_start_codes({{0x41, 1, 2}})},
        {"STAP-A sizes 5 then 0",
         "H264",
         {{0x18, 0, 5, 0x41, 1, 2, 3, 4, 0, 0, 0x41}},
         with_start_codes({{0x41, 1, 2, 3, 4}})},
        {"STAP-A second size past the end",
         "h264",
         {{0x18, 0, 2, 0x41, 1, 0, 9, 0x41}},
         with_start_codes({{0x41, 1}})},
        {"FU-A start, middle, end",
         "h264",
         {{0x7c, 0x85, 1, 2}, {0x7c, 0x05, 3}, {0x7c, 0x45, 4}},
         [] {
             Bytes b = with_start_codes({{0x65}});
             b.insert(b.end(), {1, 2, 3, 4});
             return b;
         }()},
        {"reserved types", "h264", {{0x00, 1}, {0x19, 1}, {0x1d, 1}}, {}},
        {"short FU-A and STAP-A", "h264", {{0x7c}, {0x18, 0}}, {}},
        {"H.265 single unit and FU",
         "hevc",
         {{0x02, 0x01, 7}, {0x62, 0x01, 0x93, 8}, {0x62, 0x01, 0x53, 9}},
         [] {
             Bytes b = with_start_codes({{0x02, 0x01, 7}, {0x26, 0x01}});
             b.insert(b.end(), {8, 9});
             return b;
         }()},
        {"H.265 AP stops at a size below 2",
         "h265",
         {{0x60, 0x01, 0, 2, 0x40, 0x01, 0, 1, 0x42}},
         with_start_codes({{0x40, 0x01}})},
        {"unknown codec", "vp8x", {{0x41, 1}}, {}},
        {"empty payload", "h264", {{}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDraft draft;
        for (const Bytes& payload : c.payloads) draft.append_annex_b(c.codec, payload);
        EXPECT_EQ(draft.annex_b, c.expected);
    }
}

TEST(SessionDraftAnnexB, WritesAreAllOrNothingAtTheLimit) {
    SessionDraft draft;
    draft.annex_b.assign(kMaxAnnexBBytes - 4, 0xAA);
    draft.append_annex_b("h264", Bytes{0x41});  // 4 + 1 would pass the limit
    EXPECT_EQ(draft.annex_b.size(), kMaxAnnexBBytes - 4);
    draft.append_annex_b("h264",
                         Bytes{0x7c, 0x05, 1, 2, 3, 4});  // continuation fragment of 4 bytes
    EXPECT_EQ(draft.annex_b.size(), kMaxAnnexBBytes);
}

// A capture's import takes room for all its size can hold, once; the caps
// hold however large the file, and a sum that would overflow saturates.
TEST(SessionDraftReservation, ComesFromTheCaptureSizeWithinTheCaps) {
    constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t capture_bytes;
        std::size_t annex_b_bytes;
        std::size_t rtp_records;
    } cases[] = {
        {0, 0, 0},
        {15, 30, 0},
        {16, 32, 1},
        {1500, 3000, 93},
        {399'999, 799'998, 24'999},
        {400'000, 800'000, kMaxRtpPacketRecords},
        {kMaxAnnexBBytes / 2, kMaxAnnexBBytes, kMaxRtpPacketRecords},
        {kMaxAnnexBBytes / 2 + 1, kMaxAnnexBBytes, kMaxRtpPacketRecords},
        {std::uint64_t{2} << 30, kMaxAnnexBBytes, kMaxRtpPacketRecords},
        {kHuge / 2 + 1, kMaxAnnexBBytes, kMaxRtpPacketRecords},
        {kHuge, kMaxAnnexBBytes, kMaxRtpPacketRecords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture_bytes);
        EXPECT_EQ(annex_b_bytes_for_capture(c.capture_bytes), c.annex_b_bytes);
        EXPECT_EQ(rtp_records_for_capture(c.capture_bytes), c.rtp_records);
        SessionDraft draft;
        draft.reserve_for_capture(c.capture_bytes);
        EXPECT_EQ(draft.annex_b.capacity(), c.annex_b_bytes);
        EXPECT_EQ(draft.rtp_packets.capacity(), c.rtp_records);
        EXPECT_TRUE(draft.annex_b.empty());
        EXPECT_TRUE(draft.rtp_packets.empty());
    }
}

// Without a reservation (a live probe) the blocks start small and grow as
// they fill; past a reservation they still take what comes.
TEST(SessionDraftReservation, BlocksGrowByNeedWithoutOrPastIt) {
    SessionDraft live;
    live.append_annex_b("h264", Bytes{0x41, 1});
    live.record_rtp_observation(observation("rtp-1"), {}, true, 0.0);
    EXPECT_LE(live.annex_b.capacity(), std::size_t{4096});
    EXPECT_LE(live.rtp_packets.capacity() * sizeof(model::RtpPacketRecord), std::size_t{4096});

    SessionDraft small;
    small.reserve_for_capture(16);
    const Bytes unit(100, 0x41);
    small.append_annex_b("h264", unit);
    small.record_rtp_observation(observation("rtp-1"), {}, true, 0.0);
    small.record_rtp_observation(observation("rtp-2"), {}, true, 1.0);
    EXPECT_EQ(small.annex_b.size(), 104u);
    EXPECT_EQ(small.rtp_packets.size(), 2u);
}

TEST(SessionDraftAnnexB, NotesInBandParameterSetsAndKeepsFirstParsedSps) {
    SessionDraft draft;
    Bytes corrupt = testing::kSps320x240;
    corrupt.resize(6);
    draft.append_annex_b("h264", corrupt);
    EXPECT_FALSE(draft.sps_info);
    Bytes stap = {0x18, 0, static_cast<std::uint8_t>(testing::kSps320x240.size())};
    stap.insert(stap.end(), testing::kSps320x240.begin(), testing::kSps320x240.end());
    stap.insert(stap.end(), {0, static_cast<std::uint8_t>(testing::kPps.size())});
    stap.insert(stap.end(), testing::kPps.begin(), testing::kPps.end());
    draft.append_annex_b("h264", stap);
    ASSERT_TRUE(draft.sps_info);
    EXPECT_EQ(draft.sps_info->width, 320u);
    EXPECT_EQ(draft.sps_info->height, 240u);
    EXPECT_EQ(draft.parameter_sets, (std::vector<std::string>{"SPS", "PPS"}));
    EXPECT_TRUE(draft.sps_in_band);
    EXPECT_FALSE(draft.sps_in_sdp);
}

TEST(SessionDraftSdp, StoresSanitisedControlsAndSdpParameterSets) {
    rtsp::SdpMediaTrack h264 = testing::video_track("H264");
    h264.control = "rtsp://admin:secret@192.168.1.20/live?token=abc/trackID=1";
    h264.resolved_control = h264.control;
    h264.sps_b64 = base64::encode(testing::kSps320x240);
    h264.pps_b64 = " " + base64::encode(testing::kPps) + " ";
    h264.fmtp = "packetization-mode=1";
    rtsp::SdpMediaTrack h265 = testing::video_track("H265", 97);
    h265.control = "trackID=2";
    h265.resolved_control = "rtsp://user:pw@192.168.1.20/live/trackID=2";
    h265.fmtp =
        "sprop-vps=QAEMAf//AWAAAAMAAAMAAAMAAAMAlqwJ; sprop-sps=not base64!; sprop-pps=RAHA8vA8kA==";

    SessionDraft draft;
    draft.ingest_sdp_tracks({h264, h265});
    ASSERT_EQ(draft.sdp_tracks.size(), 2u);
    for (const model::SdpTrackSummary& track : draft.sdp_tracks) {
        ASSERT_TRUE(track.resolved_control);
        EXPECT_EQ(track.resolved_control->find("secret"), std::string::npos);
        EXPECT_EQ(track.resolved_control->find(":pw@"), std::string::npos);
    }
    EXPECT_EQ(draft.sdp_tracks[0].control->find("admin"), std::string::npos);
    EXPECT_EQ(draft.sdp_tracks[0].control, rtsp::sanitize_url(*h264.control));
    EXPECT_EQ(draft.sdp_tracks[1].control, "trackID=2");
    EXPECT_EQ(draft.sdp_tracks[0].vps_b64, std::nullopt);
    EXPECT_EQ(draft.sdp_tracks[1].vps_b64, "QAEMAf//AWAAAAMAAAMAAAMAAAMAlqwJ");
    EXPECT_EQ(draft.sdp_tracks[0].sps_b64, h264.sps_b64);

    EXPECT_TRUE(draft.sps_in_sdp);
    EXPECT_FALSE(draft.sps_in_band);
    EXPECT_EQ(draft.parameter_sets, (std::vector<std::string>{"SPS", "PPS", "VPS"}));
    ASSERT_TRUE(draft.sps_info);
    EXPECT_EQ(draft.sps_info->codec, "H264");
    // SPS and PPS of the first track, then VPS and PPS of the second; the SPS
    // that is not base64 is noted but not written.
    const Bytes vps = *base64::decode("QAEMAf//AWAAAAMAAAMAAAMAAAMAlqwJ");
    const Bytes pps265 = *base64::decode("RAHA8vA8kA==");
    EXPECT_EQ(draft.annex_b, with_start_codes({testing::kSps320x240, testing::kPps, vps, pps265}));
}

TEST(LiveCapture, FinishAddsOneNoMediaFinding) {
    for (const bool udp : {false, true}) {
        LiveCaptureState state;
        finish_live_capture(state, udp);
        finish_live_capture(state, udp);
        ASSERT_EQ(state.draft.findings.size(), 1u);
        const model::DiagnosticFinding& f = state.draft.findings[0];
        EXPECT_EQ(f.id, "no-rtp-after-play");
        EXPECT_EQ(f.boundary, udp ? model::Boundary::Transport : model::Boundary::Network);
        EXPECT_EQ(f.title, udp ? "PLAY succeeded but 0 UDP RTP packets arrived"
                               : "PLAY succeeded but 0 RTP packets arrived");
        EXPECT_EQ(f.confidence, 94);
    }
}

TEST(LiveCapture, UnfinishedFragmentsAreReportedInSsrcOrder) {
    LiveCaptureState state;
    media::configure(state.h264, {testing::video_track()});
    for (const std::uint32_t ssrc : {0x30000000u, 0x10000000u, 0x20000000u}) {
        ingest_live_rtp_packet(
            state, ssrc >> 28, 0,
            testing::rtp_packet({.sequence = 1, .ssrc = ssrc, .payload = {0x7c, 0x85, 1}}));
    }
    finish_live_capture(state, false);
    std::vector<std::string> summaries;
    for (const auto& event : state.draft.unstamped_nal_events) {
        if (event.kind == "incomplete-fu-a") summaries.push_back(event.summary);
    }
    EXPECT_EQ(summaries, (std::vector<std::string>{
                             "SSRC 0x10000000 FU-A for NAL type 5 never saw end fragment",
                             "SSRC 0x20000000 FU-A for NAL type 5 never saw end fragment",
                             "SSRC 0x30000000 FU-A for NAL type 5 never saw end fragment"}));
}

TEST(LiveCapture, IngestsPacketsThroughAnalyzerAndDepacketiser) {
    LiveCaptureState state;
    media::configure(state.h264, {testing::video_track()});
    ingest_live_rtp_packet(state, 1, 0,
                           testing::rtp_packet({.sequence = 10, .payload = testing::kSps320x240}));
    ingest_live_rtp_packet(state, 2, 0,
                           testing::rtp_packet({.sequence = 11, .payload = testing::kPps}));
    ingest_live_rtp_packet(state, 3, 0, Bytes{0x80, 0x60});  // refused: no trace
    ingest_live_rtp_packet(
        state, 4, 0,
        testing::rtp_packet({.sequence = 13, .rtp_timestamp = 12600, .payload = {0x65, 0x88}}));
    finish_live_capture(state, false);

    const SessionDraft& draft = state.draft;
    EXPECT_EQ(draft.rtp_packet_count, 3u);
    ASSERT_EQ(draft.rtp_packets.size(), 3u);
    EXPECT_EQ(draft.rtp_packets[2].id, "rtp-4");
    EXPECT_EQ(draft.rtp_packets[2].seq_index, 3u);
    EXPECT_EQ(draft.rtp_packets[2].warning, "sequence gap: expected 12, got 13, missing 1");
    EXPECT_EQ(stored_nal_event_count(draft), 3u);
    EXPECT_EQ(shown_nal_kinds(draft), (std::vector<std::string>{"sps", "pps", "idr"}));
    EXPECT_EQ(draft.stream_snapshots.size(), 1u);
    EXPECT_TRUE(draft.first_idr_offset_ms);
    EXPECT_TRUE(draft.findings.empty());
    EXPECT_EQ(draft.parameter_sets, (std::vector<std::string>{"SPS", "PPS"}));
    EXPECT_EQ(draft.sps_info->width, 320u);
}

}  // namespace
}  // namespace ondrel::capture
