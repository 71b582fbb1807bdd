/*
 * Serialises a packet description as a 12-byte header, high byte first, followed by the unchanged
 * payload.
 */
#pragma once

// Builds RTP packets byte by byte for tests of every layer that reads them.

#include <cstdint>
#include <vector>

namespace ondrel::test_support {

struct PacketSpec {
    std::uint16_t sequence = 0;
    std::uint32_t rtp_timestamp = 0;
    std::uint32_t ssrc = 0x01020304;
    std::uint8_t payload_type = 96;
    bool marker = false;
    std::vector<std::uint8_t> payload = {0x41, 0x00};
};

inline std::vector<std::uint8_t> rtp_packet(const PacketSpec& spec) {
    std::vector<std::uint8_t> packet;
    packet.reserve(12 + spec.payload.size());
    // Version 2 without padding, extension or CSRC entries, so the header stays at 12 bytes.
    packet.push_back(0x80);
    // The type must stay below 128, since bit 7 is the marker; 96 with the marker set gives 0xE0.
    packet.push_back(static_cast<std::uint8_t>((spec.marker ? 0x80 : 0) | spec.payload_type));
    // The cast keeps each shift's low byte: 0x1234 becomes 0x12, 0x34.
    for (int shift : {8, 0}) packet.push_back(static_cast<std::uint8_t>(spec.sequence >> shift));
    for (int shift : {24, 16, 8, 0}) {
        packet.push_back(static_cast<std::uint8_t>(spec.rtp_timestamp >> shift));
    }
    for (int shift : {24, 16, 8, 0})
        packet.push_back(static_cast<std::uint8_t>(spec.ssrc >> shift));
    packet.insert(packet.end(), spec.payload.begin(), spec.payload.end());
    return packet;
}

}  // namespace ondrel::test_support
