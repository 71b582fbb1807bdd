/*
 * Supplies fixed inputs for capture tests: H.264 parameter sets, connection endpoints, and
 * builders that return filled-in packet observations, NAL events and SDP tracks. The builders
 * share no state and return by value, so a test can change a result without affecting the next
 * one. The using declarations bring the capture writer and RTP packet helpers into the same
 * namespace.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <ondrel/media/nal_event.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/rtsp/sdp_track.hpp>

#include <ondrel/test_support/capture_writer.hpp>
#include <ondrel/test_support/rtp_packets.hpp>

namespace ondrel::capture::testing {

using Bytes = std::vector<std::uint8_t>;

// H.264 High profile, 320x240, 4:2:0, as an encoder wrote it.
inline const Bytes kSps320x240 = {0x67, 0x64, 0x00, 0x0d, 0xac, 0xd9, 0x41, 0x41, 0xfb,
                                  0x01, 0x10, 0x00, 0x00, 0x03, 0x00, 0x10, 0x00, 0x00,
                                  0x03, 0x03, 0x20, 0xf1, 0x42, 0x99, 0x60};
inline const Bytes kPps = {0x68, 0xeb, 0xe3, 0xcb, 0x22, 0xc0};

using test_support::CaptureWriter;

// The two ends of the captured RTSP connections.
inline const test_support::Endpoint kCamera{{192, 168, 1, 20}, 554};
inline const test_support::Endpoint kViewer{{127, 0, 0, 1}, 50000};

using test_support::Endpoint;
using test_support::interleaved;
using test_support::rtp_packet;
using RtpSpec = test_support::PacketSpec;

// SSRC, payload type and sequence number are the same in each result, so a test that needs
// consecutive packets must set `sequence` itself.
inline media::RtpPacketObservation observation(std::string_view id,
                                               std::uint32_t rtp_timestamp = 9000,
                                               std::uint64_t payload_size = 100) {
    media::RtpPacketObservation obs;
    obs.id = id;
    obs.ssrc = 0x00abcdef;
    obs.payload_type = 96;
    obs.sequence = 4101;
    obs.rtp_timestamp = rtp_timestamp;
    obs.payload_size = payload_size;
    return obs;
}

// Has no default arguments, so calls with up to three arguments stay unambiguous and take the
// overload above.
inline media::RtpPacketObservation observation(std::string_view id, std::uint32_t rtp_timestamp,
                                               std::uint64_t payload_size,
                                               std::optional<std::string> warning) {
    media::RtpPacketObservation obs = observation(id, rtp_timestamp, payload_size);
    obs.warning = std::move(warning);
    return obs;
}

inline media::NalEvent nal(std::string kind, std::optional<std::uint32_t> rtp_timestamp,
                           std::optional<std::string> packet_id = std::nullopt,
                           std::optional<std::string> detail = std::nullopt) {
    // The initialisers are positional: the timestamp goes last here although it is the second
    // parameter.
    return media::NalEvent{
        "h264",       std::move(kind), "H264 NALU", std::move(packet_id), std::move(detail),
        rtp_timestamp};
}

inline rtsp::SdpMediaTrack video_track(std::string codec = "H264", std::uint8_t payload_type = 96) {
    rtsp::SdpMediaTrack track;
    // The payload type is promoted to int, so 96 gives "m0-pt96" and not a character. Tracks with
    // equal payload types get equal ids.
    track.id = "m0-pt" + std::to_string(payload_type);
    track.media = "video";
    track.codec = std::move(codec);
    track.payload_type = payload_type;
    track.clock_rate = 90000;
    return track;
}

}  // namespace ondrel::capture::testing
