#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <fmt/format.h>
#include <ondrel/base64/base64.hpp>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/rtsp/redaction.hpp>

#include "capture_replay.hpp"
#include "capture_test_support.hpp"
#include "tool_output.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;
using testing::CaptureWriter;
using testing::Endpoint;
using testing::interleaved;
using testing::rtp_packet;

const Endpoint kClient{{127, 0, 0, 1}, 50000};
const Endpoint kServer{{192, 168, 1, 20}, 554};

std::string request(std::string_view method, std::string_view url, int cseq,
                    std::string_view extra = "") {
    return fmt::format("{} {} RTSP/1.0\r\nCSeq: {}\r\n{}\r\n", method, url, cseq, extra);
}

std::string reply(int cseq, std::string_view extra = "", std::string_view status = "200 OK") {
    return fmt::format("RTSP/1.0 {}\r\nCSeq: {}\r\n{}\r\n", status, cseq, extra);
}

std::string sdp_body(std::string_view audio_control = "trackID=2") {
    return fmt::format(
        "v=0\r\no=- 0 0 IN IP4 192.168.1.20\r\ns=Camera\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
        "a=fmtp:96 packetization-mode=1;sprop-parameter-sets={},{}\r\na=control:trackID=1\r\n"
        "m=audio 0 RTP/AVP 0\r\na=control:{}\r\n",
        base64::encode(testing::kSps320x240), base64::encode(testing::kPps), audio_control);
}

std::string describe_reply(int cseq, std::string_view content_base,
                           std::string_view audio_control = "trackID=2") {
    const std::string body = sdp_body(audio_control);
    return fmt::format(
        "RTSP/1.0 200 OK\r\nCSeq: {}\r\nContent-Base: {}\r\nContent-Type: application/sdp\r\n"
        "Content-Length: {}\r\n\r\n{}",
        cseq, content_base, body.size(), body);
}

Bytes video(std::uint16_t sequence, std::uint32_t rtp_timestamp, Bytes payload) {
    return rtp_packet({.sequence = sequence,
                       .rtp_timestamp = rtp_timestamp,
                       .ssrc = 0x11223344,
                       .payload_type = 96,
                       .marker = true,
                       .payload = std::move(payload)});
}

const Bytes kRtcpSenderReport = {0x80, 200, 0, 6, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0,
                                 0,    0,   0, 0, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0};

model::StreamSession import_bytes(const CaptureWriter& writer, std::string name = "test.pcap") {
    auto session = build_capture_session(std::move(name), writer.bytes());
    EXPECT_TRUE(session) << session.error();
    return session ? std::move(*session) : model::StreamSession{};
}

// An interleaved session: OPTIONS, DESCRIBE split over three segments, SETUP,
// PLAY, then media on the announced and on other channels.
CaptureWriter interleaved_session(std::string_view base = "rtsp://192.168.1.20/live/",
                                  std::string_view setup_url = "rtsp://192.168.1.20/live/trackID=1",
                                  std::string_view audio_control = "trackID=2") {
    CaptureWriter w;
    w.tcp(kClient, kServer, "noise before the first request", 0.0);
    w.tcp(kClient, kServer, request("OPTIONS", "rtsp://192.168.1.20/live", 1), 1.0);
    w.tcp(kServer, kClient, reply(1, "Public: OPTIONS, DESCRIBE, SETUP, PLAY\r\n"), 2.0);
    w.tcp(kClient, kServer, request("DESCRIBE", "rtsp://192.168.1.20/live", 2), 10.0);
    const std::string describe = describe_reply(2, base, audio_control);
    w.tcp(kServer, kClient, describe.substr(0, 40), 20.0);
    w.tcp(kServer, kClient, describe.substr(40, 100), 30.0);
    w.tcp(kServer, kClient, describe.substr(140), 35.0);
    w.tcp(kClient, kServer,
          request("SETUP", setup_url, 3, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"),
          40.0);
    w.tcp(kServer, kClient,
          reply(3, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 12345678\r\n"),
          41.0);
    w.tcp(kClient, kServer,
          request("PLAY", "rtsp://192.168.1.20/live/", 4, "Session: 12345678\r\n"), 50.0);
    Bytes media = interleaved(0, video(100, 3000, testing::kSps320x240));
    const Bytes pps = interleaved(0, video(101, 3000, testing::kPps));
    media.insert(media.end(), pps.begin(), pps.end());
    const Bytes reply_play = [] {
        const std::string text = reply(4, "Session: 12345678\r\n");
        return Bytes(text.begin(), text.end());
    }();
    Bytes first = reply_play;
    first.insert(first.end(), media.begin(), media.end());
    const Bytes idr = interleaved(0, video(102, 3000, {0x65, 0x88, 0x84}));
    first.insert(first.end(), idr.begin(), idr.begin() + 5);  // frame split over two segments
    w.tcp(kServer, kClient, first, 60.0);
    w.tcp(kServer, kClient, Bytes(idr.begin() + 5, idr.end()), 61.0);
    w.tcp(kServer, kClient, interleaved(1, kRtcpSenderReport), 62.0);
    w.tcp(kServer, kClient, interleaved(5, video(1, 0, {0x41})), 63.0);
    w.tcp(kServer, kClient, interleaved(4, video(103, 6600, {0x41, 0x9a})), 64.0);
    return w;
}

TEST(CaptureImport, ReplaysAnInterleavedSession) {
    const model::StreamSession s = import_bytes(interleaved_session());
    EXPECT_EQ(s.session_id, "pcap-test-pcap");
    EXPECT_EQ(s.transport_used, "RTP/AVP/TCP;unicast;interleaved=0-1");
    ASSERT_EQ(s.messages.size(), 8u);
    EXPECT_EQ(s.messages[0].id, "rtsp-1");
    EXPECT_EQ(s.messages[0].method_or_status, "OPTIONS");
    EXPECT_EQ(s.messages[3].id, "rtsp-4");
    EXPECT_EQ(s.messages[3].offset_ms, 35.0);  // the segment that completed it
    EXPECT_EQ(s.messages[3].related_method, "DESCRIBE");

    std::vector<std::string> labels;
    for (const auto& step : s.handshake) labels.push_back(step.stage_label);
    EXPECT_EQ(labels, (std::vector<std::string>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY", "First RTP",
                                                "First IDR"}));
    EXPECT_EQ(s.handshake[1].id, "hs-2");
    EXPECT_EQ(s.handshake[1].rtt_ms, 25.0);
    EXPECT_EQ(s.handshake[1].message_id, "rtsp-4");
    EXPECT_EQ(s.handshake[2].detail, "RTP/AVP/TCP;unicast;interleaved=0-1");
    EXPECT_EQ(s.handshake[4].id, "hs-rtp-5");

    // Channel 0 carries the SETUP's track, channel 4 is replayed without one,
    // channel 5 is dropped, channel 1 is RTCP.
    ASSERT_EQ(s.rtp_packets.size(), 4u);
    EXPECT_EQ(s.rtp_packets[0].id, "rtp-9");
    EXPECT_EQ(s.rtp_packets[0].track_id, "m0-pt96");
    EXPECT_EQ(s.rtp_packets[3].channel, 4u);
    EXPECT_EQ(s.rtp_packets[3].track_id, std::nullopt);
    ASSERT_EQ(s.rtcp_packets.size(), 1u);
    EXPECT_EQ(s.rtcp_packets[0].id, "rtcp-12");
    EXPECT_EQ(s.rtcp_packets[0].packet_type_name, "Sender Report");

    EXPECT_EQ(s.video_spec.codec, "H264");
    EXPECT_EQ(s.video_spec.width, 320u);
    EXPECT_TRUE(s.video_spec.sps_in_sdp);
    EXPECT_TRUE(s.video_spec.sps_in_band);
    EXPECT_EQ(s.video_spec.idr_count, 1u);
    ASSERT_EQ(s.sdp_tracks.size(), 2u);
    EXPECT_EQ(s.sdp_tracks[0].resolved_control, "rtsp://192.168.1.20/live/trackID=1");
    EXPECT_EQ(s.metadata.at("capture.format"), "pcap");
    EXPECT_EQ(s.duration_ms, 64.0);
}

// A small capture takes memory by its size, not to the caps up front: the
// Annex B stream and the packet records get room for what its bytes can hold.
TEST(CaptureImport, ASmallCaptureTakesLittleMemory) {
    const std::size_t size = interleaved_session().bytes().size();
    ASSERT_LT(size, std::size_t{4096});
    const model::StreamSession s = import_bytes(interleaved_session());
    ASSERT_FALSE(s.annex_b.empty());
    ASSERT_FALSE(s.rtp_packets.empty());
    EXPECT_EQ(s.annex_b.capacity(), 2 * size);
    EXPECT_EQ(s.rtp_packets.capacity(), size / 16);
}

// An interleaved connection whose segments are packed with `per_segment`
// copies of one RTP packet, on the even channel no SETUP announced.
CaptureWriter packed_interleaved(const Bytes& payload, std::size_t per_segment,
                                 std::size_t segments) {
    CaptureWriter w;
    w.tcp(kClient, kServer, request("OPTIONS", "rtsp://192.168.1.20/live", 1), 0.0);
    std::uint16_t sequence = 0;
    for (std::size_t s = 0; s < segments; ++s) {
        Bytes segment;
        for (std::size_t i = 0; i < per_segment; ++i) {
            const Bytes frame = interleaved(0, video(sequence++, 3000, payload));
            segment.insert(segment.end(), frame.begin(), frame.end());
        }
        w.tcp(kServer, kClient, segment, 1.0 + static_cast<double>(s));
    }
    return w;
}

// A large import takes its room once, from the capture's size, and never
// moves its data: the blocks end with the capacity reserved before the first
// packet (a vector's capacity changes only when it moves). The captures fill
// much of that room, so the bounds are near what a capture can hold.
TEST(CaptureImport, ALargeImportNeverMovesItsData) {
    Bytes stap_a{0x18};  // an aggregation of 1-byte NAL units
    for (int i = 0; i < 2000; ++i) stap_a.insert(stap_a.end(), {0, 1, 0x41});
    const struct {
        const char* name;
        CaptureWriter capture;
        double annex_b_fill;  // of the reserved room, at least
        double records_fill;
    } cases[] = {
        {"small packets back to back", packed_interleaved({0x41}, 3500, 6), 0.1, 0.9},
        {"aggregated 1-byte units", packed_interleaved(stap_a, 9, 12), 0.8, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.capture.bytes();
        auto replayed = replay_capture_bytes("packed.pcap", bytes);
        ASSERT_TRUE(replayed) << replayed.error();
        const SessionDraft& draft = replayed->draft;
        const std::size_t annex_b_room = annex_b_bytes_for_capture(bytes.size());
        const std::size_t records_room = rtp_records_for_capture(bytes.size());
        EXPECT_GT(draft.annex_b.size(), std::size_t{4096});
        EXPECT_GT(draft.rtp_packets.size(), std::size_t{100});
        EXPECT_EQ(draft.annex_b.capacity(), annex_b_room);
        EXPECT_EQ(draft.rtp_packets.capacity(), records_room);
        EXPECT_GE(static_cast<double>(draft.annex_b.size()), c.annex_b_fill * annex_b_room);
        EXPECT_GE(static_cast<double>(draft.rtp_packets.size()), c.records_fill * records_room);
    }
}

TEST(CaptureImport, SecretsInSdpUrlsStayOutOfTheSession) {
    // The SETUP names the audio track by its absolute control, credentials and all.
    const std::string audio = "rtsp://admin:secret@192.168.1.20/live/trackID=2?token=abc";
    const model::StreamSession s =
        import_bytes(interleaved_session("rtsp://admin:secret@192.168.1.20/live/", audio, audio));
    ASSERT_EQ(s.sdp_tracks.size(), 2u);
    for (const auto& track : s.sdp_tracks) {
        ASSERT_TRUE(track.resolved_control);
        ASSERT_TRUE(track.control);
        EXPECT_EQ(track.resolved_control->find("secret"), std::string::npos)
            << *track.resolved_control;
        EXPECT_EQ(track.control->find("secret"), std::string::npos) << *track.control;
    }
    EXPECT_EQ(s.sdp_tracks[1].control, rtsp::sanitize_url(audio));
    EXPECT_EQ(s.sdp_tracks[1].control->find("abc"), std::string::npos);
    EXPECT_EQ(s.sdp_tracks[1].resolved_control, rtsp::sanitize_url(audio));
    EXPECT_EQ(s.sdp_tracks[0].resolved_control, "rtsp://192.168.1.20/live/trackID=1");
    // SETUP matching still used the raw URL: channel 0 carries the audio track.
    ASSERT_FALSE(s.rtp_packets.empty());
    EXPECT_EQ(s.rtp_packets[0].track_id, "m1-pt0");
}

TEST(CaptureImport, ReassemblyAcrossEveryByteSplitGivesTheSameTranscript) {
    const std::string dialogue =
        request("OPTIONS", "rtsp://192.168.1.20/", 1) +
        "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: +12\r\n\r\nbody-12-byte" +
        "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: abc\r\n\r\nPLAY x RTSP/1.0\r\n\r\n";
    CaptureWriter whole;
    whole.tcp(kClient, kServer, dialogue, 5.0);
    CaptureWriter split;
    for (std::size_t i = 0; i < dialogue.size(); ++i)
        split.tcp(kClient, kServer, dialogue.substr(i, 1), 5.0);
    const auto a = import_bytes(whole);
    const auto b = import_bytes(split);
    ASSERT_EQ(a.messages.size(), 4u);
    EXPECT_EQ(a.messages[1].body_length, 12u);
    EXPECT_EQ(a.messages[2].body_length, 0u);           // "abc" counts as no body
    EXPECT_EQ(a.messages[3].method_or_status, "PLAY");  // found inside the unread body
    EXPECT_EQ(a.messages, b.messages);
}

TEST(CaptureImport, InterleavedFramesCutTheSameWhateverTheSegmentSizes) {
    std::string setup_text = reply(3, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n");
    Bytes stream(setup_text.begin(), setup_text.end());
    for (std::uint16_t i = 0; i < 60; ++i) {
        const Bytes payload(static_cast<std::size_t>(1 + (i * 37) % 1500),
                            static_cast<std::uint8_t>(0x41));
        const Bytes frame =
            interleaved(i % 7 == 3 ? 1 : 0,
                        i % 7 == 3 ? kRtcpSenderReport : video(i, 3000u * (i / 3), payload));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::optional<model::StreamSession> reference;
    for (const std::size_t segment : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{5},
                                      std::size_t{1000}, std::size_t{1459}, std::size_t{4096}}) {
        CaptureWriter w;
        w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=1", 3), 0.0);
        for (std::size_t at = 0; at < stream.size(); at += segment) {
            w.tcp(kServer, kClient,
                  Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                        stream.begin() +
                            static_cast<std::ptrdiff_t>(std::min(stream.size(), at + segment))),
                  1.0);
        }
        auto s = import_bytes(w);
        SCOPED_TRACE(segment);
        EXPECT_EQ(s.rtp_packets.size() + s.rtcp_packets.size(), 60u);
        if (!reference) {
            reference = std::move(s);
            continue;
        }
        EXPECT_EQ(s.rtp_packets, reference->rtp_packets);
        EXPECT_EQ(s.rtcp_packets, reference->rtcp_packets);
        EXPECT_EQ(s.messages, reference->messages);
    }
}

TEST(CaptureImport, HeaderBlockEndsAtLineFeedsOnlyWithoutCrLf) {
    CaptureWriter w;
    w.tcp(kServer, kClient,
          "RTSP/1.0 200 OK\nCSeq: 1\nContent-Length: 3\n\nabcOPTIONS * RTSP/1.0\n\n", 1.0);
    const auto s = import_bytes(w);
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0].body_length, 3u);
    EXPECT_EQ(s.messages[1].method_or_status, "OPTIONS");
}

TEST(CaptureImport, UnknownDirectionsKeepAtMost8192BytesOfNoise) {
    for (const std::size_t noise : {8192u, 9000u}) {
        CaptureWriter w;
        w.tcp(kClient, kServer, Bytes(noise, 'x'), 0.0);
        auto replayed = replay_capture_bytes("n.pcap", w.bytes());
        ASSERT_TRUE(replayed);
        const CaptureReplayState& state = *replayed;
        const TcpDirection direction{0x0100007f, 50000, 0x1401a8c0, 554};
        ASSERT_TRUE(state.tcp_buffers.contains(direction));
        EXPECT_EQ(state.tcp_buffers.at(direction).pending().size(), noise == 8192u ? 8192u : 0u);
    }
}

TEST(CaptureImport, DollarFramesOnlyOnKnownConnections) {
    CaptureWriter w;
    // Before any RTSP message the "$" frame is noise; the reply makes the
    // connection known and the client's next frame is cut.
    w.tcp(kServer, kClient, interleaved(0, video(1, 0, {0x41})), 1.0);
    w.tcp(kClient, kServer, request("OPTIONS", "rtsp://192.168.1.20/", 1), 2.0);
    w.tcp(kClient, kServer, interleaved(2, video(7, 0, {0x41})), 3.0);
    const auto s = import_bytes(w);
    ASSERT_EQ(s.rtp_packets.size(), 1u);
    EXPECT_EQ(s.rtp_packets[0].sequence, 7u);
    EXPECT_EQ(s.rtp_packets[0].channel, 2u);
    EXPECT_EQ(s.rtp_packets[0].id, "rtp-2");
}

TEST(CaptureImport, ConnectionsInTurnEachContinueTheirOwnStream) {
    // Two viewers of one camera whose segments, and the viewers' bare
    // acknowledgements, take turns: every frame is split over two segments, so
    // a half must join the buffer of its own connection and direction.
    const Endpoint second{{127, 0, 0, 1}, 50002};
    const std::vector<std::pair<Endpoint, std::uint16_t>> viewers = {{kClient, 10}, {second, 20}};
    CaptureWriter w;
    double at = 0.0;
    for (const auto& [viewer, first_sequence] : viewers) {
        w.tcp(viewer, kServer, request("OPTIONS", "rtsp://192.168.1.20/", 1), at += 1.0);
        w.tcp(kServer, viewer, reply(1), at += 1.0);
    }
    for (std::uint16_t frame = 0; frame < 3; ++frame) {
        std::vector<Bytes> halves;
        for (const auto& [viewer, first_sequence] : viewers) {
            halves.push_back(interleaved(
                0, video(static_cast<std::uint16_t>(first_sequence + frame), 0, {0x41, 0x9a})));
        }
        for (const std::size_t half : {0u, 1u}) {
            for (std::size_t v = 0; v < viewers.size(); ++v) {
                const Bytes& whole = halves[v];
                const std::size_t cut = whole.size() / 2;
                w.tcp(kServer, viewers[v].first,
                      half == 0 ? Bytes(whole.begin(), whole.begin() + cut)
                                : Bytes(whole.begin() + cut, whole.end()),
                      at += 1.0);
                w.tcp(viewers[v].first, kServer, Bytes{}, at += 0.5);
            }
        }
    }
    const auto s = import_bytes(w);
    std::vector<std::uint16_t> sequences;
    for (const auto& packet : s.rtp_packets) sequences.push_back(packet.sequence);
    EXPECT_EQ(sequences, (std::vector<std::uint16_t>{10, 20, 11, 21, 12, 22}));
}

TEST(CaptureImport, ResponseStepSeverities) {
    const std::vector<std::pair<std::string, std::optional<model::Severity>>> cases = {
        {"404 Not Found", model::Severity::Error},
        {"503 Service Unavailable", model::Severity::Error},
        {"302 Found", model::Severity::Info},
        {"401 Unauthorized", model::Severity::Info},
        {"199 Odd", model::Severity::Info},
        {"Teapot", model::Severity::Info},
        {"200 OK", model::Severity::Ok},
    };
    for (const auto& [status, severity] : cases) {
        CaptureWriter w;
        w.tcp(kServer, kClient, reply(9, "", status), 1.0);
        const auto s = import_bytes(w);
        ASSERT_EQ(s.handshake.size(), 1u) << status;
        EXPECT_EQ(s.handshake[0].severity, severity) << status;
        EXPECT_EQ(s.handshake[0].stage_label, "RTSP");
        EXPECT_EQ(s.handshake[0].rtt_ms, std::nullopt);
    }
}

std::string udp_setup_reply(int cseq, std::string_view server_ports) {
    return reply(cseq,
                 fmt::format("Transport: RTP/AVP;unicast;client_port=5000-5001{}\r\nSession: 1\r\n",
                             server_ports));
}

TEST(CaptureImport, UdpFlowsFromSetupResponses) {
    const Endpoint client_rtp{{127, 0, 0, 1}, 5000};
    const Endpoint client_rtcp{{127, 0, 0, 1}, 5001};
    CaptureWriter w;
    w.tcp(kClient, kServer, request("DESCRIBE", "rtsp://192.168.1.20/live", 1), 0.0);
    w.tcp(kServer, kClient, describe_reply(1, "rtsp://192.168.1.20/live/"), 1.0);
    w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=1", 2), 2.0);
    w.tcp(kServer, kClient, udp_setup_reply(2, ";server_port=6000-6001"), 3.0);
    w.udp({{192, 168, 1, 20}, 6000}, client_rtp, video(1, 0, {0x41}), 4.0);
    w.udp({{192, 168, 1, 20}, 6001}, client_rtcp, kRtcpSenderReport, 5.0);
    w.udp({{192, 168, 1, 20}, 7000}, client_rtp, video(2, 0, {0x41}), 6.0);  // wrong source port
    w.udp({{10, 0, 0, 9}, 6000}, client_rtp, video(3, 0, {0x41}), 7.0);      // other server
    w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=2", 3), 8.0);
    w.tcp(kServer, kClient, udp_setup_reply(3, ""), 9.0);  // no server_port: any source
    w.udp({{192, 168, 1, 20}, 7000}, client_rtp, video(4, 0, {0x41}), 10.0);

    auto replayed = replay_capture_bytes("u.pcap", w.bytes());
    ASSERT_TRUE(replayed);
    const CaptureReplayState& state = *replayed;
    ASSERT_EQ(state.udp_flows.size(), 2u);
    EXPECT_EQ(state.udp_flows[1].rtp_channel, 2u);
    EXPECT_EQ(state.udp_flows[1].rtcp_channel, 3u);
    EXPECT_EQ(state.udp_flows[1].server_rtp_port, 0u);
    EXPECT_EQ(state.track_channels.at("m0-pt96"), 0u);
    EXPECT_EQ(state.track_channels.at("m1-pt0"), 2u);

    const auto& packets = state.draft.rtp_packets;
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].channel, 0u);
    EXPECT_EQ(packets[0].track_id, "m0-pt96");
    // The datagram from port 7000 matches the second flow: channel 2, audio track.
    EXPECT_EQ(packets[1].channel, 2u);
    EXPECT_EQ(packets[1].track_id, "m1-pt0");
    ASSERT_EQ(state.draft.rtcp_packets.size(), 1u);
    EXPECT_EQ(state.draft.rtcp_packets[0].channel, 1u);
    EXPECT_EQ(state.draft.transport_used, "RTP/AVP;unicast;client_port=5000-5001");
}

TEST(CaptureImport, EarlierFlowWinsOverALaterOneThatNamesTheServerPort) {
    // The first flow takes any source port, the second names port 6000: a
    // datagram from 6000 still belongs to the first flow learnt.
    CaptureWriter w;
    w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=1", 2), 0.0);
    w.tcp(kServer, kClient, udp_setup_reply(2, ""), 1.0);
    w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=2", 3), 2.0);
    w.tcp(kServer, kClient, udp_setup_reply(3, ";server_port=6000-6001"), 3.0);
    w.udp({{192, 168, 1, 20}, 6000}, {{127, 0, 0, 1}, 5000}, video(1, 0, {0x41}), 4.0);
    w.udp({{192, 168, 1, 20}, 6001}, {{127, 0, 0, 1}, 5001}, kRtcpSenderReport, 5.0);
    auto replayed = replay_capture_bytes("o.pcap", w.bytes());
    ASSERT_TRUE(replayed);
    const CaptureReplayState& state = *replayed;
    ASSERT_EQ(state.udp_flows.size(), 2u);
    ASSERT_EQ(state.draft.rtp_packets.size(), 1u);
    EXPECT_EQ(state.draft.rtp_packets[0].channel, 0u);
    ASSERT_EQ(state.draft.rtcp_packets.size(), 1u);
    EXPECT_EQ(state.draft.rtcp_packets[0].channel, 1u);
}

TEST(CaptureImport, ClientPortsThatCoincideTakeRtcpMatchesAsRtp) {
    // One client port for both: a datagram from the server's RTCP port to it is
    // still RTP on the flow's RTP channel.
    CaptureWriter w;
    w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=1", 2), 0.0);
    w.tcp(kServer, kClient,
          reply(2, "Transport: RTP/AVP;unicast;client_port=5000-5000;server_port=6000-6001\r\n"),
          1.0);
    w.udp({{192, 168, 1, 20}, 6001}, {{127, 0, 0, 1}, 5000}, video(1, 0, {0x41}), 2.0);
    auto replayed = replay_capture_bytes("p.pcap", w.bytes());
    ASSERT_TRUE(replayed);
    const CaptureReplayState& state = *replayed;
    ASSERT_EQ(state.udp_flows.size(), 1u);
    EXPECT_EQ(state.udp_flows[0].client_rtcp_port, 5000u);
    ASSERT_EQ(state.draft.rtp_packets.size(), 1u);
    EXPECT_EQ(state.draft.rtp_packets[0].channel, 0u);
    EXPECT_TRUE(state.draft.rtcp_packets.empty());
}

TEST(CaptureImport, MediaFromAnotherServerNeitherMatchesNorFallsBack) {
    CaptureWriter w;
    w.tcp(kClient, kServer, request("SETUP", "rtsp://192.168.1.20/live/trackID=1", 2), 0.0);
    w.tcp(kServer, kClient, udp_setup_reply(2, ";server_port=6000-6001"), 1.0);
    w.udp({{192, 168, 1, 99}, 6000}, {{127, 0, 0, 1}, 5000}, video(1, 0, {0x41}), 2.0);
    const auto s = import_bytes(w);
    EXPECT_TRUE(s.rtp_packets.empty());
    EXPECT_EQ(s.transport_used, "RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001");
}

TEST(CaptureImport, UdpWithoutSignallingFallsBackToChannelZero) {
    const Endpoint camera{{192, 168, 1, 20}, 6000};
    const Endpoint viewer{{192, 168, 1, 30}, 5000};
    CaptureWriter w;
    w.udp(camera, viewer, Bytes{0x00, 0x01, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 0.0);  // not RTP
    w.udp(camera, viewer, video(1, 3000, testing::kSps320x240), 10.0);
    w.udp(camera, viewer, video(2, 3000, testing::kPps), 10.0);
    w.udp(camera, viewer, video(3, 3000, {0x65, 0x88}), 10.0);
    Bytes pt50 = video(4, 6600, {0x41});
    pt50[1] = 50;
    w.udp(camera, viewer, pt50, 20.0);
    Bytes version1 = video(5, 6600, {0x41});
    version1[0] = 0x40;
    w.udp(camera, viewer, version1, 20.0);
    w.udp(camera, viewer, Bytes(11, 0x80), 20.0);
    w.udp(camera, viewer, video(6, 6600, {0x41, 0x9a}), 250.0);

    const auto s = import_bytes(w);
    EXPECT_EQ(s.transport_used, "UDP RTP (No RTSP Signaling in PCAP)");
    ASSERT_EQ(s.rtp_packets.size(), 4u);
    EXPECT_EQ(s.rtp_packets[0].offset_ms, 10.0);
    EXPECT_EQ(s.rtp_packets[3].offset_ms, 250.0);
    EXPECT_EQ(s.rtp_packets[3].channel, 0u);
    EXPECT_EQ(s.video_spec.codec, "H264");
    // The in-band SPS registered the payload type: the keyframe is counted,
    // so the diagnosis does not claim that none arrived.
    EXPECT_EQ(s.video_spec.idr_count, 1u);
    EXPECT_EQ(s.video_spec.total_frames, 2u);
    for (const auto& finding : s.findings) EXPECT_NE(finding.id, "codec-no-idr-captured");

    CaptureWriter silent;
    silent.udp(camera, viewer, Bytes{1, 2, 3}, 0.0);
    EXPECT_EQ(import_bytes(silent).transport_used, "PCAP Capture Replay");
}

TEST(CaptureImport, OffsetsStartAtTheFirstPacket) {
    CaptureWriter w;
    w.tcp(kServer, kClient, reply(1), 100.0);
    w.tcp(kServer, kClient, reply(2), 350.0);
    w.tcp(kServer, kClient, reply(3), 50.0);  // stamped before the first
    const auto s = import_bytes(w);
    ASSERT_EQ(s.messages.size(), 3u);
    EXPECT_EQ(s.messages[0].offset_ms, 0.0);
    EXPECT_EQ(s.messages[1].offset_ms, 250.0);
    EXPECT_EQ(s.messages[2].offset_ms, 0.0);
}

TEST(CaptureImport, SessionIdsFromFileNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cam 1.pcap", "pcap-cam-1-pcap"},
        {"-x-.pcap", "pcap-x--pcap"},
        {"\xd0\x9a\xd0\xb0\xd0\xb4\xd1\x80.pcapng", "pcap-pcapng"},
        {"Front Door.pcapng", "pcap-front-door-pcapng"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(capture_session_id(name), id) << name;
}

TEST(CaptureImport, FileErrors) {
    const auto missing = import_capture_file("/nonexistent/dir/cam.pcap");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("failed to read /nonexistent/dir/cam.pcap: "))
        << missing.error();
    const auto garbage =
        build_capture_session("x.pcap", Bytes{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error(), "unsupported pcap magic");
}

// A pipe with no writer (or a device) named as a capture must not hang the
// import in open().
TEST(CaptureImport, PipeIsRefusedWithoutBlocking) {
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() /
                                       ("ondrel-import-" + std::to_string(::getpid()) + ".pcap");
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto pending =
        std::async(std::launch::async, [&] { return import_capture_file(fifo.string()); });
    const bool ready = pending.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ready) {
        // Unblock the stuck open() so the test can end.
        std::ofstream(fifo) << "";
    }
    const auto session = pending.get();
    std::filesystem::remove(fifo);
    ASSERT_TRUE(ready) << "open() blocked on a pipe";
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error(), "failed to read " + fifo.string() + ": not a regular file");
}

// The NAL units of an Annex B stream, start codes and trailing zeros cut off.
std::vector<Bytes> nal_units(const std::string& stream) {
    std::vector<Bytes> units;
    std::size_t at = stream.find(std::string_view("\0\0\1", 3));
    while (at != std::string::npos) {
        const std::size_t begin = at + 3;
        at = stream.find(std::string_view("\0\0\1", 3), begin);
        std::size_t end = at == std::string::npos ? stream.size() : at;
        while (end > begin && stream[end - 1] == '\0') --end;
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

// A few pictures encoded by ffmpeg, each behind a delimiter, sent one NAL
// unit a datagram with a timestamp per picture; then the start of one more
// access unit cut off by the end of the capture. The frames the session
// counts are the pictures ffprobe decodes from the session's Annex B stream.
TEST(CaptureImport, FramesAreThePicturesFfprobeCounts) {
    const auto encoded = testing::tool_output("ffmpeg", {"-hide_banner",
                                                         "-loglevel",
                                                         "error",
                                                         "-f",
                                                         "lavfi",
                                                         "-i",
                                                         "testsrc=size=32x32:rate=25",
                                                         "-frames:v",
                                                         "6",
                                                         "-c:v",
                                                         "libx264",
                                                         "-preset",
                                                         "ultrafast",
                                                         "-x264-params",
                                                         "keyint=3",
                                                         "-bsf:v",
                                                         "h264_metadata=aud=insert",
                                                         "-f",
                                                         "h264",
                                                         "-"});
    if (!encoded) GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    const std::vector<Bytes> units = nal_units(*encoded);
    ASSERT_FALSE(units.empty());
    const Bytes aud = units.front();
    const auto sps =
        std::find_if(units.begin(), units.end(), [](const Bytes& u) { return (u[0] & 0x1F) == 7; });
    ASSERT_NE(sps, units.end());
    const Bytes pps = *(sps + 1);

    const std::vector<std::pair<const char*, std::vector<Bytes>>> tails = {
        {"nothing cut off", {}},
        {"a delimiter cut off", {aud}},
        {"a delimiter and parameter sets cut off", {aud, *sps, pps}},
    };
    for (const auto& [name, tail] : tails) {
        SCOPED_TRACE(name);
        CaptureWriter w;
        std::uint16_t sequence = 100;
        std::uint32_t timestamp = 0;
        double at = 0.0;
        const auto send = [&](const Bytes& unit) {
            w.udp(kServer, kClient,
                  rtp_packet({.sequence = sequence++, .rtp_timestamp = timestamp, .payload = unit}),
                  at);
            at += 1.0;
        };
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (i != 0 && (units[i][0] & 0x1F) == 9) timestamp += 3600;
            send(units[i]);
        }
        timestamp += 3600;
        for (const Bytes& unit : tail) send(unit);

        const auto session = build_capture_session("frames.pcap", w.bytes());
        ASSERT_TRUE(session) << session.error();
        const testing::TemporaryFile annex_b("frames.h264", session->annex_b);
        const auto counted = testing::tool_output(
            "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "csv=p=0", annex_b.path()});
        ASSERT_TRUE(counted);
        EXPECT_EQ(session->video_spec.total_frames, std::stoull(*counted));
        EXPECT_EQ(session->video_spec.total_frames, 6u);
        EXPECT_EQ(session->access_units.size(), 6u);
        EXPECT_EQ(session->video_spec.idr_count, 2u);
    }
}

}  // namespace
}  // namespace ondrel::capture
