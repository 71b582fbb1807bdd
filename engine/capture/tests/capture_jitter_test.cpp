// The interarrival jitter of imported captures against RFC 3550 worked out
// here from the capture's own microsecond timestamps: what a capture tool's
// RTP stream analysis gives for the same packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/pcap/capture.hpp>

#include "capture_test_support.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;
using testing::CaptureWriter;
using testing::Endpoint;

struct Jitter {
    double peak_ms = 0.0;
    double last_ms = 0.0;
    std::uint64_t packets = 0;
};

// RFC 3550, section 6.4.1, per SSRC over the UDP datagrams that read as RTP
// (version 2, not an RTCP packet type), in capture order: D in milliseconds
// from the arrival times and the RTP timestamps at the stream's clock, and J
// moving a sixteenth of the way to |D| at each packet. With `whole_ms`, the
// arrivals are first cut to whole milliseconds.
std::map<std::uint32_t, Jitter> rfc3550(const pcap::CaptureFile& capture,
                                        const std::map<std::uint32_t, double>& clock_of,
                                        bool whole_ms = false) {
    struct Previous {
        double arrival_ms;
        std::uint32_t rtp_timestamp;
    };
    std::map<std::uint32_t, Jitter> out;
    std::map<std::uint32_t, Previous> previous;
    for (const pcap::CapturedPacket& packet : capture.packets) {
        const auto bytes = packet.payload;
        if (!packet.is_udp || bytes.size() < 12 || (bytes[0] >> 6) != 2) continue;
        const int type = bytes[1] & 0x7F;
        if (type >= 72 && type <= 79) continue;  // RTCP 200 to 207
        const std::uint32_t ssrc = bytes::load_be32(&bytes[8]);
        const auto clock = clock_of.find(ssrc);
        if (clock == clock_of.end()) continue;
        const std::uint32_t rtp_timestamp = bytes::load_be32(&bytes[4]);
        const double arrival_ms = whole_ms ? static_cast<double>(packet.timestamp_us / 1000)
                                           : static_cast<double>(packet.timestamp_us) / 1000.0;
        Jitter& j = out[ssrc];
        ++j.packets;
        if (const auto before = previous.find(ssrc); before != previous.end()) {
            const auto ticks =
                static_cast<std::int32_t>(rtp_timestamp - before->second.rtp_timestamp);
            const double d = (arrival_ms - before->second.arrival_ms) -
                             static_cast<double>(ticks) * 1000.0 / clock->second;
            j.last_ms += (std::fabs(d) - j.last_ms) / 16.0;
            j.peak_ms = std::max(j.peak_ms, j.last_ms);
        }
        previous[ssrc] = {arrival_ms, rtp_timestamp};
    }
    return out;
}

// The clock of every stream of the session: its track's, else 90 kHz.
std::map<std::uint32_t, double> stream_clocks(const model::StreamSession& s) {
    std::map<std::uint32_t, double> clocks;
    for (const auto& m : s.rtp_metrics) {
        double clock = 90000.0;
        for (const auto& track : s.sdp_tracks) {
            if (m.track_id && track.id == *m.track_id && track.clock_rate)
                clock = *track.clock_rate;
        }
        clocks[*m.ssrc] = clock;
    }
    return clocks;
}

// Every stream of the session that came over UDP, against the reference.
// Returns how many streams were compared.
std::size_t expect_rfc3550(const model::StreamSession& s, const pcap::CaptureFile& capture) {
    const auto reference = rfc3550(capture, stream_clocks(s));
    std::size_t compared = 0;
    for (const auto& m : s.rtp_metrics) {
        const auto found = reference.find(*m.ssrc);
        if (found == reference.end()) continue;  // interleaved on TCP
        SCOPED_TRACE(fmt::format("SSRC {:#010x}", *m.ssrc));
        ++compared;
        EXPECT_EQ(m.packet_count, found->second.packets);
        EXPECT_NEAR(m.jitter_ms, found->second.last_ms, 1e-3);
        EXPECT_TRUE(m.peak_jitter_ms);
        EXPECT_NEAR(m.peak_jitter_ms.value_or(-1.0), found->second.peak_ms, 1e-3);
    }
    return compared;
}

TEST(CaptureJitter, EveryCommittedUdpCaptureAgreesWithRfc3550) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ONDREL_CAPTURES_DIR)) {
        const auto ext = entry.path().extension();
        if (ext == ".pcap" || ext == ".pcapng") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::size_t with_udp_rtp = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto capture = pcap::read_capture_file(file);
        ASSERT_TRUE(capture) << capture.error();
        auto session = import_capture_file(file.string());
        ASSERT_TRUE(session) << session.error();
        if (expect_rfc3550(*session, *capture) != 0) ++with_udp_rtp;
    }
    // The UDP session, its copy without signalling and its copy with loss.
    EXPECT_EQ(with_udp_rtp, 3u);
}

// PCMA at 8 kHz over UDP behind RTSP, 20 ms (160-sample) packets that arrive
// up to 0.9 ms off their pace: at an 8 kHz clock whole milliseconds would
// put several units of noise in every D.
Bytes pcma_capture() {
    const Endpoint client{{127, 0, 0, 1}, 50000};
    const Endpoint server{{192, 168, 1, 20}, 554};
    const std::string sdp =
        "v=0\r\no=- 0 0 IN IP4 192.168.1.20\r\ns=Intercom\r\nt=0 0\r\n"
        "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:trackID=1\r\n";
    CaptureWriter w;
    w.tcp(client, server, "DESCRIBE rtsp://192.168.1.20/audio RTSP/1.0\r\nCSeq: 1\r\n\r\n", 0.0);
    w.tcp(server, client,
          fmt::format("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Base: rtsp://192.168.1.20/audio/\r\n"
                      "Content-Type: application/sdp\r\nContent-Length: {}\r\n\r\n{}",
                      sdp.size(), sdp),
          1.0);
    w.tcp(client, server,
          "SETUP rtsp://192.168.1.20/audio/trackID=1 RTSP/1.0\r\nCSeq: 2\r\n"
          "Transport: RTP/AVP;unicast;client_port=5000-5001\r\n\r\n",
          2.0);
    w.tcp(server, client,
          "RTSP/1.0 200 OK\r\nCSeq: 2\r\nTransport: RTP/AVP;unicast;client_port=5000-5001;"
          "server_port=6000-6001\r\nSession: 1\r\n\r\n",
          3.0);
    std::uint32_t seed = 63;
    for (std::uint32_t i = 0; i < 250; ++i) {
        seed = seed * 1103515245u + 12345u;
        const auto late_us = static_cast<std::int64_t>((seed >> 8) % 900);
        const Bytes packet = testing::rtp_packet({.sequence = static_cast<std::uint16_t>(i),
                                                  .rtp_timestamp = 1000 + i * 160,
                                                  .ssrc = 0xA0D10,
                                                  .payload_type = 8,
                                                  .payload = Bytes(160, 0xD5)});
        w.udp({{192, 168, 1, 20}, 6000}, {{127, 0, 0, 1}, 5000}, packet,
              10.55 + i * 20.0 + static_cast<double>(late_us) / 1000.0);
    }
    return w.bytes();
}

TEST(CaptureJitter, PcmaAudioAtEightKilohertz) {
    const Bytes bytes = pcma_capture();
    auto capture = pcap::read_capture_file(bytes);
    ASSERT_TRUE(capture) << capture.error();
    auto session = build_capture_session("pcma.pcap", bytes);
    ASSERT_TRUE(session) << session.error();
    ASSERT_EQ(session->rtp_metrics.size(), 1u);
    const model::RtpStreamMetrics& audio = session->rtp_metrics[0];
    EXPECT_EQ(audio.payload_type, 8);
    EXPECT_EQ(audio.packet_count, 250u);
    EXPECT_EQ(stream_clocks(*session).at(0xA0D10), 8000.0);
    EXPECT_EQ(expect_rfc3550(*session, *capture), 1u);

    // The fixture shows the fault: arrivals cut to whole milliseconds (they
    // straddle a millisecond's edge here) give a jitter far too high.
    const Jitter exact = rfc3550(*capture, {{0xA0D10, 8000.0}}).at(0xA0D10);
    const Jitter cut = rfc3550(*capture, {{0xA0D10, 8000.0}}, true).at(0xA0D10);
    // (0.41 ms at its peak, 0.71 ms from whole milliseconds.)
    EXPECT_GT(exact.peak_ms, 0.1);
    EXPECT_GT(cut.peak_ms, 1.5 * exact.peak_ms);
    EXPECT_GT(std::fabs(cut.last_ms - exact.last_ms), 0.1);
}

}  // namespace
}  // namespace ondrel::capture
