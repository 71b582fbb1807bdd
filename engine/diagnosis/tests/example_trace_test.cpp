/*
 * Pins the built-in example session and its healthy baseline to exact values, so that a change in
 * the generated media, transcript or diagnosis shows up here. generate_example_media produces
 * access units, RTP packets and telemetry, with a loss burst when its argument is true and without
 * one when it is false. The two session builders are checked for their records and for what
 * diagnose_session concludes from them. Many numbers depend on each other: lost packets, corrupted
 * frames and finding texts describe the same burst, so they have to change together.
 */
#include <ondrel/diagnosis/example_trace.hpp>

#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/diagnosis.hpp>

namespace ondrel::diagnosis {
namespace {

using model::FrameKind;
using model::Severity;
using ::testing::ElementsAre;

// The fixed created_at matters because a clock reading would make two builds differ and would
// break the comparisons between example and baseline.
TEST(ExampleTrace, BuildersAreDeterministic) {
    EXPECT_EQ(build_example_session(), build_example_session());
    EXPECT_EQ(build_sample_baseline(), build_sample_baseline());
    EXPECT_EQ(build_example_session().created_at, "2026-11-28T12:00:00Z");
}

TEST(ExampleTrace, ExampleHoldsTheExpectedRecords) {
    const model::StreamSession s = build_example_session();
    EXPECT_EQ(s.handshake.size(), 8u);
    EXPECT_EQ(s.messages.size(), 6u);
    EXPECT_EQ(s.sdp_tracks.size(), 2u);
    EXPECT_EQ(s.rtcp_packets.size(), 3u);
    EXPECT_EQ(s.rtp_metrics.size(), 1u);
    EXPECT_EQ(s.telemetry.size(), 50u);
    ASSERT_EQ(s.access_units.size(), 64u);
    ASSERT_EQ(s.rtp_packets.size(), 120u);
    // Packet ids and seq_index count from 1 while vector positions and access unit indexes count
    // from 0, so rtp_packets[43] is "rtp-44".
    for (std::size_t i = 0; i < s.rtp_packets.size(); ++i) {
        EXPECT_EQ(s.rtp_packets[i].id, "rtp-" + std::to_string(i + 1));
        EXPECT_EQ(s.rtp_packets[i].seq_index, i + 1);
    }
    std::vector<std::uint64_t> idr;
    for (const auto& f : s.access_units) {
        if (f.kind == FrameKind::KeyframeIdr) {
            idr.push_back(f.index);
            EXPECT_TRUE(f.has_parameter_set);
        } else {
            EXPECT_FALSE(f.has_parameter_set);
        }
    }
    // Keyframes come every 25 frames, which puts the third at 50 and leaves 14 units, 50 to 63, in
    // the last group.
    EXPECT_THAT(idr, ElementsAre(0u, 25u, 50u));
    EXPECT_EQ(s.metadata.at("remote"), "192.168.1.64:554");
    EXPECT_EQ(s.handshake[2].detail.size(), 74u);
}

TEST(ExampleTrace, FrameShapes) {
    const ExampleMedia media = generate_example_media(true);
    const auto& f = media.access_units;
    EXPECT_EQ(f[0].total_bytes, 68400u);
    // packet_count is a property of the frame and not the length of packet_ids: this frame claims
    // 50 packets but is backed by three packet records.
    EXPECT_EQ(f[0].packet_count, 50u);
    EXPECT_EQ(f[1].kind, FrameKind::PredictedP);
    EXPECT_EQ(f[1].total_bytes, 18017u);
    EXPECT_EQ(f[2].kind, FrameKind::BidirectionalB);
    EXPECT_EQ(f[2].total_bytes, 8866u);
    EXPECT_EQ(f[2].nal_summary, "Non-IDR B-Slice");
    EXPECT_EQ(f[14].kind, FrameKind::PredictedP);
    EXPECT_EQ(f[50].kind, FrameKind::KeyframeIdr);
    // Keyframes grow by 4200 bytes each time; frame 50 is two keyframes after frame 0, giving
    // 76800.
    EXPECT_EQ(f[50].total_bytes, 68400u + 4200u * 2);
    EXPECT_EQ(f[63].offset_ms, 63 * 40.0 + 142.0);
    // 3600 ticks per frame is 40 ms on the 90 kHz RTP video clock, in step with the 40 ms offsets
    // above.
    EXPECT_EQ(f[63].rtp_timestamp, 90000u + 3600u * 63);
    // Three packets per frame up to frame 27, one after; marker on the last.
    EXPECT_THAT(f[27].packet_ids, ElementsAre("rtp-82", "rtp-83", "rtp-84"));
    EXPECT_THAT(f[28].packet_ids, ElementsAre("rtp-85"));
    const auto& p = media.rtp_packets;
    // Index 82 is "rtp-83", the middle packet of frame 27; index 83 is the last one, with the
    // marker and the shorter payload.
    EXPECT_EQ(p[82].offset_ms, 1.4 + f[27].offset_ms);
    EXPECT_FALSE(p[82].marker);
    EXPECT_EQ(p[82].payload_size, 1380u);
    EXPECT_TRUE(p[83].marker);
    EXPECT_EQ(p[83].payload_size, 940u);
}

TEST(ExampleTrace, LossBurstAndHealthySeries) {
    const ExampleMedia lossy = generate_example_media(true);
    const ExampleMedia clean = generate_example_media(false);
    // Without loss, 120 packets run from 4101 to 4101 + 119 = 4220. The burst skips six numbers,
    // so the lossy series ends at 4226 with the same number of records.
    EXPECT_EQ(lossy.rtp_packets.front().sequence, 4101);
    EXPECT_EQ(lossy.rtp_packets.back().sequence, 4226);
    EXPECT_EQ(clean.rtp_packets.back().sequence, 4220);

    std::vector<std::string> warned;
    for (const auto& p : lossy.rtp_packets) {
        if (p.warning) warned.push_back(p.id + ": " + *p.warning);
    }
    // The first gap moves later numbers up by 3: rtp-44 would be 4101 + 43 = 4144 but carries
    // 4147. Two packets on, rtp-47 is expected at 4150 and carries 4153.
    EXPECT_THAT(warned,
                ElementsAre("rtp-44: sequence gap: expected 4144, got 4147 (3 packets lost)",
                            "rtp-47: sequence gap: expected 4150, got 4153 (3 packets lost)"));
    EXPECT_TRUE(std::none_of(clean.rtp_packets.begin(), clean.rtp_packets.end(),
                             [](const auto& p) { return p.warning.has_value(); }));

    std::vector<std::uint64_t> corrupted;
    for (const auto& f : lossy.access_units) {
        if (f.gop_corrupted) corrupted.push_back(f.index);
        // At three packets per frame, rtp-44 falls in frame 14 and rtp-47 in frame 15, so these
        // two lose data themselves. Frames 16 to 24 are corrupted only through their references,
        // until the keyframe at 25 ends the cascade: 24 - 14 + 1 = 11 frames.
        EXPECT_EQ(f.local_loss, f.index == 14 || f.index == 15);
        EXPECT_EQ(f.fragment_incomplete, f.local_loss);
    }
    EXPECT_EQ(corrupted.size(), 11u);
    EXPECT_EQ(corrupted.front(), 14u);
    EXPECT_EQ(corrupted.back(), 24u);
    EXPECT_THAT(lossy.access_units[16].warnings,
                ElementsAre("Reference-frame loss cascade until next IDR recovery (#25)"));
    for (const auto& f : clean.access_units) {
        EXPECT_FALSE(f.gop_corrupted || f.local_loss || f.fragment_incomplete);
        EXPECT_TRUE(f.warnings.empty());
    }
}

TEST(ExampleTrace, Telemetry) {
    auto peak = [](const std::vector<model::TelemetryPoint>& points) {
        // max_element returns the first of equal peaks and the lambda returns a copy of that
        // point. An empty vector would make the dereference invalid.
        return *std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
            return a.jitter_ms < b.jitter_ms;
        });
    };
    const ExampleMedia lossy = generate_example_media(true);
    const ExampleMedia clean = generate_example_media(false);
    EXPECT_DOUBLE_EQ(peak(lossy.telemetry).jitter_ms, 28.2);
    EXPECT_EQ(peak(lossy.telemetry).offset_ms, 750.0);
    EXPECT_DOUBLE_EQ(peak(clean.telemetry).jitter_ms, 3.1);
    std::uint32_t lost = 0;
    for (const auto& t : lossy.telemetry) lost += t.lost_packets;
    // The loss spread over the telemetry points has to add up to the two sequence gaps of three.
    EXPECT_EQ(lost, 6u);
    EXPECT_EQ(lossy.telemetry[2].packet_count, 18u);
    EXPECT_EQ(lossy.telemetry[2].bitrate_kbps, 4950.0 + 194);
    // Point 13 gives 2420 + 69 = 2489 kbps with the burst and 3420 + 263 = 3683 without it, so the
    // lossy series shows a dip here.
    EXPECT_EQ(lossy.telemetry[13].bitrate_kbps, 2420.0 + 689 % 310);
    EXPECT_EQ(clean.telemetry[13].bitrate_kbps, 3420.0 + 1703 % 480);
}

TEST(ExampleTrace, TranscriptTextsAndBytes) {
    const model::StreamSession s = build_example_session();
    std::vector<std::size_t> lengths;
    for (const auto& m : s.messages) lengths.push_back(m.raw_redacted.size());
    // Lengths are in bytes, with each CRLF counting as two, so any edit to a header or to a
    // redaction marker moves them.
    EXPECT_THAT(lengths, ElementsAre(100u, 100u, 102u, 430u, 120u, 95u));
    EXPECT_EQ(s.messages[3].body_length, 350u);
    EXPECT_EQ(s.messages[0].raw_redacted,
              "OPTIONS rtsp://192.168.1.64:554/Streaming/Channels/101 RTSP/1.0\r\n"
              "CSeq: 1\r\nUser-Agent: Ondrel/2.0\r\n\r\n");
    EXPECT_EQ(s.messages[2].headers[1].second, "Digest realm=\"IP Camera\", nonce=\"[REDACTED]\"");
    EXPECT_EQ(s.messages[4].session, "7842A91F;timeout=60");
    EXPECT_EQ(s.messages[5].related_method, "PLAY");
    EXPECT_EQ(s.messages[0].content_type, std::nullopt);

    const auto& video = s.sdp_tracks[0];
    EXPECT_EQ(video.sps_b64, "Z2QAKKzZQHgCJ+XARAAAAwAEAAADAMo8YMZY");
    EXPECT_EQ(video.pps_b64, "aOvssiw=");
    // The sprop list must repeat the SPS and PPS strings above, joined by a comma. In
    // profile-level-id, 64 hex is 100, the High profile, and 28 hex is 40, level 4.0, which
    // matches the video spec test.
    EXPECT_EQ(video.fmtp,
              "packetization-mode=1; profile-level-id=640028; "
              "sprop-parameter-sets=Z2QAKKzZQHgCJ+XARAAAAwAEAAADAMo8YMZY,aOvssiw=");
    EXPECT_EQ(s.sdp_tracks[1].fmtp, std::nullopt);
    EXPECT_EQ(s.sdp_tracks[1].resolved_control,
              "rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=2");

    // The stream is one 557-byte block written three times, 3 * 557 = 1671. The ASSERT also
    // protects the iterator arithmetic below from running past the end.
    ASSERT_EQ(s.annex_b.size(), 1671u);
    const std::vector<std::uint8_t> head(s.annex_b.begin(), s.annex_b.begin() + 6);
    EXPECT_THAT(head, ElementsAre(0, 0, 0, 1, 0x67, 0x64));
    // Third repetition's IDR slice: start code, 65 88 84, r = 2, 0x10, then A5.
    const std::size_t idr = 2 * 557 + 4 + 27 + 4 + 5;
    EXPECT_THAT(std::vector<std::uint8_t>(s.annex_b.begin() + idr, s.annex_b.begin() + idr + 10),
                ElementsAre(0, 0, 0, 1, 0x65, 0x88, 0x84, 2, 0x10, 0xA5));
}

TEST(ExampleTrace, VideoSpecComesFromTheSps) {
    const model::VideoStreamSpec v = build_example_session().video_spec;
    EXPECT_EQ(v.profile, "High");
    EXPECT_EQ(v.level, "L4.0");
    EXPECT_EQ(v.width, 1920u);
    EXPECT_EQ(v.height, 1080u);
    EXPECT_EQ(v.chroma_format, "4:2:0");
    EXPECT_EQ(v.bit_depth, 8);
    EXPECT_EQ(v.fps_estimate, 25.0);
    EXPECT_EQ(v.ref_frames, 4u);
    EXPECT_EQ(v.corrupted_frames, 11u);
    EXPECT_EQ(v.total_frames, 64u);

    const model::VideoStreamSpec b = build_sample_baseline().video_spec;
    EXPECT_EQ(b.corrupted_frames, 0u);
    EXPECT_EQ(b.time_to_first_rtp_ms, 62.0);
    EXPECT_EQ(b.time_to_first_idr_ms, 96.0);
    EXPECT_EQ(b.idr_count, 3u);
    EXPECT_EQ(b.ref_frames, 4u);
}

TEST(ExampleTrace, ExampleDiagnosis) {
    const model::StreamSession s = build_example_session();
    ASSERT_EQ(s.findings.size(), 3u);
    EXPECT_EQ(s.findings[0].id, "transport-udp-blocked-tcp-ok");
    EXPECT_EQ(s.findings[0].severity, Severity::Error);
    // Both parentheses quote the status texts from the session's dual_transport summary, so
    // changing a status changes this detail.
    EXPECT_EQ(
        s.findings[0].detail,
        "TCP delivered 612 RTP packets (200 OK · 612 RTP pkts); UDP negotiated but delivered 0 "
        "packets (SETUP 200 (server_port=50012-50013) · 0 RTP pkts (timeout)).");
    EXPECT_EQ(s.findings[1].id, "network-rtp-loss-cascade");
    EXPECT_EQ(s.findings[1].severity, Severity::Error);
    // The percentage is taken over expected packets, not received ones: 6 / (612 + 6) = 0.97%,
    // where 6 / 612 would round to 0.98%.
    EXPECT_EQ(s.findings[1].title, "RTP packet loss (6 lost, 0.97%)");
    EXPECT_EQ(s.findings[1].detail,
              "Sequence gaps dropped 6 RTP packets (max jitter 28.4 ms). Loss propagated across "
              "11/64 frames until the next IDR keyframe.");
    EXPECT_THAT(s.findings[1].evidence_refs, ElementsAre("rtp-44", "rtp-47"));
    EXPECT_EQ(s.findings[2].id, "network-high-jitter");
    EXPECT_EQ(s.findings[2].severity, Severity::Warning);
    EXPECT_EQ(s.findings[2].title, "Elevated RTP jitter (28.4 ms)");

    // Diagnosing a session that already holds its findings must give the same list again. Of the
    // two errors, the first in the list supplies the verdict.
    const DiagnosisSummary summary = diagnose_session(s);
    EXPECT_EQ(summary.findings, s.findings);
    EXPECT_EQ(summary.headline, "UDP media blocked — TCP interleaved succeeds");
    EXPECT_EQ(summary.verdict_finding_id, "transport-udp-blocked-tcp-ok");
    EXPECT_EQ(summary.error_count, 2u);
    EXPECT_EQ(summary.warning_count, 1u);
}

// The baseline shares transcript, handshake and bitstream with the example, so the healthy verdict
// has to come from its media, metrics and transport data alone.
TEST(ExampleTrace, BaselineIsHealthyAndKeepsTheExampleEvidence) {
    const model::StreamSession example = build_example_session();
    const model::StreamSession baseline = build_sample_baseline();
    EXPECT_TRUE(baseline.findings.empty());
    const DiagnosisSummary summary = diagnose_session(baseline);
    EXPECT_EQ(summary.headline, "H264 stream verified healthy");
    EXPECT_EQ(summary.severity, Severity::Ok);
    EXPECT_EQ(summary.boundary, model::Boundary::Healthy);

    EXPECT_EQ(baseline.session_id, "sample-baseline-poe-healthy");
    EXPECT_EQ(baseline.annex_b, example.annex_b);
    EXPECT_EQ(baseline.handshake, example.handshake);
    EXPECT_EQ(baseline.messages, example.messages);
    EXPECT_EQ(baseline.created_at, example.created_at);
    EXPECT_EQ(baseline.access_units.size(), 64u);
    ASSERT_TRUE(baseline.dual_transport.has_value());
    EXPECT_EQ(baseline.dual_transport->winner, "TCP Interleaved (0% loss)");
    EXPECT_EQ(baseline.dual_transport->stun_detail, std::nullopt);
}

}  // namespace
}  // namespace ondrel::diagnosis
