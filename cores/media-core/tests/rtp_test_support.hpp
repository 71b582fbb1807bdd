/*
 * Helpers shared by the media tests: they print SPS results in failure messages, build
 * observations and video tracks with usable defaults, check the stamp on events, and load data
 * files or split them into packets. The functions are inline, so several test files can include
 * this header without duplicate definitions.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ondrel/media/nal_event.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/media/sps.hpp>
#include <ondrel/rtsp/sdp_track.hpp>
#include <ondrel/test_support/rtp_packets.hpp>

namespace ondrel::media {

// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of SpsInfo
// and not move into testing. An absent frame rate or reference count prints as "-".
inline void PrintTo(const SpsInfo& i, std::ostream* out) {
    *out << i.codec << " " << i.profile << " " << i.level << " " << i.width << "x" << i.height
         << " " << i.chroma_format << " " << int{i.bit_depth}
         << "bit fps=" << (i.fps_estimate ? std::to_string(*i.fps_estimate) : "-")
         << " refs=" << (i.ref_frames ? std::to_string(*i.ref_frames) : "-");
}

}  // namespace ondrel::media

namespace ondrel::media::testing {

using Bytes = std::vector<std::uint8_t>;

using test_support::PacketSpec;
using test_support::rtp_packet;

inline RtpPacketObservation observation(std::string_view id, std::uint32_t ssrc = 0x01020304,
                                        std::uint8_t payload_type = 96,
                                        std::uint32_t rtp_timestamp = 9000) {
    RtpPacketObservation obs;
    obs.id = id;
    obs.ssrc = ssrc;
    obs.payload_type = payload_type;
    obs.rtp_timestamp = rtp_timestamp;
    return obs;
}

// Every event of a push carries the codec and the packet's id and timestamp.
inline void expect_stamped(const std::vector<NalEvent>& events, const char* codec,
                           const RtpPacketObservation& obs, const char* name) {
    // An empty list passes without a check, so callers that expect events have to test the count
    // themselves.
    for (const auto& e : events) {
        EXPECT_EQ(e.codec, codec) << name;
        EXPECT_EQ(e.packet_id, obs.id) << name;
        EXPECT_EQ(e.rtp_timestamp, obs.rtp_timestamp) << name;
    }
}

inline rtsp::SdpMediaTrack video_track(std::string codec, std::uint8_t payload_type,
                                       std::string id = "m0-pt96") {
    rtsp::SdpMediaTrack track;
    track.id = std::move(id);
    track.media = "video";
    track.codec = std::move(codec);
    track.payload_type = payload_type;
    track.clock_rate = 90000;
    return track;
}

// A file that can't be opened gives an empty vector, not an error, so callers should check for
// that. The stream buffer iterators copy raw bytes and skip no whitespace.
inline Bytes read_file(const std::string& name) {
    std::ifstream in(std::string(ONDREL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits an RFC 4571 stream (16-bit length before each packet) into packets.
inline std::vector<Bytes> read_rtp_stream(const std::string& name) {
    const Bytes data = read_file(name);
    std::vector<Bytes> packets;
    std::size_t at = 0;
    while (at + 2 <= data.size()) {
        // The length is big-endian: bytes 0x01 0x2C give 256 + 44 = 300.
        const std::size_t size = (std::size_t{data[at]} << 8) | data[at + 1];
        at += 2;
        // Since at never passes the end, the subtraction can't wrap. A packet cut off at the end
        // is dropped, and those before it are kept.
        if (size > data.size() - at) break;
        packets.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                             data.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return packets;
}

}  // namespace ondrel::media::testing
