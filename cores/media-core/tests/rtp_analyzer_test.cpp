/*
 * Checks the statistics and warnings that the RTP analyzer keeps per SSRC, and the reading of an
 * RTCP header. A packet is parsed first; then the stream of its SSRC is found or created with the
 * channel's current track, and its sequence, jitter and bitrate figures are updated. Results come
 * back in two ways: the observation describes one packet and carries at most one warning, while a
 * snapshot sums up a stream. Since the figures build on earlier packets, the order of the feeds is
 * part of each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include <ondrel/media/rtp_analyzer.hpp>

#include "rtp_test_support.hpp"

namespace ondrel::media {
namespace {

using testing::Bytes;
using testing::PacketSpec;
using testing::rtp_packet;
using namespace std::chrono_literals;

// The received-at text names the arrival's whole milliseconds.
tl::expected<RtpPacketObservation, std::string> feed(RtpAnalyzer& analyzer, const PacketSpec& spec,
                                                     std::chrono::microseconds arrival = {},
                                                     std::uint8_t channel = 0) {
    // The observation borrows its id, so the id outlives it.
    return analyze_packet(
        analyzer, "rtp", channel, rtp_packet(spec), arrival,
        "t" +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(arrival).count()));
}

TEST(RtpAnalyzer, FirstPacketOpensStreamWithTrackFields) {
    RtpAnalyzer analyzer;
    auto track = testing::video_track("H264", 96, "m0-pt96");
    set_tracks(analyzer, {{0, track}});
    PacketSpec spec;
    // 123456 is 0x1E240, which the stream id pads to eight hex digits.
    spec.ssrc = 123456;
    spec.sequence = 7;
    spec.rtp_timestamp = 0xDEADBEEF;
    spec.marker = true;
    spec.payload = Bytes(100, 0x41);
    auto obs =
        analyze_packet(analyzer, "rtp-1", 0, rtp_packet(spec), 5s, "2024-05-01T10:20:30.123Z");
    ASSERT_TRUE(obs);
    // Fields not set here keep their defaults, so the comparison also demands that there is no
    // warning.
    RtpPacketObservation expected;
    expected.id = "rtp-1";
    expected.track_id = "m0-pt96";
    expected.payload_size = 100;
    expected.ssrc = 123456;
    expected.rtp_timestamp = 0xDEADBEEF;
    expected.sequence = 7;
    expected.marker = true;
    expected.channel = 0;
    expected.payload_type = 96;
    EXPECT_EQ(*obs, expected);

    auto snapshots = stream_snapshots(analyzer);
    ASSERT_EQ(snapshots.size(), 1u);
    // The counters and jitter left at their defaults must be zero after a single packet.
    RtpStreamSnapshot snap;
    snap.stream_id = "ssrc-0001e240";
    snap.track_id = "m0-pt96";
    snap.first_seen_at = "2024-05-01T10:20:30.123Z";
    snap.last_seen_at = "2024-05-01T10:20:30.123Z";
    snap.ssrc = 123456;
    snap.packet_count = 1;
    snap.bitrate_bps = 800000.0;  // 100 bytes over a span taken as 1 ms
    snap.payload_type = 96;
    EXPECT_EQ(snapshots[0], snap);
}

TEST(RtpAnalyzer, SequenceContinuity) {
    // last_warning belongs to the final packet of the list only, while the three counters cover
    // the whole list.
    struct Case {
        const char* name;
        std::vector<std::uint16_t> sequences;
        std::optional<std::string> last_warning;
        std::uint64_t lost, reordered, duplicated;
    };
    // The distance from the expected number is taken modulo 65536, and below 30000 it counts as
    // missing packets. After 100 the expected number is 101, so 30100 is 29999 ahead and a gap,
    // while 30101 is 30000 ahead and late. 90 is 65525 ahead, so it is late too. A late packet
    // does not move the expected number or lower the loss count: in the swap, 3 adds one lost, 2
    // adds one reordered, and 4 still follows 3.
    const Case cases[] = {
        {"in order across wrap", {65534, 65535, 0, 1}, std::nullopt, 0, 0, 0},
        {"gap of two", {100, 103}, "sequence gap: expected 101, got 103, missing 2", 2, 0, 0},
        {"late packet", {100, 90}, "reordered RTP sequence 90, last in-order 100", 0, 1, 0},
        {"late packet keeps last in-order", {100, 90, 101}, std::nullopt, 0, 1, 0},
        {"delta 29999 is a gap",
         {100, 30100},
         "sequence gap: expected 101, got 30100, missing 29999",
         29999,
         0,
         0},
        {"delta 30000 is late",
         {100, 30101},
         "reordered RTP sequence 30101, last in-order 100",
         0,
         1,
         0},
        {"gap across wrap", {65535, 2}, "sequence gap: expected 0, got 2, missing 2", 2, 0, 0},
        {"duplicate", {100, 100}, "duplicate RTP sequence 100", 0, 0, 1},
        {"duplicate of a late packet", {100, 90, 90}, "duplicate RTP sequence 90", 0, 1, 1},
        {"swap", {1, 3, 2, 4}, std::nullopt, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // Each case needs its own analyzer, because the sequence numbers of another case would
        // count as duplicates or gaps.
        RtpAnalyzer analyzer;
        std::optional<std::string> warning;
        for (auto sequence : c.sequences) {
            PacketSpec spec;
            spec.sequence = sequence;
            spec.payload = Bytes(10, 0x41);
            auto obs = feed(analyzer, spec);
            ASSERT_TRUE(obs) << c.name;
            warning = obs->warning;
        }
        EXPECT_EQ(warning, c.last_warning) << c.name;
        auto snap = stream_snapshots(analyzer).at(0);
        // Late and duplicate packets are counted too, both here and in the byte total below.
        EXPECT_EQ(snap.packet_count, c.sequences.size()) << c.name;
        EXPECT_EQ(snap.lost_packets, c.lost) << c.name;
        EXPECT_EQ(snap.reordered_packets, c.reordered) << c.name;
        EXPECT_EQ(snap.duplicated_packets, c.duplicated) << c.name;
        EXPECT_EQ(analyzer.streams[0].total_bytes, 10 * c.sequences.size()) << c.name;
    }
}

TEST(RtpAnalyzer, DuplicateWindowHoldsLast2048DistinctNumbers) {
    RtpAnalyzer analyzer;
    // The counter is wider than a sequence number and is narrowed for each packet; these 2048
    // numbers fill the window exactly.
    for (std::uint32_t s = 0; s < 2048; ++s) {
        ASSERT_FALSE(feed(analyzer, {.sequence = static_cast<std::uint16_t>(s)})->warning);
    }
    // All 2048 are still held: 0 is a duplicate, and duplicates are not added twice.
    EXPECT_EQ(feed(analyzer, {.sequence = 0})->warning, "duplicate RTP sequence 0");
    // One more distinct number pushes out the oldest, which is 0.
    ASSERT_FALSE(feed(analyzer, {.sequence = 2048})->warning);
    // 0 dropped out with the 2049th distinct number and goes through the continuity check.
    EXPECT_EQ(feed(analyzer, {.sequence = 0})->warning,
              "reordered RTP sequence 0, last in-order 2048");
    // The late 0 was stored again and pushed out 1, so 2 is now the oldest number still held.
    EXPECT_EQ(feed(analyzer, {.sequence = 2})->warning, "duplicate RTP sequence 2");
    // Two numbers were added after the window was full and two left it, so the size has not grown.
    EXPECT_EQ(analyzer.streams[0].recent_sequences.size(), 2048u);
}

TEST(RtpAnalyzer, JitterFollowsTransitDifferences) {
    struct Step {
        std::uint32_t rtp_timestamp;
        std::chrono::microseconds arrival;
    };
    struct Case {
        const char* name;
        // Empty means the usual 90 kHz, which differs from a rate of 0 that is passed on as it is.
        std::optional<std::uint32_t> clock_rate;
        std::vector<Step> steps;
        double jitter_ms;
        // The largest estimate along the way, when not the last one.
        std::optional<double> peak_ms = std::nullopt;
    };
    // D = 600 units (40 ms at 90 kHz is 3600, the timestamps advance 3000): J = 37.5.
    const double first = 37.5 / 90000 * 1000;
    // The same 600 units late again: the estimate moves a sixteenth of the way from 37.5 towards
    // 600, to 72.65625 units or about 0.807 ms.
    const double second = (37.5 + (600 - 37.5) / 16) / 90000 * 1000;
    // Sub-millisecond arrivals, worked by hand. At 90 kHz a microsecond is
    // 0.09 units: 250 µs late is D = 22.5, J = 22.5 / 16 = 1.40625 units.
    const double quarter_ms_late = 1.40625 / 90;
    // 8 kHz, 20 ms packets (160 units) arriving at 0, 20.3, 39.9, 60.0 and
    // 80.0 ms: D = 162.4 - 160 = 2.4, then 156.8 - 160 = -3.2, then 0.8, then 0.
    const double audio_j1 = 2.4 / 16;
    // The packet came 3.2 units early, but the estimate uses the size of the difference and not
    // its sign.
    const double audio_j2 = audio_j1 + (3.2 - audio_j1) / 16;
    const double audio_j3 = audio_j2 + (0.8 - audio_j2) / 16;
    // With D = 0 the estimate only decays, by one sixteenth of itself.
    const double audio_j4 = audio_j3 * 15 / 16;
    // One microsecond late, 53 years after the epoch: D = 0.09 units.
    constexpr std::chrono::microseconds epoch_2023 = 1'700'000'000s;
    // Timestamp steps are taken modulo 2^32 and read as signed: 0xFFFFFF00 to 0xD10 is a step of
    // 3600, and 3600 to 0 is -3600, which gives 225 units or 2.5 ms. The cases a quarter
    // millisecond off would show no jitter if arrivals were cut to whole milliseconds. In the 2023
    // case an absolute arrival is about 1.5e14 units, where neighbouring doubles lie 0.03 apart,
    // too coarse for a difference of 0.09 at this tolerance.
    const Case cases[] = {
        {"single packet", std::nullopt, {{0, 0ms}}, 0.0},
        {"single packet of a zero clock", 0u, {{0, 0ms}}, 0.0},
        {"steady stream", std::nullopt, {{0, 0ms}, {3600, 40ms}, {7200, 80ms}}, 0.0},
        {"one late arrival", std::nullopt, {{0, 0ms}, {3000, 40ms}}, first},
        {"two late arrivals", std::nullopt, {{0, 0ms}, {3000, 40ms}, {6000, 80ms}}, second},
        {"timestamp wraps", std::nullopt, {{0xFFFFFF00u, 0ms}, {0x0E10u - 0x100u, 40ms}}, 0.0},
        {"audio clock", 8000u, {{0, 0ms}, {160, 40ms}}, (160.0 / 16) / 8000 * 1000},
        {"timestamp runs backwards", std::nullopt, {{3600, 0ms}, {0, 0ms}}, 3600.0 / 16 / 90},
        {"late arrival, then on time",
         std::nullopt,
         {{0, 0ms}, {3000, 40ms}, {6600, 80ms}},
         first * 15 / 16,
         first},
        {"a quarter millisecond late", std::nullopt, {{0, 0us}, {3600, 40250us}}, quarter_ms_late},
        {"a quarter millisecond early",
         std::nullopt,
         {{0, 999us}, {3600, 40749us}},
         quarter_ms_late},
        {"audio arriving a fraction of a millisecond off",
         8000u,
         {{0, 0us}, {160, 20300us}, {320, 39900us}, {480, 60000us}, {640, 80000us}},
         audio_j4 / 8,
         audio_j3 / 8},
        {"one microsecond late in 2023",
         std::nullopt,
         {{0, epoch_2023}, {3600, epoch_2023 + 40001us}},
         0.09 / 16 / 90},
    };
    for (const auto& c : cases) {
        RtpAnalyzer analyzer;
        auto track = testing::video_track("H264", 96);
        // This tests whether a rate is given, not whether it is nonzero, so the 0 of the
        // zero-clock case reaches the analyzer.
        track.clock_rate = c.clock_rate ? c.clock_rate : 90000u;
        set_tracks(analyzer, {{0, track}});
        std::uint16_t sequence = 0;
        for (const auto& step : c.steps) {
            ASSERT_TRUE(feed(analyzer,
                             {.sequence = sequence++, .rtp_timestamp = step.rtp_timestamp},
                             step.arrival))
                << c.name;
        }
        const RtpStreamSnapshot snapshot = stream_snapshots(analyzer)[0];
        EXPECT_NEAR(snapshot.jitter_ms, c.jitter_ms, 1e-9) << c.name;
        // Where no peak is given, the last estimate must also be the largest.
        EXPECT_NEAR(snapshot.peak_jitter_ms, c.peak_ms.value_or(c.jitter_ms), 1e-9) << c.name;
    }
}

TEST(RtpAnalyzer, BitrateUsesArrivalSpan) {
    RtpAnalyzer analyzer;
    feed(analyzer, {.sequence = 1, .payload = Bytes(500, 0)}, 1000ms);
    // 1000 bytes over 1 ms come to 8,000,000 bit/s.
    feed(analyzer, {.sequence = 2, .payload = Bytes(500, 0)}, 1001ms);  // span below 2: taken as 1
    EXPECT_DOUBLE_EQ(stream_snapshots(analyzer)[0].bitrate_bps, 1000 * 8 * 1000.0);
    feed(analyzer, {.sequence = 3, .payload = Bytes(500, 0)}, 2000ms);
    feed(analyzer, {.sequence = 4, .payload = Bytes(500, 0)},
         1500ms);  // earlier arrival keeps span
    // The span stays at 1000 to 2000 ms, so 2000 bytes give 16,000 bit/s. last_seen_at follows the
    // packet fed last, even though it carries an earlier arrival.
    auto snap = stream_snapshots(analyzer)[0];
    EXPECT_DOUBLE_EQ(snap.bitrate_bps, 2000 * 8 * 1000.0 / 1000);
    EXPECT_EQ(snap.last_seen_at, "t1500");
    EXPECT_EQ(snap.first_seen_at, "t1000");

    // The span runs between whole milliseconds, whatever the microseconds:
    // 1000.999 ms to 1002.000 ms is 1000 to 1002.
    RtpAnalyzer sub_ms;
    feed(sub_ms, {.sequence = 1, .payload = Bytes(500, 0)}, 1000999us);
    feed(sub_ms, {.sequence = 2, .payload = Bytes(500, 0)}, 1002000us);
    // The true distance is only 1.001 ms, but the span is 2 ms, so 1000 bytes give 4,000,000
    // bit/s.
    EXPECT_DOUBLE_EQ(stream_snapshots(sub_ms)[0].bitrate_bps, 1000 * 8 * 1000.0 / 2);
}

// Several conditions hold at once in the later packets, and only the strongest is reported: a
// duplicate comes before a payload type mismatch, which comes before a change of SSRC.
TEST(RtpAnalyzer, OneWarningWinsByPrecedence) {
    RtpAnalyzer analyzer;
    auto track = testing::video_track("H264", 96);
    set_tracks(analyzer, {{0, track}});
    ASSERT_FALSE(feed(analyzer, {.sequence = 10, .ssrc = 0xA})->warning);
    EXPECT_EQ(feed(analyzer, {.sequence = 20, .ssrc = 0xB})->warning,
              "SSRC changed on RTP channel 0: 0x0000000a -> 0x0000000b");
    // This packet also switches the channel back from 0xB to 0xA, but the mismatch hides that
    // warning.
    EXPECT_EQ(feed(analyzer, {.sequence = 11, .ssrc = 0xA, .payload_type = 97})->warning,
              "payload type 97 does not match SDP payload type 96");
    // All three conditions hold here, and the duplicate wins.
    EXPECT_EQ(feed(analyzer, {.sequence = 20, .ssrc = 0xB, .payload_type = 97})->warning,
              "duplicate RTP sequence 20");
    // Alternating SSRCs on one channel keep separate statistics.
    auto snapshots = stream_snapshots(analyzer);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].stream_id, "ssrc-0000000a");
    EXPECT_EQ(snapshots[0].packet_count, 2u);
    // 0xA received 10 and 11 with a 20 from 0xB in between, so a gap would mean that the streams
    // share their sequence state.
    EXPECT_EQ(snapshots[0].lost_packets, 0u);
    EXPECT_EQ(snapshots[1].stream_id, "ssrc-0000000b");
    EXPECT_EQ(snapshots[1].duplicated_packets, 1u);
    EXPECT_EQ(snapshots[1].payload_type, 96);  // fixed by the first packet
}

TEST(RtpAnalyzer, TrackWithoutPayloadTypeNeverMismatches) {
    RtpAnalyzer analyzer;
    auto track = testing::video_track("H264", 96);
    // With no payload type in the track there is nothing to compare 33 with.
    track.payload_type.reset();
    set_tracks(analyzer, {{3, track}});
    auto obs = feed(analyzer, {.payload_type = 33}, {}, 3);
    ASSERT_TRUE(obs);
    EXPECT_FALSE(obs->warning);
    EXPECT_EQ(obs->track_id, "m0-pt96");
    // Channel 4 has no track; its packet is still analyzed, only without a track id.
    EXPECT_FALSE(feed(analyzer, {.sequence = 1}, {}, 4)->track_id);
}

TEST(RtpAnalyzer, RefusedPacketChangesNothing) {
    RtpAnalyzer analyzer;
    auto packet = rtp_packet({});
    // One byte less than the fixed header, the longest packet that must be refused for its length.
    packet.resize(11);
    auto obs = analyze_packet(analyzer, "rtp-1", 0, packet, {}, "t");
    ASSERT_FALSE(obs);
    EXPECT_EQ(obs.error(),
              "invalid RTP packet: packet of 11 bytes is shorter than the 12-byte header");
    // Parsing has to succeed before any state is written; otherwise a broken packet would leave an
    // empty stream or a wrong last SSRC on the channel.
    EXPECT_TRUE(analyzer.streams.empty());
    EXPECT_TRUE(analyzer.stream_index.empty());
    EXPECT_FALSE(analyzer.channel_ssrcs[0]);
}

TEST(RtpAnalyzer, SetTracksReplacesMapAndLaterPairWins) {
    RtpAnalyzer analyzer;
    auto first = testing::video_track("H264", 96, "m0-pt96");
    auto second = testing::video_track("H265", 97, "m1-pt97");
    // Without a clock rate the track must fall back to a default, which the last check of this
    // test reads.
    second.clock_rate.reset();
    set_tracks(analyzer, {{0, first}, {2, first}});
    // Opens the stream of SSRC 1 while channel 0 still has the first track.
    feed(analyzer, {.ssrc = 1}, {}, 0);
    // Channel 2 is absent from the new list and must lose its track, and channel 0 appears twice,
    // so the second pair decides.
    set_tracks(analyzer, {{0, first}, {0, second}});
    EXPECT_EQ(codec_for_channel(analyzer, 0), "H265");
    EXPECT_EQ(media_for_channel(analyzer, 0), "video");
    EXPECT_FALSE(codec_for_channel(analyzer, 2));
    EXPECT_FALSE(media_for_channel(analyzer, 2));
    // The existing stream keeps the track it was created with; a new one takes
    // the current track and falls back to the 90 kHz clock.
    EXPECT_EQ(feed(analyzer, {.sequence = 1, .ssrc = 1, .payload_type = 97})->track_id, "m1-pt97");
    feed(analyzer, {.ssrc = 2, .payload_type = 97}, {}, 0);
    auto snapshots = stream_snapshots(analyzer);
    // The observation above already named m1-pt97 for this SSRC, because it takes the channel's
    // current track, while the snapshot keeps the one from creation.
    EXPECT_EQ(snapshots[0].track_id, "m0-pt96");
    EXPECT_EQ(snapshots[1].track_id, "m1-pt97");
    EXPECT_EQ(analyzer.streams[1].clock_rate, 90000u);
}

TEST(RtpAnalyzer, SnapshotsListStreamsInOrderOfFirstAppearance) {
    RtpAnalyzer analyzer;
    // Neither sorted nor reverse sorted, so listing by SSRC value would give a different order.
    const std::uint32_t ssrcs[] = {0xFFFFFFFF, 7, 0x80000000, 1, 0x12345678, 42};
    // The second round feeds known SSRCs again, which must neither add streams nor move them.
    for (int round = 0; round < 2; ++round) {
        for (auto ssrc : ssrcs)
            feed(analyzer, {.sequence = static_cast<std::uint16_t>(round), .ssrc = ssrc});
    }
    std::vector<std::string> ids;
    for (const auto& snap : stream_snapshots(analyzer)) ids.push_back(snap.stream_id);
    EXPECT_THAT(ids, ::testing::ElementsAre("ssrc-ffffffff", "ssrc-00000007", "ssrc-80000000",
                                            "ssrc-00000001", "ssrc-12345678", "ssrc-0000002a"));
}

TEST(RtpAnalyzer, PacketNowStampsWallClock) {
    RtpAnalyzer analyzer;
    auto obs = analyze_packet_now(analyzer, "rtp-1", 0, rtp_packet({}));
    ASSERT_TRUE(obs);
    // value_or turns a missing time into an empty string, so the match fails with a message
    // instead of throwing.
    EXPECT_THAT(analyzer.streams[0].snapshot.first_seen_at.value_or(""),
                ::testing::MatchesRegex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:"
                                        "[0-6][0-9]\\.[0-9][0-9][0-9]Z"));
    // The bound is 1.6e9 seconds after the epoch in microseconds, a date in 2020; a value kept in
    // milliseconds or seconds would fall far below it.
    EXPECT_GT(analyzer.streams[0].first_arrival_us, 1'600'000'000'000'000);
}

TEST(RtcpAnalyzer, ReadsFirstHeader) {
    struct Case {
        const char* name;
        Bytes data;
        const char* type_name;
        std::optional<std::string> warning;
        std::optional<std::uint32_t> ssrc;
        std::uint16_t length_words;
        std::uint8_t packet_type;
    };
    // The version is the top two bits of the first byte, so 0x80 is 2, 0x40 is 1 and 0xC0 is 3.
    // The length field counts 32-bit words less one: 10 means (10 + 1) * 4 = 44 bytes, more than
    // the 20 present, and this warning is reported instead of the one for version 1. The SSRC is
    // bytes 4 to 7 and stays empty when the packet ends after the header. Below four bytes nothing
    // is decoded, so type and length stay 0.
    const Case cases[] = {
        {"3 bytes",
         {0x80, 200, 0},
         "Unknown",
         "RTCP packet shorter than fixed header",
         std::nullopt,
         0,
         0},
        {"sender report",
         {0x80, 200, 0, 1, 0xDE, 0xAD, 0xBE, 0xEF},
         "Sender Report",
         std::nullopt,
         0xDEADBEEF,
         1,
         200},
        {"receiver report header only",
         {0x81, 201, 0, 0},
         "Receiver Report",
         std::nullopt,
         std::nullopt,
         0,
         201},
        {"version 1, length wins",
         [] {
             // Twenty zero bytes with only the needed fields set; the 5 in byte 7 makes the SSRC
             // 5, which is read in spite of the warning.
             Bytes b(20, 0);
             b[0] = 0x40;
             b[1] = 203;
             b[3] = 10;
             b[7] = 5;
             return b;
         }(),
         "BYE", "RTCP length says 44 bytes but frame has 20 bytes", 5, 10, 203},
        {"version 3",
         {0xC0, 206, 0, 1, 0, 0, 0, 9},
         "PSFB",
         "unsupported RTCP version 3",
         9,
         1,
         206},
        {"unknown type", {0x80, 199, 0, 0}, "Unknown", std::nullopt, std::nullopt, 0, 199},
        {"XR", {0x80, 207, 0, 0}, "XR", std::nullopt, std::nullopt, 0, 207},
    };
    for (const auto& c : cases) {
        auto obs = analyze_rtcp_packet("rtcp-1", 1, c.data);
        EXPECT_EQ(obs.id, "rtcp-1") << c.name;
        EXPECT_EQ(obs.channel, 1) << c.name;
        EXPECT_EQ(obs.packet_type_name, c.type_name) << c.name;
        EXPECT_EQ(obs.warning, c.warning) << c.name;
        EXPECT_EQ(obs.ssrc, c.ssrc) << c.name;
        EXPECT_EQ(obs.length_words, c.length_words) << c.name;
        EXPECT_EQ(obs.packet_type, c.packet_type) << c.name;
        // The time is stamped by the call itself, so only its shape can be checked: 24 characters
        // fit a form such as 2024-05-01T10:20:30.123Z.
        EXPECT_EQ(obs.received_at.size(), 24u) << c.name;
        EXPECT_EQ(obs.received_at.back(), 'Z') << c.name;
    }
}

}  // namespace
}  // namespace ondrel::media
