/*
 * Runs stored RTP streams through the analyzer and a depacketiser together, as a receiver would.
 * Each packet is first analyzed into an observation, which then goes with the payload to push;
 * finish lists the fragments left open at the end. One test expects an intact stream to raise no
 * warning or fault, the other removes packets and expects the loss to show in both the analyzer
 * and the depacketiser.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_header.hpp>
#include <ondrel/media/sps.hpp>

#include "rtp_test_support.hpp"

namespace ondrel::media {
namespace {

// The analyzer is returned with the events so that a test can still take stream snapshots after
// the replay.
struct Replay {
    std::vector<std::optional<std::string>> warnings;
    std::map<std::string, int> kinds;
    std::vector<NalEvent> finished;
    RtpAnalyzer analyzer;
};

// Feeds a payloader's output, 40 ms per frame, through the analyzer and the
// depacketiser its track selects.
Replay replay(const std::string& file, const rtsp::SdpMediaTrack& track) {
    Replay r;
    H264Depacketizer h264;
    H265Depacketizer h265;
    // Both depacketisers get the track, but configure registers only a matching codec, so the
    // other one stays idle.
    configure(h264, {track});
    configure(h265, {track});
    set_tracks(r.analyzer, {{0, track}});
    int index = 0;
    for (const auto& packet : testing::read_rtp_stream(file)) {
        auto payload = peek_rtp_payload(packet);
        ++index;
        // The observation borrows its id, so the string needs a name that lives until push has
        // run.
        const std::string id = "rtp-" + std::to_string(index);
        auto obs =
            analyze_packet(r.analyzer, id, 0, packet, std::chrono::milliseconds(1000 + index), "t");
        EXPECT_TRUE(obs && payload) << file << " packet " << index;
        // EXPECT_TRUE does not stop the function, so this keeps a failed packet from being
        // dereferenced below.
        if (!obs || !payload) continue;
        r.warnings.push_back(obs->warning);
        // The codec lookup has a value only because set_tracks registered channel 0 above.
        auto events = is_h265_codec(*codec_for_channel(r.analyzer, 0)) ? push(h265, *obs, *payload)
                                                                       : push(h264, *obs, *payload);
        for (const auto& e : events) r.kinds[e.kind] += 1;
    }
    r.finished = is_h265_codec(track.codec) ? finish(h265) : finish(h264);
    return r;
}

TEST(EncoderStreams, PayloaderOutputIsClean) {
    struct Case {
        const char* file;
        rtsp::SdpMediaTrack track;
        const char* stream_id;
        std::vector<const char*> present;                         // each seen at least once
        std::vector<std::pair<const char*, const char*>> paired;  // seen equally often
        std::vector<const char*> faults;                          // never seen
    };
    const Case cases[] = {
        {"h264_320x240.rtpstream",
         testing::video_track("H264", 96),
         "ssrc-11223344",
         {"fu-a-start", "stap-a-sps", "idr"},
         {{"fu-a-start", "fu-a-end"}, {"stap-a-sps", "stap-a-pps"}},
         {"bad-stap-a", "bad-fu-a", "broken-fu-a", "missing-fu-a-start", "invalid-nal-header"}},
        {"h265_320x240.rtpstream",
         testing::video_track("H265", 97),
         "ssrc-55667788",
         {"aggregation-packet", "ap-sps", "fu-start-idr/cra"},
         {{"fu-start-idr/cra", "fu-end-idr/cra"}, {"ap-vps", "ap-sps"}, {"ap-sps", "ap-pps"}},
         {"bad-aggregation-packet", "bad-fu", "broken-fu", "missing-fu-start",
          "invalid-nal-header"}},
    };
    for (const auto& c : cases) {
        auto r = replay(c.file, c.track);
        // Each() also passes on an empty vector, so a minimum packet count is required first.
        ASSERT_GT(r.warnings.size(), 5u) << c.file;
        EXPECT_THAT(r.warnings, ::testing::Each(std::optional<std::string>())) << c.file;
        auto snap = stream_snapshots(r.analyzer).at(0);
        EXPECT_EQ(snap.stream_id, c.stream_id);
        EXPECT_EQ(snap.lost_packets + snap.reordered_packets + snap.duplicated_packets, 0u)
            << c.file;
        // operator[] inserts a zero for a kind that never occurred, so absent kinds can be
        // compared like counted ones.
        for (const char* kind : c.present) EXPECT_GT(r.kinds[kind], 0) << c.file << " " << kind;
        // A pair that is absent altogether would also be equal, which is why one kind of it is
        // listed in present too.
        for (auto [a, b] : c.paired)
            EXPECT_EQ(r.kinds[a], r.kinds[b]) << c.file << " " << a << " " << b;
        for (const char* kind : c.faults) EXPECT_EQ(r.kinds[kind], 0) << c.file << " " << kind;
        EXPECT_TRUE(r.finished.empty()) << c.file;
    }
}

TEST(EncoderStreams, DroppedAndTruncatedPacketsAreReported) {
    auto packets = testing::read_rtp_stream("h264_320x240.rtpstream");
    ASSERT_GT(packets.size(), 6u);
    RtpAnalyzer analyzer;
    H264Depacketizer h264;
    auto track = testing::video_track("H264", 96);
    configure(h264, {track});
    set_tracks(analyzer, {{0, track}});
    std::vector<NalEvent> events;
    // Drop every packet that ends a fragment: each drop followed by another
    // packet is a gap, and each fragment stays open until the next start
    // replaces it.
    std::uint64_t gaps = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        auto payload = *peek_rtp_payload(packets[i]);
        // Type 28 is an FU-A and 0x40 in its second byte is the end bit; the size check must come
        // first because a payload may lack that byte.
        if (payload.size() >= 2 && (payload[0] & 0x1F) == 28 && (payload[1] & 0x40)) {
            // Loss is noticed only when a later sequence number arrives, so dropping the last
            // packet of the stream adds no gap.
            if (i + 1 < packets.size()) ++gaps;
            continue;
        }
        const std::string id = "rtp-" + std::to_string(i);
        auto obs = analyze_packet(analyzer, id, 0, packets[i], std::chrono::microseconds(0), "t");
        ASSERT_TRUE(obs);
        auto out = push(h264, *obs, payload);
        events.insert(events.end(), out.begin(), out.end());
    }
    ASSERT_GT(gaps, 0u);
    EXPECT_EQ(stream_snapshots(analyzer).at(0).lost_packets, gaps);
    auto open = finish(h264);
    ASSERT_EQ(open.size(), 1u);  // only the SSRC's latest fragment is open
    // The first 16 characters run through the space after the SSRC; the rest depends on which NAL
    // type was left open.
    EXPECT_EQ(open[0].summary.substr(0, 16), "SSRC 0x11223344 ");
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const NalEvent& e) { return e.kind == "fu-a-end"; }));
}

}  // namespace
}  // namespace ondrel::media
