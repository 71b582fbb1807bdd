// Parses arbitrary bytes as a capture file: it must fail cleanly or give
// payloads that lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ondrel/pcap/capture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto capture = ondrel::pcap::parse_capture_bytes(bytes);
    if (!capture) return 0;
    if (capture->packets.size() > capture->frame_count) std::abort();
    for (const auto& packet : capture->packets) {
        if (packet.payload.empty() || packet.payload.data() < data ||
            packet.payload.data() + packet.payload.size() > data + size) {
            std::abort();
        }
    }
    return 0;
}
