// bench-links: engine-capture test-capture-writer
//
// 100,000 RTP packets through the two roads to a session: the capture import
// (a capture without RTSP signalling, written once to a file that then stays
// in the page cache) and the live capture (with the arrival times given, as a probe reads them).
// Each road runs once with every packet on one SSRC and once with a distinct
// SSRC per packet, a flood anyone who reaches the port can send; the time per
// packet and the heap peak of one run above the heap before it are reported.
// Each runs for at least two seconds: the first run of a flood also pays for
// the pages the process takes from the system for the first time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <ondrel/test_support/capture_writer.hpp>

#include "alloc_counter.hpp"
#include "bench_dir.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/capture/live_capture.hpp"
#include "ondrel/capture/session_build.hpp"

namespace {

using namespace ondrel;

constexpr std::size_t kPackets = 100000;

struct Stream {
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    std::vector<std::span<const std::uint8_t>> packets;
    std::vector<std::chrono::microseconds> times;
};

// An SPS first, then 100-byte non-IDR slices, 30 packets per frame at 25
// frames a second, on one SSRC or each on its own.
const Stream& stream(bool distinct_ssrcs) {
    static const auto make = [](bool distinct) {
        Stream s;
        s.bytes = std::make_shared<std::vector<std::uint8_t>>();
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < kPackets; ++i) {
            const auto seq = static_cast<std::uint16_t>(i);
            const auto ts = static_cast<std::uint32_t>(i / 30 * 3600);
            const std::uint32_t ssrc =
                distinct ? 0x10000000u + static_cast<std::uint32_t>(i) : 0x12345678u;
            std::vector<std::uint8_t> packet = {
                0x80, static_cast<std::uint8_t>((i % 30 == 29 ? 0x80 : 0) | 96),
                static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
            for (int shift : {24, 16, 8, 0})
                packet.push_back(static_cast<std::uint8_t>(ts >> shift));
            for (int shift : {24, 16, 8, 0})
                packet.push_back(static_cast<std::uint8_t>(ssrc >> shift));
            if (i == 0) {
                packet.insert(packet.end(), {0x67, 0x64, 0x00, 0x0d, 0xac, 0xd9, 0x41, 0x41, 0xfb,
                                             0x01, 0x10, 0x00, 0x00, 0x03, 0x00, 0x10, 0x00, 0x00,
                                             0x03, 0x03, 0x20, 0xf1, 0x42, 0x99, 0x60});
            } else {
                packet.push_back(0x41);
                packet.resize(packet.size() + 99, 0xA5);
            }
            offsets.push_back(s.bytes->size());
            s.bytes->insert(s.bytes->end(), packet.begin(), packet.end());
            s.times.push_back(std::chrono::microseconds(i * 40000 / 30));
        }
        for (std::size_t i = 0; i < kPackets; ++i) {
            const std::size_t end = i + 1 < kPackets ? offsets[i + 1] : s.bytes->size();
            s.packets.push_back(
                std::span<const std::uint8_t>(*s.bytes).subspan(offsets[i], end - offsets[i]));
        }
        return s;
    };
    static const Stream one = make(false);
    static const Stream many = make(true);
    return distinct_ssrcs ? many : one;
}

// The stream as a pcap file of UDP datagrams from the camera's port 6000.
std::filesystem::path capture_of(const Stream& s, bool distinct_ssrcs) {
    std::vector<test_support::PcapRecord> records;
    records.reserve(kPackets);
    for (std::size_t i = 0; i < kPackets; ++i) {
        const auto us = 1'700'000'000'000'000 + static_cast<std::uint64_t>(s.times[i].count());
        records.push_back({
            .ts_sec = static_cast<std::uint32_t>(us / 1'000'000),
            .ts_fraction = static_cast<std::uint32_t>(us % 1'000'000),
            .data = test_support::build_frame(
                {.src = {127, 0, 0, 2},
                 .dst = {127, 0, 0, 1},
                 .src_port = 6000,
                 .dst_port = 5000,
                 .payload = test_support::Bytes(s.packets[i].begin(), s.packets[i].end())}),
        });
    }
    const auto path = bench::bench_dir("packet-recorder") /
                      (distinct_ssrcs ? "flood-distinct.pcap" : "flood-one.pcap");
    const test_support::Bytes bytes = test_support::pcap_file(records);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

void report(benchmark::State& state, std::size_t heap_before, std::size_t rtp_packets) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPackets));
    state.counters["ns_per_packet"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPackets),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_peak_MB"] =
        static_cast<double>(bench::alloc_counter.peak_above(heap_before)) / (1024.0 * 1024.0);
    state.counters["rtp_packets"] = static_cast<double>(rtp_packets);
}

void BM_ReplayRoad(benchmark::State& state, bool distinct_ssrcs) {
    const std::filesystem::path capture = capture_of(stream(distinct_ssrcs), distinct_ssrcs);
    const std::size_t heap_before = bench::alloc_counter.live_bytes.load();
    bench::alloc_counter.reset_peak();
    std::size_t recorded = 0;
    for (auto _ : state) {
        auto session = capture::import_capture_file(capture.string());
        if (!session) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        recorded = session->rtp_packets.size();
        benchmark::DoNotOptimize(session);
    }
    report(state, heap_before, recorded);
}
BENCHMARK_CAPTURE(BM_ReplayRoad, one_ssrc, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReplayRoad, distinct_ssrcs, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LiveRoad(benchmark::State& state, bool distinct_ssrcs) {
    const Stream& s = stream(distinct_ssrcs);
    const auto started = std::chrono::steady_clock::now();
    const auto wall = std::chrono::system_clock::now();
    rtsp::SdpMediaTrack track;
    track.id = "m0-pt96";
    track.media = "video";
    track.codec = "H264";
    track.payload_type = 96;
    track.clock_rate = 90000;
    const std::size_t heap_before = bench::alloc_counter.live_bytes.load();
    bench::alloc_counter.reset_peak();
    std::size_t recorded = 0;
    for (auto _ : state) {
        capture::LiveCaptureState live;
        live.started_at = started;
        media::configure(live.h264, {track});
        media::set_tracks(live.analyzer, {{0, track}});
        for (std::size_t i = 0; i < kPackets; ++i) {
            capture::ingest_live_rtp_packet(live, i + 1, 0, s.packets[i],
                                            {started + s.times[i], wall + s.times[i]});
        }
        capture::finish_live_capture(live, true, started + s.times.back());
        auto session = capture::build_session(std::move(live.draft));
        recorded = session.rtp_packets.size();
        benchmark::DoNotOptimize(session);
    }
    report(state, heap_before, recorded);
}
BENCHMARK_CAPTURE(BM_LiveRoad, one_ssrc, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_LiveRoad, distinct_ssrcs, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
