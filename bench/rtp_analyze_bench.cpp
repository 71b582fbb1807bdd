// bench-links: media-core
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/media/rtp_header.hpp>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Packet {
    std::span<const std::uint8_t> bytes;  // into the capture buffer
    std::string id;
    std::string received_at;
    std::chrono::microseconds arrival;
};

Bytes rtp(std::uint16_t seq, std::uint32_t ts, bool marker, const Bytes& payload) {
    Bytes p(12 + payload.size());
    p[0] = 0x80;
    p[1] = static_cast<std::uint8_t>((marker ? 0x80 : 0) | 96);
    p[2] = static_cast<std::uint8_t>(seq >> 8);
    p[3] = static_cast<std::uint8_t>(seq);
    for (int i = 0; i < 4; ++i) {
        p[4 + i] = static_cast<std::uint8_t>(ts >> (24 - 8 * i));
        p[8 + i] = static_cast<std::uint8_t>(0x12345678u >> (24 - 8 * i));
    }
    std::copy(payload.begin(), payload.end(), p.begin() + 12);
    return p;
}

// `seconds` of 1080p25: an IDR of about 120 kB every second, P frames of
// about 25 kB, each frame cut into FU-A fragments of 1400-byte packets. The
// packets lie back to back in one buffer, as in a capture file read whole.
std::vector<Packet> make_stream(Bytes& buffer, int seconds) {
    std::vector<Packet> packets;
    std::vector<std::size_t> offsets;
    std::uint16_t seq = 0;
    for (int frame = 0; frame < seconds * 25; ++frame) {
        const std::uint32_t ts = static_cast<std::uint32_t>(frame) * 3600;
        const bool idr = frame % 25 == 0;
        std::vector<Bytes> payloads;
        if (idr) payloads.push_back({0x18, 0, 4, 0x67, 0x64, 0, 0x28, 0, 2, 0x68, 0xEB});
        const std::size_t size = idr ? 120000 : 25000 + static_cast<std::size_t>(frame % 7) * 1000;
        const std::uint8_t type = idr ? 5 : 1;
        for (std::size_t offset = 0; offset < size; offset += 1386) {
            Bytes fu = {0x7C, type};
            if (offset == 0) fu[1] |= 0x80;
            if (offset + 1386 >= size) fu[1] |= 0x40;
            fu.resize(2 + std::min<std::size_t>(1386, size - offset), 0xA5);
            payloads.push_back(std::move(fu));
        }
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            // A frame's packets 100 µs apart, as a sender paces them.
            const std::chrono::microseconds arrival(1'700'000'000'000'000 + frame * 40'000 +
                                                    static_cast<std::int64_t>(i) * 100);
            const Bytes packet = rtp(seq++, ts, i + 1 == payloads.size(), payloads[i]);
            offsets.push_back(buffer.size());
            buffer.insert(buffer.end(), packet.begin(), packet.end());
            packets.push_back(
                {{},
                 fmt::format("rtp-{}", packets.size() + 1),
                 fmt::format("2024-05-01T10:20:{:02}.{:03}Z", frame / 25, (frame % 25) * 40),
                 arrival});
        }
    }
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : buffer.size();
        packets[i].bytes =
            std::span<const std::uint8_t>(buffer).subspan(offsets[i], end - offsets[i]);
    }
    return packets;
}

void BM_AnalyzeAndDepacketise(benchmark::State& state) {
    Bytes buffer;
    const auto stream = make_stream(buffer, static_cast<int>(state.range(0)));
    ondrel::rtsp::SdpMediaTrack track;
    track.id = "m0-pt96";
    track.media = "video";
    track.codec = "H264";
    track.payload_type = 96;
    track.clock_rate = 90000;
    std::size_t packets = 0;
    std::size_t events = 0;
    for (auto _ : state) {
        ondrel::media::RtpAnalyzer analyzer;
        ondrel::media::H264Depacketizer h264;
        ondrel::media::set_tracks(analyzer, {{0, track}});
        ondrel::media::configure(h264, {track});
        for (const auto& p : stream) {
            auto obs =
                ondrel::media::analyze_packet(analyzer, p.id, 0, p.bytes, p.arrival, p.received_at);
            auto payload = ondrel::media::peek_rtp_payload(p.bytes);
            events += ondrel::media::push(h264, *obs, *payload).size();
        }
        packets += stream.size();
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(packets));
    state.counters["packets_per_second"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}
// Ten seconds (about 7.5 MB of packets) mostly miss the caches, as packets
// fresh from a large capture would; one second (about 0.75 MB) mostly hits
// them, as packets just received or just parsed by the caller would.
BENCHMARK(BM_AnalyzeAndDepacketise)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
