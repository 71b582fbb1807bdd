// bench-links: rtsp-core
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ondrel/rtsp/frames.hpp"
#include "ondrel/rtsp/message.hpp"

namespace {

// The body is exactly as long as the Content-Length says; change both numbers together.
const std::string kDescribe =
    "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Type: application/sdp\r\nContent-Base: "
    "rtsp://admin:pw@10.0.0.5/live/\r\n"
    "Session: 12345678;timeout=60\r\nContent-Length: 300\r\n\r\n" +
    std::string(300, 'a');

void BM_BuildExchangeRecord(benchmark::State& state) {
    for (auto _ : state) {
        auto record = ondrel::rtsp::build_exchange_record("rtsp-2", "server -> client", kDescribe,
                                                          "DESCRIBE", "2");
        benchmark::DoNotOptimize(record);
    }
    // Only the message text counts as processed bytes, so the rate is per byte of input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDescribe.size()));
}
BENCHMARK(BM_BuildExchangeRecord);

// Interleaved RTP frames of 1400 bytes, cut out of 8 KiB reads as the socket
// reader does.
void BM_TakeInterleavedFrames(benchmark::State& state) {
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 64; ++i) {
        // The interleaved frame header: a dollar sign, channel 0 and the payload length in
        // big-endian order, 0x0578 = 1400. With it each frame takes 1404 bytes, 89,856 for all 64.
        const std::uint8_t prefix[] = {'$', 0, 0x05, 0x78};
        stream.insert(stream.end(), prefix, prefix + 4);
        stream.insert(stream.end(), 1400, static_cast<std::uint8_t>(i));
    }
    for (auto _ : state) {
        // The buffer and the pending frame start empty in each iteration but live across its
        // reads, since a read can end in the middle of a frame.
        std::vector<std::uint8_t> buffer;
        std::optional<ondrel::rtsp::RtspFrame> pending;
        std::size_t at = 0, items = 0;
        while (at < stream.size()) {
            // The suggested read size is cut to what is left of the stream, so the last read
            // cannot run past its end.
            const std::size_t take =
                std::min(ondrel::rtsp::next_read_size(buffer.size(), pending), stream.size() - at);
            buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + take));
            at += take;
            // Takes items until none is returned, before more bytes are appended; one read can
            // complete several frames.
            while (auto item = ondrel::rtsp::take_rtsp_item(buffer, pending,
                                                            ondrel::rtsp::kDefaultMaxBodyBytes))
                ++items;
        }
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_TakeInterleavedFrames);

}  // namespace

BENCHMARK_MAIN();
