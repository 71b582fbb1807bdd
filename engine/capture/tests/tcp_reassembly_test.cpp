#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <ondrel/capture/capture_import.hpp>
#include <ondrel/model/summaries.hpp>

#include "capture_test_support.hpp"
#include "tcp_reassembly.hpp"
#include "tool_output.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;
using testing::CaptureWriter;
using testing::interleaved;
using testing::kCamera;
using testing::kViewer;

constexpr std::uint16_t kFrames = 40;
constexpr std::size_t kSegment = 1000;

// A SETUP reply naming channels 0 and 1, then RTP frames of mixed sizes, as
// the camera's byte stream.
Bytes camera_stream() {
    const std::string reply =
        "RTSP/1.0 200 OK\r\nCSeq: 3\r\nTransport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"
        "Session: 1\r\n\r\n";
    Bytes stream(reply.begin(), reply.end());
    for (std::uint16_t i = 0; i < kFrames; ++i) {
        // Payloads full of "$" and start-line letters make a wrong cut show.
        const Bytes payload(static_cast<std::size_t>(200 + (i * 97) % 900),
                            static_cast<std::uint8_t>(i % 2 == 0 ? '$' : 'R'));
        const Bytes frame =
            interleaved(0, testing::rtp_packet({.sequence = static_cast<std::uint16_t>(1000 + i),
                                                .rtp_timestamp = 3000u * i,
                                                .ssrc = 0x11223344,
                                                .payload = payload}));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// A segment of the camera's stream or, with no length, the viewer's
// acknowledgement of the stream up to `offset`.
struct Segment {
    std::size_t offset = 0;  // in the stream
    std::size_t length = 0;
};

Segment ack(std::size_t offset) {
    return {offset, 0};
}

// The capture, one packet a millisecond: the viewer's SETUP request, then the
// listed segments with the camera's sequence numbers counted from `isn`.
Bytes capture(const std::vector<Segment>& segments, std::uint32_t isn = 1000) {
    const Bytes stream = camera_stream();
    CaptureWriter w;
    const std::string setup =
        "SETUP rtsp://192.168.1.20/live/trackID=1 RTSP/1.0\r\nCSeq: 3\r\n\r\n";
    w.tcp(kViewer, kCamera, setup, 0.0);
    const auto viewer_seq = static_cast<std::uint32_t>(1 + setup.size());
    double at = 1.0;
    for (const Segment& segment : segments) {
        const auto seq = isn + static_cast<std::uint32_t>(segment.offset);
        if (segment.length == 0) {
            w.tcp_segment(kViewer, kCamera, {}, at, viewer_seq, pcap::kTcpAck, seq);
        } else {
            const auto first = stream.begin() + static_cast<std::ptrdiff_t>(segment.offset);
            w.tcp_segment(kCamera, kViewer,
                          Bytes(first, first + static_cast<std::ptrdiff_t>(segment.length)), at,
                          seq);
        }
        at += 1.0;
    }
    return w.bytes();
}

model::StreamSession replay(const std::vector<Segment>& segments, std::uint32_t isn = 1000) {
    auto session = build_capture_session("t.pcap", capture(segments, isn));
    EXPECT_TRUE(session) << session.error();
    return session ? std::move(*session) : model::StreamSession{};
}

// The segments as a capture beside the viewer has them: after each, the
// viewer's acknowledgement of everything the camera sent so far, which it
// received in order even where the capture saw the segments swapped.
std::vector<Segment> with_acks(const std::vector<Segment>& segments) {
    std::vector<Segment> out;
    std::size_t sent = 0;
    for (const Segment& segment : segments) {
        out.push_back(segment);
        sent = std::max(sent, segment.offset + segment.length);
        out.push_back(ack(sent));
    }
    return out;
}

std::vector<Segment> in_order() {
    const std::size_t size = camera_stream().size();
    std::vector<Segment> segments;
    for (std::size_t at = 0; at < size; at += kSegment)
        segments.push_back({at, std::min(kSegment, size - at)});
    return segments;
}

std::vector<std::uint16_t> sequences(const model::StreamSession& session) {
    std::vector<std::uint16_t> out;
    for (const auto& packet : session.rtp_packets) out.push_back(packet.sequence);
    return out;
}

TEST(TcpReassembly, SegmentsOutOfOrderOrRepeatedGiveTheCleanStream) {
    const auto clean = replay(in_order());
    ASSERT_EQ(clean.rtp_packets.size(), kFrames);
    ASSERT_EQ(clean.messages.size(), 2u);

    struct Case {
        const char* name;
        std::vector<Segment> segments;
        std::uint32_t isn = 1000;
    };
    std::vector<Case> cases;
    {
        auto s = in_order();
        s.insert(s.begin() + 6, s[4]);  // retransmitted two segments later
        s.insert(s.begin() + 9, s[8]);  // duplicated straight away
        cases.push_back({"retransmission and duplicate", s});
    }
    {
        auto s = in_order();
        // The retransmission of segment 5 carries the first 300 bytes of 6 too.
        s.insert(s.begin() + 6, Segment{s[5].offset, s[5].length + 300});
        cases.push_back({"overlapping retransmission with new bytes", s});
    }
    {
        auto s = in_order();
        std::swap(s[3], s[4]);
        std::swap(s[10], s[12]);
        cases.push_back({"segments swapped", s});
    }
    {
        auto s = in_order();
        std::swap(s[7], s[8]);
        // The camera's numbers pass 2^32 inside segment 7.
        cases.push_back(
            {"wrap-around", s, 0xFFFFFFFFu - static_cast<std::uint32_t>(s[7].offset) - 10});
    }
    cases.push_back({"in order", in_order()});
    for (const Case& c : cases) {
        // The viewer's acknowledgements may pass the swapped segments before
        // the capture shows them.
        for (const bool acks : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (acks ? ", acknowledged" : ""));
            const auto session = replay(acks ? with_acks(c.segments) : c.segments, c.isn);
            EXPECT_EQ(sequences(session), sequences(clean));
            EXPECT_EQ(model::total_lost_packets(session), 0u);
            EXPECT_EQ(session.messages, clean.messages);
            EXPECT_FALSE(session.metadata.contains("capture.tcp_gaps"));
        }
    }
}

// tshark, reassembling out-of-order segments, reads every frame of a capture
// that saw two segments after the viewer acknowledged them.
TEST(TcpReassembly, SegmentsCapturedAfterTheirAcknowledgementAsTsharkReadsThem) {
    auto s = in_order();
    std::swap(s[3], s[4]);
    const auto segments = with_acks(s);
    const testing::TemporaryFile file("late-segments.pcap", capture(segments));
    const auto tshark =
        testing::tool_output("tshark", {"-r", file.path(), "-o", "tcp.reassemble_out_of_order:TRUE",
                                        "-Y", "rtp", "-T", "fields", "-e", "rtp.seq"});
    if (!tshark) GTEST_SKIP() << "tshark is not installed";
    // One line per frame, the sequence numbers of its RTP packets between commas.
    std::string listed = *tshark;
    std::replace(listed.begin(), listed.end(), '\n', ',');
    std::vector<std::uint16_t> theirs;
    std::istringstream numbers(listed);
    for (std::string number; std::getline(numbers, number, ',');)
        theirs.push_back(static_cast<std::uint16_t>(std::stoul(number)));
    ASSERT_EQ(theirs.size(), kFrames);
    EXPECT_EQ(sequences(replay(segments)), theirs);
}

TEST(TcpReassembly, SegmentMissingFromTheCaptureIsSkippedAndCounted) {
    const auto clean = replay(in_order());
    auto s = in_order();
    const Segment lost = s[6];
    s.erase(s.begin() + 6);
    const auto session = replay(s);
    // Only whole frames of the clean stream come through: no phantom packets
    // from cutting in the middle of one.
    const auto got = sequences(session);
    const auto all = sequences(clean);
    EXPECT_TRUE(std::includes(all.begin(), all.end(), got.begin(), got.end()));
    EXPECT_GT(got.size(), all.size() - 4);
    EXPECT_LT(got.size(), all.size());
    for (const auto& packet : session.rtp_packets) EXPECT_EQ(packet.ssrc, 0x11223344u);
    EXPECT_EQ(session.metadata.at("capture.tcp_gaps"), "1");
    EXPECT_EQ(session.metadata.at("capture.tcp_missing_bytes"), std::to_string(lost.length));
    EXPECT_NE(session.metadata.at("capture.tcp_skipped_bytes"), "0");
}

TEST(TcpReassembly, NewSynOnTheSameAddressesStartsANewStream) {
    // Read from disk: only the streaming import sees segments without payload.
    CaptureWriter w;
    const std::string first = "OPTIONS rtsp://192.168.1.20/ RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    const std::string second = "OPTIONS rtsp://192.168.1.20/ RTSP/1.0\r\nCSeq: 2\r\n\r\n";
    w.tcp_segment(kViewer, kCamera, {}, 0.0, 100, pcap::kTcpSyn);
    w.tcp_segment(kViewer, kCamera, Bytes(first.begin(), first.end()), 1.0, 101);
    // The new connection's numbers lie below the old one's: without the new
    // stream they would count as delivered already.
    w.tcp_segment(kViewer, kCamera, {}, 2.0, 50, pcap::kTcpSyn);
    w.tcp_segment(kViewer, kCamera, Bytes(second.begin(), second.end()), 3.0, 51);
    const auto path = std::filesystem::temp_directory_path() /
                      ("ondrel-syn-" + std::to_string(::getpid()) + ".pcap");
    const Bytes bytes = w.bytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const auto session = import_capture_file(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(session) << session.error();
    ASSERT_EQ(session->messages.size(), 2u);
    EXPECT_EQ(session->messages[1].cseq, "2");
    EXPECT_EQ(session->messages[1].offset_ms, 2.0);  // from the first packet with data
    EXPECT_FALSE(session->metadata.contains("capture.tcp_gaps"));
}

pcap::CapturedPacket segment(std::uint32_t seq, std::string_view text, std::uint8_t flags = 0x18) {
    static std::deque<std::string> keep;  // payloads outlive the packet views; never moved
    keep.emplace_back(text);
    const std::string& held = keep.back();
    pcap::CapturedPacket packet;
    packet.payload = {reinterpret_cast<const std::uint8_t*>(held.data()), held.size()};
    packet.tcp_seq = seq;
    packet.tcp_flags = flags;
    return packet;
}

std::string delivered(TcpStreamBuffer& buffer, const std::vector<pcap::CapturedPacket>& packets,
                      bool known = true) {
    std::string out;
    std::vector<TcpRun> runs;
    for (const auto& packet : packets) {
        runs.clear();
        order_tcp_segment(buffer, packet, known, runs);
        for (const TcpRun& run : runs) out.append(run.bytes.begin(), run.bytes.end());
    }
    return out;
}

TEST(TcpReassembly, OrderingRules) {
    struct Case {
        const char* name;
        std::vector<pcap::CapturedPacket> packets;
        std::string expected;
    };
    const Case cases[] = {
        {"first segment sets the start", {segment(50, "abc"), segment(53, "def")}, "abcdef"},
        {"syn sets the start before the first data",
         {segment(99, "", pcap::kTcpSyn), segment(103, "def"), segment(100, "abc")},
         "abcdef"},
        {"repeated syn changes nothing",
         {segment(99, "", pcap::kTcpSyn), segment(100, "abc"), segment(99, "", pcap::kTcpSyn),
          segment(103, "d")},
         "abcd"},
        {"new syn starts a new stream",
         {segment(99, "", pcap::kTcpSyn), segment(100, "abc"), segment(7000, "", pcap::kTcpSyn),
          segment(7001, "xyz"), segment(103, "old")},
         "abcxyz"},
        {"overlap delivers only the new bytes", {segment(1, "abcd"), segment(3, "cdef")}, "abcdef"},
        {"wrap-around", {segment(0xFFFFFFFE, "ab"), segment(1, "de"), segment(0, "c")}, "abcde"},
        {"held overlapping pieces",
         {segment(1, "a"), segment(4, "def"), segment(3, "cde"), segment(2, "b")},
         "abcdef"},
    };
    for (const Case& c : cases) {
        TcpStreamBuffer buffer;
        EXPECT_EQ(delivered(buffer, c.packets), c.expected) << c.name;
    }
}

// One direction of a connection fed its segments and the peer's
// acknowledgements, with what it delivered.
struct Direction {
    TcpStreamBuffer buffer;
    std::string delivered;
    std::vector<TcpRun> runs;

    void data(std::uint32_t seq, std::string_view text, std::uint64_t at_us) {
        pcap::CapturedPacket packet = segment(seq, text);
        packet.timestamp_us = at_us;
        order_tcp_segment(buffer, packet, true, runs);
        take_runs();
    }
    void acknowledged(std::uint32_t ack, std::uint64_t at_us) {
        note_peer_ack(buffer, ack, at_us, runs);
        take_runs();
    }
    void take_runs() {
        for (const TcpRun& run : runs) delivered.append(run.bytes.begin(), run.bytes.end());
        runs.clear();
    }
};

TEST(TcpReassembly, AcknowledgedGapWaitsForALateSegmentWithinTheBound) {
    const std::string head = "RTSP/1.0 200 OK\r\n";  // bytes 1 to 17
    const std::string late(12, 'x');                 // bytes 18 to 29, captured late
    constexpr std::uint64_t t0 = 5'000'000;
    constexpr LateSegmentBound bound = kLateTcpSegmentBound;
    const std::string chunk(16 * 1024, 'y');
    struct Case {
        const char* name;
        std::function<void(Direction&)> after_ack;
        std::string expected;
        std::uint64_t gaps;
    };
    const std::vector<Case> cases = {
        {"segment at the time bound",
         [&](Direction& d) { d.data(18, late, t0 + bound.microseconds); }, head + late + "OPTIONS",
         0},
        {"segment after the bytes bound",
         [&](Direction& d) {
             std::uint32_t seq = 37;
             for (std::uint64_t sent = 0; sent <= bound.bytes; sent += chunk.size()) {
                 d.data(seq, chunk, t0);
                 seq += static_cast<std::uint32_t>(chunk.size());
             }
             d.data(18, late, t0);
         },
         head + "OPTIONS", 1},
        {"acknowledgement after the time bound",
         [&](Direction& d) {
             d.acknowledged(37, t0 + bound.microseconds + 1);
             d.data(18, late, t0 + bound.microseconds + 1);
         },
         head + "OPTIONS", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Direction d;
        d.data(1, head, t0);
        d.data(30, "OPTIONS", t0);
        d.acknowledged(18, t0);  // everything delivered so far: no news
        d.acknowledged(37, t0);
        EXPECT_EQ(d.delivered, head);
        c.after_ack(d);
        EXPECT_EQ(d.delivered.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(d.buffer.sequence.gaps, c.gaps);
        EXPECT_EQ(d.buffer.sequence.missing_bytes, c.gaps * late.size());
        EXPECT_EQ(d.buffer.resync, c.gaps != 0);
    }
}

// Every other segment missing and each acknowledged at once: what waits
// behind the acknowledged gaps stays within the bound, whether the capture's
// clock moves or not.
TEST(TcpReassembly, AcknowledgedGapsHoldBoundedData) {
    const std::string piece(1460, 'z');
    for (const std::uint64_t step_us : {std::uint64_t{0}, std::uint64_t{1000}}) {
        SCOPED_TRACE(step_us);
        Direction d;
        d.data(1, "a", 0);
        std::uint32_t seq = 2;
        std::uint64_t at = 0;
        std::size_t most_held = 0;
        constexpr int kPieces = 20000;
        for (int i = 0; i < kPieces; ++i) {
            seq += static_cast<std::uint32_t>(piece.size());  // one piece missing
            d.data(seq, piece, at);
            seq += static_cast<std::uint32_t>(piece.size());
            d.acknowledged(seq, at);
            most_held = std::max(most_held, d.buffer.sequence.held_bytes);
            at += step_us;
        }
        EXPECT_LE(most_held, kLateTcpSegmentBound.bytes + piece.size());
        EXPECT_GT(d.buffer.sequence.gaps, std::uint64_t{kPieces} * 9 / 10);
        EXPECT_GT(d.delivered.size(), std::size_t{kPieces} * piece.size() * 9 / 10);
    }
}

TEST(TcpReassembly, HeldDataIsBounded) {
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "RTSP connection" : "other connection");
        TcpStreamBuffer buffer;
        const std::string chunk(16 * 1024, 'x');
        (void)delivered(buffer, {segment(1, "a")}, known);
        // Everything after a one-byte gap waits until the bound is passed.
        std::uint32_t seq = 3;
        std::size_t released = 0;
        for (int i = 0; i < 320; ++i, seq += static_cast<std::uint32_t>(chunk.size())) {
            released += delivered(buffer, {segment(seq, chunk)}, known).size();
            EXPECT_LE(buffer.sequence.held_bytes, known ? kMaxHeldTcpBytes : kMaxHeldOtherTcpBytes);
        }
        EXPECT_GT(released, 0u);
        EXPECT_EQ(buffer.sequence.gaps, 1u);
        EXPECT_EQ(buffer.sequence.missing_bytes, 1u);
    }
}

}  // namespace
}  // namespace ondrel::capture
