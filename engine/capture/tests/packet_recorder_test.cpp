#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <ondrel/capture/live_capture.hpp>
#include <ondrel/capture/session_build.hpp>
#include <ondrel/model/json_form.hpp>
#include <ondrel/model/summaries.hpp>

#include "capture_replay.hpp"
#include "capture_test_support.hpp"
#include "packet_recorder.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;

struct TimedPacket {
    std::uint8_t channel = 0;
    Bytes bytes;
    std::chrono::microseconds at{0};
};

// A random mix of what cameras and broken senders put on the wire: several
// SSRCs on a video and an audio channel, single NAL units, STAP-A with
// parameter sets, FU-A runs with lost pieces, sequence gaps, duplicates and
// reordering, timestamps that jump and wrap, packets cut short, and an
// unmapped channel.
std::vector<TimedPacket> random_stream(std::uint32_t seed) {
    std::mt19937 rng(seed);
    const auto below = [&rng](std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng);
    };
    const auto noise = [&](std::size_t size) {
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(below(256));
        return bytes;
    };
    std::vector<std::uint32_t> ssrcs;
    for (std::uint32_t i = 0, n = 1 + below(4); i < n; ++i) ssrcs.push_back(rng());
    std::vector<std::uint16_t> sequences(ssrcs.size());
    std::vector<std::uint32_t> timestamps(ssrcs.size());
    for (std::size_t i = 0; i < ssrcs.size(); ++i) {
        sequences[i] = static_cast<std::uint16_t>(rng());
        timestamps[i] = rng();
    }
    std::vector<TimedPacket> packets;
    std::chrono::microseconds at{below(1000)};
    for (std::uint32_t unit = 0, units = 20 + below(200); unit < units; ++unit) {
        const std::size_t s = below(static_cast<std::uint32_t>(ssrcs.size()));
        const std::uint8_t channel = below(10) < 8 ? 0 : (below(4) == 0 ? 4 : 2);
        if (below(3) == 0) timestamps[s] += below(8) == 0 ? 0x80000000u : 3600u;
        std::vector<Bytes> payloads;
        const std::uint32_t kind = below(10);
        if (channel != 0) {
            payloads.push_back(noise(below(160)));
        } else if (kind == 0) {
            payloads.push_back(testing::kSps320x240);
        } else if (kind == 1) {
            Bytes stap = {0x18, 0, static_cast<std::uint8_t>(testing::kSps320x240.size())};
            stap.insert(stap.end(), testing::kSps320x240.begin(), testing::kSps320x240.end());
            stap.insert(stap.end(), {0, static_cast<std::uint8_t>(testing::kPps.size())});
            stap.insert(stap.end(), testing::kPps.begin(), testing::kPps.end());
            payloads.push_back(std::move(stap));
        } else if (kind < 5) {
            Bytes single = noise(1 + below(60));
            single[0] = below(4) == 0 ? 0x65 : 0x41;
            payloads.push_back(std::move(single));
        } else {
            const std::uint8_t type = below(4) == 0 ? 5 : 1;
            const std::uint32_t pieces = 2 + below(4);
            for (std::uint32_t i = 0; i < pieces; ++i) {
                Bytes fu = noise(2 + below(80));
                fu[0] = 0x7c;
                fu[1] = static_cast<std::uint8_t>((i == 0 ? 0x80 : 0) |
                                                  (i + 1 == pieces ? 0x40 : 0) | type);
                if (below(6) != 0) payloads.push_back(std::move(fu));
            }
        }
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            const std::uint32_t step = below(40);
            sequences[s] = static_cast<std::uint16_t>(sequences[s] + (step == 0   ? 5
                                                                      : step == 1 ? 0
                                                                      : step == 2 ? 0xFFFD
                                                                                  : 1));
            Bytes packet = testing::rtp_packet(
                {.sequence = sequences[s],
                 .rtp_timestamp = timestamps[s],
                 .ssrc = ssrcs[s],
                 .payload_type = static_cast<std::uint8_t>(channel == 0 ? 96 : 0),
                 .marker = i + 1 == payloads.size(),
                 .payload = payloads[i]});
            if (below(50) == 0) packet.resize(below(12));
            at += std::chrono::microseconds(below(30000));
            packets.push_back({channel, std::move(packet), at});
        }
    }
    return packets;
}

// Both roads read the same SDP: H.264 video on channel 0, audio on channel 2.
template <class Recorder>
void configure(Recorder& recorder) {
    rtsp::SdpMediaTrack audio;
    audio.id = "m1-pt0";
    audio.media = "audio";
    audio.codec = "PCMU";
    audio.payload_type = 0;
    audio.clock_rate = 8000;
    const std::vector<rtsp::SdpMediaTrack> tracks = {testing::video_track(), audio};
    recorder.draft.ingest_sdp_tracks(tracks);
    media::configure(recorder.h264, tracks);
    media::configure(recorder.h265, tracks);
    media::set_tracks(recorder.analyzer, {{0, tracks[0]}, {2, tracks[1]}});
}

struct Sessions {
    model::StreamSession live;
    model::StreamSession replay;
};

Sessions through_both_roads(const std::vector<TimedPacket>& packets) {
    const auto started = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    const auto wall = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));

    LiveCaptureState live;
    live.started_at = started;
    configure(live);
    CaptureReplayState replay;
    configure(replay);

    std::uint64_t number = 0;
    for (const TimedPacket& packet : packets) {
        ++number;
        const LiveArrival arrival{started + packet.at, wall + packet.at};
        ingest_live_rtp_packet(live, number, packet.channel, packet.bytes, arrival);
        replay_rtp_packet(
            replay, packet.channel, packet.bytes, elapsed_offset_ms(live, arrival.monotonic),
            std::chrono::duration_cast<std::chrono::microseconds>(arrival.wall.time_since_epoch()));
    }
    const auto end = packets.empty() ? std::chrono::microseconds(0) : packets.back().at;
    finish_live_capture(live, false, started + end);
    finish_recording(replay, elapsed_offset_ms(live, started + end));
    return {build_session(std::move(live.draft)), build_session(std::move(replay.draft))};
}

// The session of the capture replay, checked to be the live road's too.
model::StreamSession same_on_both_roads(const std::vector<TimedPacket>& packets) {
    Sessions sessions = through_both_roads(packets);
    sessions.live.created_at = sessions.replay.created_at;
    EXPECT_EQ(model::session_to_json(sessions.live), model::session_to_json(sessions.replay));
    return std::move(sessions.replay);
}

// Packet `n` of a flow of header-only packets (comfort noise, keep-alives).
Bytes header_only(std::uint32_t ssrc, std::uint16_t sequence, std::uint32_t n) {
    return testing::rtp_packet({.sequence = sequence,
                                .rtp_timestamp = n * 160,
                                .ssrc = ssrc,
                                .payload_type = 13,
                                .payload = {}});
}

TEST(DecimalCounter, TextFollowsTheNumberThroughEveryCarry) {
    DecimalCounter counter;
    EXPECT_EQ(counter.text(), "0");
    for (std::uint64_t n = 1; n <= 1'000'100; ++n) {
        counter.advance();
        if (counter.text() != std::to_string(n) || counter.value() != n) {
            ADD_FAILURE() << "after " << n << " steps: " << counter.text();
            break;
        }
    }
}

// The kept prefix must never leak into the next text: each offset reads as
// the float formatter writes it, whatever came before.
TEST(OffsetText, EveryOffsetReadsAsTheFormatterWritesIt) {
    const double offsets[] = {0.0,     0.001,      0.999,   1.0,        1.5,      1.5,
                              999.999, 1000.0,     1000.25, 1000.001,   0.0004,   12.3456,
                              -0.0,    -3.25,      99.0,    123456.789, 123456.9, 9.0e15,
                              1.0e17,  1.0e17 + 1, 7.125,   7.5};
    OffsetText text;
    for (const double offset : offsets)
        EXPECT_EQ(text.of(offset), fmt::format("+{:.3f}ms", offset)) << offset;
    // Whole microseconds read as their offset in milliseconds does, on both
    // sides of the 71 minutes past which the float is consulted.
    constexpr std::uint64_t k71Minutes = std::uint64_t{1} << 32;
    const std::uint64_t micros[] = {0,
                                    1,
                                    999,
                                    1000,
                                    1001,
                                    123456789,
                                    123456999,
                                    k71Minutes - 1,
                                    k71Minutes,
                                    k71Minutes + 1,
                                    5000000000123,
                                    987654321012345,
                                    (std::uint64_t{1} << 53) + 7,
                                    42};
    for (const std::uint64_t us : micros) {
        EXPECT_EQ(text.of_micros(us), fmt::format("+{:.3f}ms", static_cast<double>(us) / 1000.0))
            << us;
    }
    // Offsets a few milliseconds apart step the kept digits, through every
    // carry up to a digit more (9 -> 10, 999 -> 1000, 99999 -> 100000).
    OffsetText stepped;
    for (std::uint64_t us = 0; us < 120'000'000; us += us < 2'000'000 ? 997 : 1'999'993) {
        const std::string expected = fmt::format("+{:.3f}ms", static_cast<double>(us) / 1000.0);
        if (stepped.of_micros(us) != expected) {
            ADD_FAILURE() << us << ": " << stepped.of_micros(us) << " != " << expected;
            break;
        }
    }
    for (std::uint64_t us = 99'990'000; us < 100'010'000; us += 1'001)
        EXPECT_EQ(stepped.of_micros(us),
                  fmt::format("+{:.3f}ms", static_cast<double>(us) / 1000.0));
}

// The live capture and the capture replay are two fronts of one recorder:
// given the same packets at the same times they give the same session.
TEST(PacketRecorder, LiveAndReplayRoadsGiveTheSameSession) {
    std::size_t with_access_units = 0;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        const auto packets = random_stream(seed);
        Sessions sessions = through_both_roads(packets);
        sessions.live.created_at = sessions.replay.created_at;
        EXPECT_EQ(model::session_to_json(sessions.live), model::session_to_json(sessions.replay))
            << "seed " << seed;
        EXPECT_EQ(sessions.live.annex_b, sessions.replay.annex_b) << "seed " << seed;
        EXPECT_FALSE(sessions.live.rtp_packets.empty()) << "seed " << seed;
        if (!sessions.live.access_units.empty()) ++with_access_units;
    }
    EXPECT_GT(with_access_units, 12u);
}

// The live road takes its times from the caller: the same arrivals give the
// same draft however late the packets are ingested.
TEST(PacketRecorder, LiveOffsetsComeFromTheArrivalTimes) {
    LiveCaptureState state;
    state.started_at = std::chrono::steady_clock::time_point(std::chrono::seconds(10));
    const auto wall = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    const LiveArrival arrival{state.started_at + std::chrono::microseconds(250500),
                              wall + std::chrono::milliseconds(3)};
    ingest_live_rtp_packet(state, 7, 0, testing::rtp_packet({.sequence = 1}), arrival);
    ingest_live_rtp_packet(state, 8, 0, testing::rtp_packet({.sequence = 2}),
                           {arrival.monotonic, wall + std::chrono::milliseconds(1999)});
    finish_live_capture(state, true, state.started_at + std::chrono::seconds(2));
    ASSERT_EQ(state.draft.rtp_packets.size(), 2u);
    EXPECT_EQ(state.draft.rtp_packets[0].id, "rtp-7");
    EXPECT_EQ(state.draft.rtp_packets[0].offset_ms, 250.5);
    EXPECT_EQ(state.draft.first_rtp_offset_ms, 250.5);
    EXPECT_EQ(state.draft.latest_offset_ms, 250.5);
    ASSERT_EQ(state.draft.stream_snapshots.size(), 1u);
    EXPECT_EQ(state.draft.stream_snapshots[0].first_seen_at, "2023-11-14T22:13:20.003Z");
    EXPECT_EQ(state.draft.stream_snapshots[0].last_seen_at, "2023-11-14T22:13:21.999Z");
}

// Far more SSRCs than any camera sends: the first kMaxTrackedStreams are
// analysed, the packets of the rest only counted, on both roads alike.
TEST(PacketRecorder, StreamsPastTheCapAreCountedNotAnalysed) {
    struct Case {
        std::uint32_t streams;
        std::uint32_t packets_each;
    };
    const auto cap = static_cast<std::uint32_t>(kMaxTrackedStreams);
    for (const Case c : {Case{cap, 2}, Case{cap + 1, 1}, Case{cap + 300, 3}}) {
        SCOPED_TRACE(c.streams);
        std::vector<TimedPacket> packets;
        for (std::uint32_t round = 0; round < c.packets_each; ++round) {
            for (std::uint32_t i = 0; i < c.streams; ++i) {
                packets.push_back(
                    {0,
                     testing::rtp_packet({.sequence = static_cast<std::uint16_t>(round),
                                          .rtp_timestamp = round * 3600,
                                          .ssrc = 0x1000 + i}),
                     std::chrono::microseconds(round * 40000 + i)});
            }
        }
        const model::StreamSession s = same_on_both_roads(packets);
        ASSERT_EQ(s.rtp_metrics.size(), kMaxTrackedStreams);
        EXPECT_EQ(s.rtp_metrics.back().ssrc, 0x1000 + cap - 1);
        for (const auto& m : s.rtp_metrics) EXPECT_EQ(m.packet_count, c.packets_each);
        const std::uint32_t untracked = c.streams - cap;
        if (untracked == 0) {
            EXPECT_FALSE(s.metadata.contains("capture.untracked_streams"));
            EXPECT_FALSE(s.metadata.contains("capture.untracked_packets"));
        } else {
            EXPECT_EQ(s.metadata.at("capture.untracked_streams"), std::to_string(untracked));
            EXPECT_EQ(s.metadata.at("capture.untracked_packets"),
                      std::to_string(untracked * c.packets_each));
        }
        EXPECT_EQ(model::total_rtp_packets(s), std::uint64_t{cap} * c.packets_each);
    }
}

TEST(PacketRecorder, UntrackedStreamsTellSsrcsApart) {
    UntrackedStreams untracked;
    for (std::uint32_t round = 0; round < 3; ++round) {
        for (std::uint32_t ssrc : {0u, 1u, 0xFFFFFFFFu}) untracked.add_packet(ssrc);
        for (std::uint32_t ssrc = 100; ssrc < 5100; ++ssrc) untracked.add_packet(ssrc * 7919);
    }
    EXPECT_EQ(untracked.streams(), 5003u);
    EXPECT_EQ(untracked.packets(), 3u * 5003u);
    EXPECT_FALSE(untracked.streams_saturated());
}

// A lone SSRC stays lone until it sends again; then it is untracked with its
// first packet, also after the table has grown around it.
TEST(PacketRecorder, LoneSsrcsBecomeUntrackedWhenTheySendAgain) {
    UntrackedStreams counted;
    counted.add_packet(7);  // untracked before any lone one: the lone marks come later
    counted.add_lone(0);
    for (std::uint32_t i = 1; i <= 3000; ++i) counted.add_lone(i * 7919);
    EXPECT_EQ(counted.lone_packets(), 3001u);
    EXPECT_TRUE(counted.contains(0));
    EXPECT_TRUE(counted.contains(7919));
    EXPECT_FALSE(counted.contains(8));
    EXPECT_EQ(counted.streams(), 1u);
    for (std::uint32_t round = 0; round < 2; ++round) {
        counted.add_packet(0);
        for (std::uint32_t i = 1; i <= 3000; i += 2) counted.add_packet(i * 7919);
    }
    // SSRC 0 and the 1500 odd ones sent twice more: three packets each.
    EXPECT_EQ(counted.lone_packets(), 1500u);
    EXPECT_EQ(counted.streams(), 1u + 1501u);
    EXPECT_EQ(counted.packets(), 1u + 1501u * 3);
    // A packet said to be lone of an SSRC counted already is one more of it.
    counted.add_lone(7);
    counted.add_lone(2 * 7919);
    EXPECT_EQ(counted.lone_packets(), 1499u);
    EXPECT_EQ(counted.streams(), 1u + 1502u);
    EXPECT_EQ(counted.packets(), 1u + 1501u * 3 + 1 + 2);
    EXPECT_FALSE(counted.streams_saturated());
}

// A packet without payload (the NAT hole punch a client sends first, a
// keep-alive) is no media: when it is all its SSRC sends, it starts no stream
// and is not the first RTP, and it is counted on its own. Once its SSRC sends
// again, it is the stream's first packet.
TEST(PacketRecorder, LonePacketWithoutPayloadStartsNoStream) {
    const Bytes punch = testing::rtp_packet({.ssrc = 0, .payload_type = 0, .payload = {}});
    const Bytes other_punch =
        testing::rtp_packet({.sequence = 9, .ssrc = 0x77, .payload_type = 0, .payload = {}});
    const Bytes media = testing::rtp_packet({.sequence = 5, .ssrc = 0xABCD, .payload = {0x41}});
    const Bytes empty_of_media =
        testing::rtp_packet({.sequence = 6, .ssrc = 0xABCD, .payload = {}});
    const std::vector<TimedPacket> packets = {
        {0, punch, std::chrono::microseconds(0)},
        {0, media, std::chrono::microseconds(30000)},
        {0, other_punch, std::chrono::microseconds(35000)},
        {0, empty_of_media, std::chrono::microseconds(40000)},
    };
    const model::StreamSession s = same_on_both_roads(packets);
    ASSERT_EQ(s.rtp_metrics.size(), 1u);
    EXPECT_EQ(s.rtp_metrics[0].ssrc, 0xABCDu);
    EXPECT_EQ(s.rtp_metrics[0].packet_count, 2u);
    ASSERT_EQ(s.rtp_packets.size(), 2u);
    const auto first = std::find_if(s.handshake.begin(), s.handshake.end(), [](const auto& step) {
        return step.stage_label == "First RTP";
    });
    ASSERT_NE(first, s.handshake.end());
    EXPECT_EQ(first->summary, "SSRC 0x0000abcd \u00b7 PT 96 \u00b7 seq 5");
    EXPECT_EQ(first->offset_ms, 30.0);
    EXPECT_EQ(s.metadata.at("capture.lone_empty_rtp_packets"), "2");
    EXPECT_FALSE(s.metadata.contains("capture.untracked_packets"));
}

// Packets without payload that keep coming (keep-alives, comfort noise) are a
// stream like any other, counted from their first packet; past the stream
// cap they are counted with the other untracked packets.
TEST(PacketRecorder, PacketsWithoutPayloadAreCounted) {
    struct Case {
        const char* name;
        std::uint32_t media_streams;  // SSRCs with payload before the empty ones
        std::uint32_t empty_streams;
        std::uint32_t empty_each;
        std::uint32_t tracked_empty;  // empty SSRCs that become streams
    };
    const auto cap = static_cast<std::uint32_t>(kMaxTrackedStreams);
    const Case cases[] = {
        {"one flow of header-only packets", 0, 1, 3000, 1},
        {"a few flows beside media", 2, 3, 40, 3},
        {"past the stream cap", cap - 1, 5, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedPacket> packets;
        std::chrono::microseconds at{0};
        for (std::uint32_t i = 0; i < c.media_streams; ++i) {
            packets.push_back({0, testing::rtp_packet({.sequence = 1, .ssrc = 0x1000 + i}), at});
            at += std::chrono::microseconds(10);
        }
        for (std::uint32_t n = 0; n < c.empty_each; ++n) {
            for (std::uint32_t i = 0; i < c.empty_streams; ++i) {
                packets.push_back(
                    {0, header_only(0x90000 + i, static_cast<std::uint16_t>(100 + n), n), at});
                at += std::chrono::microseconds(20000);
            }
        }
        const model::StreamSession s = same_on_both_roads(packets);
        ASSERT_EQ(s.rtp_metrics.size(), c.media_streams + c.tracked_empty);
        for (std::uint32_t i = 0; i < c.tracked_empty; ++i) {
            const model::RtpStreamMetrics& m = s.rtp_metrics[c.media_streams + i];
            EXPECT_EQ(m.ssrc, 0x90000 + i);
            EXPECT_EQ(m.packet_count, c.empty_each);
            EXPECT_EQ(m.lost_packets, 0u);
        }
        const std::uint32_t untracked = c.empty_streams - c.tracked_empty;
        EXPECT_EQ(model::total_rtp_packets(s),
                  c.media_streams + std::uint64_t{c.tracked_empty} * c.empty_each);
        if (untracked == 0) {
            EXPECT_FALSE(s.metadata.contains("capture.untracked_packets"));
        } else {
            EXPECT_EQ(s.metadata.at("capture.untracked_streams"), std::to_string(untracked));
            EXPECT_EQ(s.metadata.at("capture.untracked_packets"),
                      std::to_string(untracked * c.empty_each));
        }
        EXPECT_FALSE(s.metadata.contains("capture.lone_empty_rtp_packets"));
    }
}

// A full store of held first packets never keeps a later SSRC from becoming
// a stream: the packet that has waited longest leaves for the lone count.
// However many lone packets came first, a header-only flow is one stream.
TEST(PacketRecorder, AFullStoreOfHeldPacketsStillLetsAStreamStart) {
    const auto held = static_cast<std::uint32_t>(HeldFirstPackets::kMaxHeld);
    for (const std::uint32_t lone : {held - 1, held, held + 1, 100'000u}) {
        SCOPED_TRACE(lone);
        std::vector<TimedPacket> packets;
        std::chrono::microseconds at{0};
        for (std::uint32_t i = 0; i < lone; ++i) {
            packets.push_back(
                {0, testing::rtp_packet({.ssrc = 0x100000 + i, .payload_type = 0, .payload = {}}),
                 at});
            at += std::chrono::microseconds(10);
        }
        for (std::uint32_t n = 0; n < 2000; ++n) {
            packets.push_back({0, header_only(0xC0FFEE, static_cast<std::uint16_t>(n), n), at});
            at += std::chrono::microseconds(20000);
        }
        const model::StreamSession s = same_on_both_roads(packets);
        ASSERT_EQ(s.rtp_metrics.size(), 1u);
        EXPECT_EQ(s.rtp_metrics[0].ssrc, 0xC0FFEEu);
        EXPECT_EQ(s.rtp_metrics[0].packet_count, 2000u);
        EXPECT_EQ(s.rtp_metrics[0].lost_packets, 0u);
        EXPECT_EQ(s.metadata.at("capture.lone_empty_rtp_packets"), std::to_string(lone));
        EXPECT_FALSE(s.metadata.contains("capture.untracked_packets"));
    }
}

// Every packet of an SSRC is counted in one place, a stream, the untracked
// or the lone ones, and the three add up to the RTP packets read. With more
// SSRCs than the store holds, each sending two empty packets in turn, the
// first packets of the early SSRCs leave the store before their second
// comes: those SSRCs are counted untracked, both packets, and none is lone.
TEST(PacketRecorder, EverySsrcIsCountedInOnePlace) {
    struct Case {
        const char* name;
        std::uint32_t ssrcs;
        std::uint32_t rounds;
        std::uint64_t streams, untracked_streams, untracked_packets, lone;
    };
    const auto held = static_cast<std::uint32_t>(HeldFirstPackets::kMaxHeld);
    const Case cases[] = {
        {"within the store", 600, 2, 600, 0, 0, 0},
        {"one round past the store", held + 10, 1, 0, 0, 0, held + 10},
        {"round robin of 100,000 SSRCs", 100'000, 2, held, 100'000 - held,
         2 * std::uint64_t{100'000 - held}, 0},
        {"three rounds", 3000, 3, held, 3000 - held, 3 * std::uint64_t{3000 - held}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedPacket> packets;
        for (std::uint32_t round = 0; round < c.rounds; ++round) {
            for (std::uint32_t i = 0; i < c.ssrcs; ++i) {
                packets.push_back(
                    {0, header_only(0x200000 + i, static_cast<std::uint16_t>(round), round),
                     std::chrono::microseconds(std::uint64_t{round} * 2'000'000 + i)});
            }
        }
        // (A live attempt without a stream also says that no media came.)
        const Sessions sessions = through_both_roads(packets);
        EXPECT_EQ(sessions.live.rtp_metrics, sessions.replay.rtp_metrics);
        EXPECT_EQ(sessions.live.metadata, sessions.replay.metadata);
        const model::StreamSession& s = sessions.replay;
        const auto counted = [&s](const char* key) -> std::uint64_t {
            return s.metadata.contains(key) ? std::stoull(s.metadata.at(key)) : 0;
        };
        EXPECT_EQ(s.rtp_metrics.size(), c.streams);
        EXPECT_EQ(counted("capture.untracked_streams"), c.untracked_streams);
        EXPECT_EQ(counted("capture.untracked_packets"), c.untracked_packets);
        EXPECT_EQ(counted("capture.lone_empty_rtp_packets"), c.lone);
        EXPECT_EQ(model::total_rtp_packets(s) + counted("capture.untracked_packets") +
                      counted("capture.lone_empty_rtp_packets"),
                  std::uint64_t{c.ssrcs} * c.rounds);
    }
}

// What a channel carries is worked out once per track map: a new map that
// makes a channel audio stops its packets from reaching the Annex B stream.
TEST(PacketRecorder, ChannelMediaFollowsANewTrackMap) {
    PacketRecorder recorder;
    const Bytes idr = testing::rtp_packet({.sequence = 1, .ssrc = 7, .payload = {0x65, 0x88}});
    record_rtp_packet(
        recorder, 2, idr,
        RtpArrival{.id = "rtp-1", .offset_ms = 0.0, .arrival = {}, .received_at = "+0.000ms"});
    const std::size_t video_bytes = recorder.draft.annex_b.size();
    EXPECT_GT(video_bytes, 0u);

    rtsp::SdpMediaTrack audio;
    audio.id = "audio";
    audio.media = "AUDIO";
    audio.codec = "PCMA";
    audio.payload_type = 8;
    media::set_tracks(recorder.analyzer, {{std::uint8_t{2}, audio}});
    const Bytes pcma = testing::rtp_packet({.sequence = 2, .ssrc = 7, .payload = {0x65, 0x88}});
    record_rtp_packet(
        recorder, 2, pcma,
        RtpArrival{.id = "rtp-2", .offset_ms = 0.0, .arrival = {}, .received_at = "+0.000ms"});
    EXPECT_EQ(recorder.draft.annex_b.size(), video_bytes);

    rtsp::SdpMediaTrack hevc;
    hevc.id = "video";
    hevc.media = "Video";
    hevc.codec = "H265";
    hevc.payload_type = 96;
    media::set_tracks(recorder.analyzer, {{std::uint8_t{2}, hevc}});
    const Bytes unit =
        testing::rtp_packet({.sequence = 3, .ssrc = 7, .payload = {0x26, 0x01, 0xAF}});
    record_rtp_packet(
        recorder, 2, unit,
        RtpArrival{.id = "rtp-3", .offset_ms = 0.0, .arrival = {}, .received_at = "+0.000ms"});
    EXPECT_GT(recorder.draft.annex_b.size(), video_bytes);
}

}  // namespace
}  // namespace ondrel::capture
