/*
 * Hand-made NAL events, RTP observations, telemetry buckets and stream snapshots go into a
 * SessionDraft, and the tests check what build_session derives from it. The draft is moved in, and
 * the access units, video spec, telemetry, stream metrics and findings are read from the returned
 * session. Tests share no state, as each builds its own drafts. Recording order matters, because a
 * unit lists its kinds and packet ids in the order its events were recorded. Most expected times
 * follow from the 90 kHz RTP video clock, where 3600 ticks are 40 ms, or one frame at 25 fps.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <ondrel/capture/session_build.hpp>
#include <ondrel/diagnosis/diagnosis.hpp>

#include "capture_test_support.hpp"

namespace ondrel::capture {
namespace {

using model::FrameKind;
using testing::nal;

// One video packet per NAL event so that the frame totals know every key.
SessionDraft draft_with_events(const std::vector<media::NalEvent>& events) {
    // No RTP observation is recorded here and the events all carry offset 0.0, so sizes and
    // offsets in a session built from this draft cannot come from packets.
    SessionDraft draft;
    for (const media::NalEvent& event : events) draft.record_nal_event(event, 0.0);
    return draft;
}

// Seven events make three units: timestamps 3000, 6600 and 10200 open one each, and the event
// without a timestamp opens none.
TEST(SessionBuild, GroupsEventsByTimestampInKeyOrder) {
    auto draft = draft_with_events({nal("sps", 3000, "rtp-1"), nal("pps", 3000, "rtp-1"),
                                    nal("idr", 6600, "rtp-2"), nal("idr", 6600, "rtp-2"),
                                    nal("non-idr", 10200, "rtp-3"), nal("non-idr", 6600, "rtp-4"),
                                    nal("incomplete-fu-a", std::nullopt, "rtp-9")});
    const model::StreamSession session = build_session(std::move(draft));
    ASSERT_EQ(session.access_units.size(), 3u);
    const model::AccessUnitFrame& first = session.access_units[0];
    EXPECT_EQ(first.kind, FrameKind::ParameterSet);
    EXPECT_EQ(first.nal_summary, "sps + pps");
    EXPECT_TRUE(first.has_parameter_set);
    // Unknown to the frame totals: placeholder size and timing.
    EXPECT_EQ(first.total_bytes, 1200u);
    // Both events name rtp-1, yet the count is 2: without packet totals a repeated id counts
    // again.
    EXPECT_EQ(first.packet_count, 2u);
    EXPECT_EQ(session.access_units[1].kind, FrameKind::KeyframeIdr);
    // The late non-idr with the older timestamp joined the keyframe's unit.
    EXPECT_EQ(session.access_units[1].nal_summary, "idr + idr + non-idr");
    EXPECT_EQ(session.access_units[1].packet_ids,
              (std::vector<std::string>{"rtp-2", "rtp-2", "rtp-4"}));
    // The events were recorded at 0.0, so this is not their recording time. The unit lies 6600 -
    // 3000 = 3600 ticks after the first, which is 40 ms.
    EXPECT_EQ(session.access_units[1].offset_ms, 40.0);
    EXPECT_EQ(session.access_units[2].rtp_timestamp, 10200u);
}

// A picture outranks parameter sets, an IDR or CRA gives a keyframe, and a unit with neither
// picture nor parameter set falls back to PredictedP. Aggregation and fragment names such as
// "ap-vps" and "fu-start-idr/cra" count like the plain kinds.
TEST(SessionBuild, KindOfAccessUnit) {
    const std::vector<std::pair<std::vector<std::string>, FrameKind>> cases = {
        {{"sps", "pps", "idr"}, FrameKind::KeyframeIdr},
        {{"sps", "pps"}, FrameKind::ParameterSet},
        {{"sps", "pps", "non-idr"}, FrameKind::PredictedP},
        {{"vps", "sps", "pps"}, FrameKind::ParameterSet},
        {{"vps", "sps", "pps", "trail"}, FrameKind::PredictedP},
        {{"ap-vps", "fu-start-idr/cra"}, FrameKind::KeyframeIdr},
        {{"sei"}, FrameKind::PredictedP},
    };
    for (const auto& [kinds, expected] : cases) {
        std::vector<media::NalEvent> events;
        for (const std::string& kind : kinds) events.push_back(nal(kind, 90000));
        // Without it the unit under test would be the last one, and a last unit of parameter sets
        // or an SEI alone is dropped, leaving nothing to check.
        events.push_back(nal("non-idr", 93600));  // a picture after it
        const auto session = build_session(draft_with_events(events));
        ASSERT_EQ(session.access_units.size(), 2u);
        EXPECT_EQ(session.access_units[0].kind, expected) << kinds.back();
    }
}

// The end of a capture cuts an access unit from its picture: what came of it
// (a delimiter, parameter sets, an SEI) is no frame. A last access unit with
// any other kind may hold a picture and stays.
TEST(SessionBuild, ALastAccessUnitWithoutAPictureIsNoFrame) {
    // The flag says whether a last unit made of these kinds stays. The upper-case STAP-A-SPS shows
    // that the match ignores case.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{"aud"}, false},
        {{"aud", "sps", "pps"}, false},
        {{"STAP-A-SPS", "stap-a-pps", "sei"}, false},
        {{"ap-vps", "ap-sps", "ap-pps", "aud"}, false},
        {{"fu-start-sei", "fu-end-sei"}, false},
        {{"aud", "non-idr"}, true},
        {{"aud", "idr", "fu-a-start"}, true},
        {{"fu-start-trail", "fu-end-trail"}, true},
        {{"other"}, true},
        {{"missing-fu-a-start"}, true},
    };
    for (const auto& [kinds, frame] : cases) {
        SCOPED_TRACE(kinds.front() + " + " + kinds.back());
        std::vector<media::NalEvent> events{nal("sps", 0), nal("pps", 0), nal("idr", 0),
                                            nal("non-idr", 3600)};
        for (const std::string& kind : kinds) events.push_back(nal(kind, 7200));
        const auto session = build_session(draft_with_events(events));
        // The units at 0 and 3600 are there in any case; the one at 7200 adds a third if it stays.
        // total_frames has to follow the drop too.
        const std::size_t frames = frame ? 3 : 2;
        EXPECT_EQ(session.access_units.size(), frames);
        EXPECT_EQ(session.video_spec.total_frames, frames);
    }
    // Parameter sets with a timestamp of their own before the picture stay.
    const auto session =
        build_session(draft_with_events({nal("sps", 0), nal("pps", 0), nal("idr", 3600)}));
    ASSERT_EQ(session.access_units.size(), 2u);
    EXPECT_EQ(session.access_units[0].kind, FrameKind::ParameterSet);
}

// Past the four kinds the summary shows, every event still counts: its kind
// (case-blind) for the unit's kind, its packet id and its detail.
TEST(SessionBuild, EventsPastTheShownKindsStillCount) {
    auto draft = draft_with_events({
        nal("STAP-A-SPS", 90000, "rtp-1"),
        nal("pps", 90000, "rtp-1"),
        nal("sei", 90000, std::nullopt, "late SEI"),
        nal("aud", 90000, "rtp-2"),
        nal("sei", 90000, "rtp-3", "H264 FU-A fragment incomplete"),
        nal("Non-IDR", 90000, "rtp-4"),
    });
    const auto session = build_session(std::move(draft));
    // This unit is also the last one, so it survives through its sixth event alone: the other five
    // are parameter sets, SEIs and a delimiter, which hold no picture.
    ASSERT_EQ(session.access_units.size(), 1u);
    const model::AccessUnitFrame& unit = session.access_units[0];
    // The first four events are shown, not four distinct kinds: a repeat takes a place of its own,
    // as in "idr + idr + non-idr" above.
    EXPECT_EQ(unit.nal_summary, "STAP-A-SPS + pps + sei + aud");
    EXPECT_TRUE(unit.has_parameter_set);
    EXPECT_EQ(unit.kind, FrameKind::PredictedP);
    EXPECT_EQ(unit.packet_ids,
              (std::vector<std::string>{"rtp-1", "rtp-1", "rtp-2", "rtp-3", "rtp-4"}));
    EXPECT_EQ(unit.warnings,
              (std::vector<std::string>{"late SEI", "H264 FU-A fragment incomplete"}));
    // The flag comes from the detail text, since the event that carries it is a plain "sei".
    EXPECT_TRUE(unit.fragment_incomplete);
    // Six events, but one has no packet id; the repeated rtp-1 counts twice.
    EXPECT_EQ(unit.packet_count, 5u);
}

// Corruption starts at a lossy frame and carries on through the predicted frames until a keyframe
// arrives without loss. A lossy keyframe does not end it but starts it again, so frames 2, 3, 6
// and 7 are marked.
TEST(SessionBuild, LossCorruptsUntilACleanKeyframe) {
    // keyframe, lossless P, lossy P, P, keyframe, P ; then a lossy keyframe and a P.
    const std::vector<std::pair<std::string, bool>> frames = {
        {"idr", false}, {"non-idr", false}, {"non-idr", true}, {"non-idr", false},
        {"idr", false}, {"non-idr", false}, {"idr", true},     {"non-idr", false}};
    SessionDraft draft;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string id = "rtp-" + std::to_string(i + 1);
        const auto ts = static_cast<std::uint32_t>(3600 * i);
        auto obs = testing::observation(id, ts, 500,
                                        frames[i].second
                                            ? std::optional<std::string>("duplicate RTP sequence 4")
                                            : std::nullopt);
        draft.record_rtp_observation(obs, std::vector<media::RtpStreamSnapshot>{}, true,
                                     40.0 * static_cast<double>(i));
        // Frame 1 gets an incomplete fragment but no loss: it must show the flag and the warning
        // without being marked corrupted.
        const std::optional<std::string> detail =
            i == 1 ? std::optional<std::string>("H264 FU-A fragment incomplete") : std::nullopt;
        draft.record_nal_event(nal(frames[i].first, ts, id, detail), 0.0);
    }
    const auto session = build_session(std::move(draft));
    ASSERT_EQ(session.access_units.size(), frames.size());
    std::vector<bool> corrupted;
    for (const auto& unit : session.access_units) corrupted.push_back(unit.gop_corrupted);
    EXPECT_EQ(corrupted, (std::vector<bool>{false, false, true, true, false, false, true, true}));
    EXPECT_EQ(session.access_units[2].warnings,
              std::vector<std::string>{"RTP sequence gap on this frame"});
    EXPECT_EQ(session.access_units[3].warnings,
              std::vector<std::string>{"Corrupted due to prior reference-frame packet loss"});
    EXPECT_TRUE(session.access_units[1].fragment_incomplete);
    EXPECT_EQ(session.access_units[1].warnings,
              std::vector<std::string>{"H264 FU-A fragment incomplete"});
    EXPECT_EQ(session.access_units[3].total_bytes, 500u);
    // Frame 3 was observed at 3 * 40 ms. The NAL events are recorded at 0.0, so a unit whose
    // packets are known takes its offset from them.
    EXPECT_EQ(session.access_units[3].offset_ms, 120.0);
    EXPECT_EQ(session.video_spec.corrupted_frames, 4u);
    EXPECT_EQ(session.video_spec.idr_count, 3u);
    // Keyframes stand at 0, 4 and 6, and the 4-frame distance is the one reported: 4 * 3600 =
    // 14400 ticks, or 160 ms.
    EXPECT_EQ(session.video_spec.gop_frames, 4u);
    EXPECT_EQ(session.video_spec.gop_ms, 160.0);
}

TEST(SessionBuild, KeepsAtMost360AccessUnits) {
    std::vector<media::NalEvent> events;
    for (std::uint32_t i = 0; i < 500; ++i)
        events.push_back(nal(i % 50 == 0 ? "idr" : "non-idr", i * 3600));
    const auto session = build_session(draft_with_events(events));
    EXPECT_EQ(session.access_units.size(), 360u);
    EXPECT_EQ(session.video_spec.total_frames, 360u);
    // This shows which end is cut. Keyframes fall on multiples of 50, so the first 360 units hold
    // eight (0 to 350), while the last 360 would hold seven (150 to 450).
    EXPECT_EQ(session.video_spec.idr_count, 8u);
    EXPECT_EQ(session.video_spec.fps_estimate, 25.0);
}

// The timestamps wrap at index 25. Sorted by their raw 32-bit value, the nine units from there on
// would come first and the keyframes would stand 4 apart instead of 30.
TEST(SessionBuild, GopAcrossATimestampWrap) {
    // Keyframes at indices 3 and 33, 9999 ticks apart across the 32-bit wrap.
    const std::uint32_t first_key = 4294967296u - 7296u;
    std::vector<media::NalEvent> events;
    for (std::uint32_t i = 0; i < 34; ++i) {
        const std::uint32_t ts = i < 3 ? first_key - (3 - i) * 333u : first_key + (i - 3) * 333u;
        // The last keyframe is set by hand: 7296 ticks up to the wrap and 2703 after it make 9999,
        // or 111.1 ms. The regular step would give 9990 ticks, or 111.0 ms.
        events.push_back(nal(i == 3 || i == 33 ? "idr" : "non-idr", i == 33 ? 2703u : ts));
    }
    const auto spec = build_session(draft_with_events(events)).video_spec;
    EXPECT_EQ(spec.gop_frames, 30u);
    ASSERT_TRUE(spec.gop_ms);
    EXPECT_EQ(fmt::format("{:.1f}", *spec.gop_ms), "111.1");
}

TEST(SessionBuild, FrameRateEstimate) {
    // A span of 9000 ticks (100 ms) gives no estimate, while 9090 ticks (101 ms) does: 3 intervals
    // * 90000 / 9090 = 29.703, rounded to one decimal. Intervals are counted, not frames, so four
    // stamps make three.
    const std::vector<std::pair<std::vector<std::uint32_t>, std::optional<double>>> cases = {
        {{0, 3000, 6000, 9000}, std::nullopt},
        {{0, 3000, 6000, 9090}, 29.7},
        {{0, 3600, 7200, 10800}, 25.0},
        {{0, 3600, 7200}, std::nullopt},
    };
    for (const auto& [stamps, expected] : cases) {
        std::vector<media::NalEvent> events;
        for (std::uint32_t ts : stamps) events.push_back(nal("non-idr", ts));
        EXPECT_EQ(build_session(draft_with_events(events)).video_spec.fps_estimate, expected);
    }
    std::vector<media::NalEvent> many;
    // Frames 1 ms apart would work out at 1000 fps; the estimate is capped at 240.
    for (std::uint32_t i = 0; i < 360; ++i) many.push_back(nal("non-idr", i * 90));
    EXPECT_EQ(build_session(draft_with_events(many)).video_spec.fps_estimate, 240.0);
}

// Windows are numbered in steps of 100 ms and the series starts at the first one used, here 5. It
// then runs to window 605 at most, so window 900 falls outside.
TEST(SessionBuild, TelemetrySpansAtMost601Windows) {
    SessionDraft draft;
    draft.telemetry_buckets[5] = {12500, 3, 1, 2.5};
    draft.telemetry_buckets[900] = {100, 1, 0, 0.0};
    const auto session = build_session(std::move(draft));
    ASSERT_EQ(session.telemetry.size(), 601u);
    EXPECT_EQ(session.telemetry.front().offset_ms, 500.0);
    // 12500 bytes are 100000 bits, and over 100 ms that is 1000 kbps.
    EXPECT_EQ(session.telemetry.front().bitrate_kbps, 1000.0);
    EXPECT_EQ(session.telemetry.front().lost_packets, 1u);
    EXPECT_EQ(session.telemetry.back().offset_ms, 60500.0);
    // Windows without traffic between used ones are filled with zeros, so the points stay evenly
    // spaced.
    const model::TelemetryPoint empty{600.0, 0.0, 0.0, 0, 0};
    EXPECT_EQ(session.telemetry[1], empty);
}

// The peak is the larger of the stream's own bitrate and the highest telemetry window. The windows
// belong to the whole session, so both streams are held against the same 2500 kbps: it lifts the
// slow one and leaves the fast one at 3000.
TEST(SessionBuild, StreamMetricsTakeTheTelemetryPeak) {
    media::RtpStreamSnapshot slow;
    slow.stream_id = "ssrc-0001e240";
    slow.ssrc = 123456;
    slow.packet_count = 612;
    slow.lost_packets = 6;
    slow.bitrate_bps = 2000000.0;
    media::RtpStreamSnapshot fast = slow;
    fast.stream_id = "ssrc-00000001";
    fast.bitrate_bps = 3000000.0;
    fast.lost_packets = 0;

    SessionDraft draft;
    draft.stream_snapshots = {slow, fast};
    draft.telemetry_buckets[0] = {31250, 10, 0, 0.0};  // 2500 kbps
    const auto session = build_session(std::move(draft));
    ASSERT_EQ(session.rtp_metrics.size(), 2u);
    EXPECT_EQ(session.rtp_metrics[0].bitrate_kbps, 2000.0);
    EXPECT_EQ(session.rtp_metrics[0].peak_bitrate_kbps, 2500.0);
    // Lost packets are part of the whole: 6 * 100 / (612 + 6).
    EXPECT_DOUBLE_EQ(session.rtp_metrics[0].loss_ratio_pct, 600.0 / 618.0);
    EXPECT_EQ(session.rtp_metrics[1].peak_bitrate_kbps, 3000.0);
    EXPECT_EQ(session.rtp_metrics[1].loss_ratio_pct, 0.0);

    SessionDraft quiet;
    // With no telemetry the stream's own bitrate is the peak.
    quiet.stream_snapshots = {slow};
    EXPECT_EQ(build_session(std::move(quiet)).rtp_metrics[0].peak_bitrate_kbps, 2000.0);
}

// The SDP video track comes first, then the SPS, then the NAL events. The first draft sets SDP
// against a contradicting SPS, and also needs the audio track passed over, "VIDEO" matched without
// regard to case and "h265" put in upper case.
TEST(SessionBuild, CodecChoice) {
    SessionDraft sdp_h265;
    model::SdpTrackSummary audio;
    audio.media = "audio";
    audio.codec = "PCMU";
    model::SdpTrackSummary video;
    video.media = "VIDEO";
    video.codec = "h265";
    sdp_h265.sdp_tracks = {audio, video};
    sdp_h265.sps_info = media::SpsInfo{};
    sdp_h265.sps_info->codec = "H264";
    EXPECT_EQ(build_session(std::move(sdp_h265)).video_spec.codec, "H265");

    SessionDraft from_sps;
    from_sps.sps_info = media::SpsInfo{};
    from_sps.sps_info->codec = "H264";
    from_sps.sps_info->width = 640;
    from_sps.sps_info->fps_estimate = 29.97;
    from_sps.record_nal_event(nal("non-idr", 0), 0);
    const auto spec = build_session(std::move(from_sps)).video_spec;
    EXPECT_EQ(spec.codec, "H264");
    EXPECT_EQ(spec.width, 640u);
    // A single unit has no interval to measure, so the rate can only be the one from the SPS.
    EXPECT_EQ(spec.fps_estimate, 29.97);

    SessionDraft from_nal;
    from_nal.record_nal_event(nal("idr", 0), 0);
    EXPECT_EQ(build_session(std::move(from_nal)).video_spec.codec, "H264");
}

TEST(SessionBuild, EmptyDraftGivesTheInconclusiveEmptySession) {
    SessionDraft draft;
    draft.session_id = "pcap-x";
    const auto session = build_session(std::move(draft));
    EXPECT_EQ(session.session_id, "pcap-x");
    EXPECT_EQ(session.video_spec.codec, "unknown");
    EXPECT_TRUE(session.access_units.empty());
    EXPECT_TRUE(session.telemetry.empty());
    EXPECT_EQ(session.duration_ms, 0.0);
    EXPECT_FALSE(session.video_spec.fps_estimate);
    EXPECT_TRUE(session.created_at.ends_with("+00:00"));
    // build_session stores the findings of the diagnosis, so diagnosing the finished session again
    // must give the same list, even with nothing captured.
    EXPECT_EQ(diagnosis::diagnose_session(session).findings, session.findings);
}

}  // namespace
}  // namespace ondrel::capture
