// bench-links: engine-capture test-capture-writer
//
// A capture with a new SSRC in every packet: 1,000,000 UDP RTP datagrams
// without signalling, written once to a temporary file. The import analyses
// the first streams up to its cap and only counts the rest, so its memory
// stays that of a few streams. Reported: the peak resident memory of one
// import in a fresh process (ru_maxrss) and the heap peak of one import in
// this one, above the heap before it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <ondrel/test_support/capture_writer.hpp>

#include "alloc_counter.hpp"
#include "bench_dir.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/capture/untracked_streams.hpp"

namespace {

using namespace ondrel;
namespace fs = std::filesystem;

constexpr std::uint32_t kStreams = 1'000'000;

// One 40-byte datagram per SSRC: a 12-byte RTP header and a slice NAL unit.
// Written record by record, so that this process stays small and the peak of
// the import's own process is what the child measures.
const fs::path& flood_capture() {
    static const fs::path path = [] {
        const fs::path file = bench::bench_dir("ssrc-flood") / "one-million-ssrcs.pcap";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto write = [&out](const test_support::Bytes& bytes, std::size_t from) {
            out.write(reinterpret_cast<const char*>(bytes.data() + from),
                      static_cast<std::streamsize>(bytes.size() - from));
        };
        const test_support::Bytes header = test_support::pcap_file({});
        write(header, 0);
        for (std::uint32_t i = 0; i < kStreams; ++i) {
            const std::uint32_t ssrc = 0x40000000u + i;
            const auto ts = i * 3000u;
            test_support::Bytes rtp = {0x80, 96, static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i)};
            for (int shift : {24, 16, 8, 0}) rtp.push_back(static_cast<std::uint8_t>(ts >> shift));
            for (int shift : {24, 16, 8, 0})
                rtp.push_back(static_cast<std::uint8_t>(ssrc >> shift));
            rtp.push_back(0x41);
            rtp.resize(40, 0xA5);
            const test_support::PcapRecord record{
                .ts_sec = 1'700'000'000 + i / 1000,
                .ts_fraction = i % 1000 * 1000,
                .data = test_support::build_frame({.src = {127, 0, 0, 2},
                                                   .dst = {127, 0, 0, 1},
                                                   .src_port = 6000,
                                                   .dst_port = 5000,
                                                   .payload = std::move(rtp)}),
            };
            // The file header, then the record: only the record is written.
            write(test_support::pcap_file({record}), header.size());
        }
        return file;
    }();
    return path;
}

bool import_flood() {
    auto session = capture::import_capture_file(flood_capture().string());
    return session && session->rtp_metrics.size() == capture::kMaxTrackedStreams &&
           session->metadata.contains("capture.untracked_streams");
}

void BM_FloodImportPeakMemory(benchmark::State& state) {
    (void)flood_capture();
    double max_rss_mb = 0.0;
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A fresh program: its peak is the import's, not this benchmark's.
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string self = fs::read_symlink("/proc/self/exe").string();
            const std::string path = flood_capture().string();
            execl(self.c_str(), self.c_str(), "--import-only", path.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) ok = false;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        max_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    if (!ok) state.SkipWithError("the import failed or did not cap its streams");
    state.counters["max_rss_MB"] = max_rss_mb;
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(flood_capture())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FloodImportPeakMemory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FloodImportHeap(benchmark::State& state) {
    (void)flood_capture();
    const std::size_t heap_before = bench::alloc_counter.live_bytes.load();
    bench::alloc_counter.reset_peak();
    bool ok = true;
    for (auto _ : state) ok = import_flood() && ok;
    if (!ok) state.SkipWithError("the import failed or did not cap its streams");
    state.counters["heap_peak_MB"] =
        static_cast<double>(bench::alloc_counter.peak_above(heap_before)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FloodImportHeap)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--import-only") {
        return capture::import_capture_file(argv[2]) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
