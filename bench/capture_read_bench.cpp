// bench-links: pcap-core
//
// Reading a capture against reading the same bytes raw, on a few hundred MB of
// generated RTP-over-UDP frames, plus the memory a fresh process needs for it.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/pcap/capture.hpp"

namespace {

namespace fs = std::filesystem;

// Before any benchmark runs, main writes one generated capture to a temporary file, which the
// benchmarks then find through g_path. Two of them time a pass over the whole file, one raw and
// one through the capture reader, and another parses bytes loaded before its timing starts. The
// memory benchmark runs this same program again with a mode and the path; that run leaves main
// early, does one job and prints its peak, which the parent reads from a pipe and compares with an
// idle run.
constexpr std::size_t kRtpBytes = 1400;
constexpr std::size_t kFileTarget = std::size_t{300} << 20;

fs::path g_path;
// Counted while the capture is written, so it stays 0 in a process started with --measure-peak.
std::uint64_t g_frames = 0;

void put32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites bytes already in f, most significant first, so at + width must not pass its end:
// 0x0800 with width 2 stores 08 then 00.
void set_be(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        f[at + i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}

// Ethernet / IPv4 / UDP / RTP, the sequence number and timestamp moving on.
std::vector<std::uint8_t> rtp_frame(std::uint32_t n) {
    // kRtpBytes covers the RTP header as well as its payload, so the UDP length is 1408 and the
    // whole frame 14 + 20 + 1408 = 1442 bytes.
    const std::uint32_t udp_length = 8 + kRtpBytes;
    // The fill is the low byte of n, so payloads differ between neighbouring frames and repeat
    // every 256.
    std::vector<std::uint8_t> f(14 + 20 + udp_length, static_cast<std::uint8_t>(n));
    set_be(f, 0, 0x0200'0000, 4);
    // This word straddles both addresses: 00 01 ends the destination MAC and 02 00 begins the
    // source.
    set_be(f, 4, 0x0001'0200, 4);
    set_be(f, 8, 0x0000'0002, 4);
    set_be(f, 12, 0x0800, 2);
    set_be(f, 14, 0x4500'0000 | (20 + udp_length), 4);  // version, IHL, total length
    set_be(f, 18, 0x0000'4000, 4);                      // id, don't fragment
    set_be(f, 22, 0x4011'0000, 4);                      // TTL 64, UDP, checksum
    set_be(f, 26, 0xC0A8'010A, 4);                      // 192.168.1.10
    set_be(f, 30, 0xC0A8'0114, 4);                      // 192.168.1.20
    set_be(f, 34, (6000u << 16) | 5000u, 4);
    // The shift puts the length in the upper half and leaves the UDP checksum zero, which over
    // IPv4 means none was computed.
    set_be(f, 38, udp_length << 16, 4);
    // The mask keeps the count out of the version and payload type bits; the sequence wraps to 0
    // at frame 65536.
    set_be(f, 42, 0x8060'0000 | (n & 0xFFFF), 4);  // RTP v2, PT 96, sequence
    set_be(f, 46, n * 3600, 4);
    set_be(f, 50, 0x1234'5678, 4);
    return f;
}

void write_capture(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint8_t> buf;
    put32le(buf, 0xA1B2C3D4);
    // Little-endian order turns this into 02 00 04 00, the major version followed by the minor,
    // each 16 bits.
    put32le(buf, 0x0004'0002);  // version 2.4
    put32le(buf, 0);
    put32le(buf, 0);
    // The snapshot length, well above the 1442 bytes of a frame, followed by link type 1 for
    // Ethernet.
    put32le(buf, 262144);
    put32le(buf, 1);
    std::size_t written = 0;
    // Stops at the first record that reaches the target, so the file runs slightly over it: 215757
    // records of 1458 bytes.
    for (std::uint32_t n = 0; written < kFileTarget; ++n) {
        const auto frame = rtp_frame(n);
        // Frames are one millisecond apart: n = 1234 gives second 1 past the base and 234000
        // microseconds.
        put32le(buf, 1'700'000'000 + n / 1000);
        put32le(buf, (n % 1000) * 1000);
        // Captured length and original length are equal, so no frame counts as truncated.
        put32le(buf, static_cast<std::uint32_t>(frame.size()));
        put32le(buf, static_cast<std::uint32_t>(frame.size()));
        buf.insert(buf.end(), frame.begin(), frame.end());
        written += 16 + frame.size();
        ++g_frames;
        // Batches the output into writes of about 1 MiB, 720 records each; clear keeps the
        // capacity for the next batch.
        if (buf.size() > (1 << 20)) {
            out.write(reinterpret_cast<const char*>(buf.data()),
                      static_cast<std::streamsize>(buf.size()));
            buf.clear();
        }
    }
    // Writes the last partial batch, which never reached the threshold.
    out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
}

// The baseline: the whole file into one uninitialised buffer, nothing else.
std::size_t read_raw(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const auto size = static_cast<std::size_t>(fs::file_size(path));
    // Skipping the zero fill matters here, since clearing the buffer would touch every page before
    // the read and add to the baseline.
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so the loop continues from done; end of file
    // or an error ends it with a short count.
    while (done < size) {
        const ssize_t got = ::read(fd, data.get() + done, size - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(data.get());
    return done;
}

void BM_RawRead(benchmark::State& state) {
    const auto size = fs::file_size(g_path);
    for (auto _ : state) benchmark::DoNotOptimize(read_raw(g_path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// Wall time is used because time spent waiting on the file would not show up as CPU time.
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadCaptureFile(benchmark::State& state) {
    const auto size = fs::file_size(g_path);
    std::size_t packets = 0;
    for (auto _ : state) {
        // The capture is destroyed at the end of each pass, so freeing its packets is part of the
        // measured time.
        auto capture = ondrel::pcap::read_capture_file(g_path);
        if (!capture) state.SkipWithError(capture.error().c_str());
        packets = capture->packets.size();
        benchmark::DoNotOptimize(capture);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["packets"] = static_cast<double>(packets);
}
BENCHMARK(BM_ReadCaptureFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone, on bytes already in memory.
void BM_ParseInMemory(benchmark::State& state) {
    std::ifstream in(g_path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    for (auto _ : state) {
        auto capture = ondrel::pcap::parse_capture_bytes(bytes);
        benchmark::DoNotOptimize(capture);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident set of a fresh process (this program re-run with
// --measure-peak) doing one thing, in bytes. A forked child would inherit the
// heap this process already grew and under-count.
long fresh_process_peak(const char* mode) {
    // The link is resolved here, in this process, because popen goes through a shell, where
    // /proc/self would mean another program.
    const std::string command = fs::read_symlink("/proc/self/exe").string() + " --measure-peak " +
                                mode + " " + g_path.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    long kilobytes = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%ld", &kilobytes) != 1) kilobytes = -1;
    if (pipe != nullptr) ::pclose(pipe);
    // ru_maxrss is in kilobytes on Linux. A failed run comes back as -1024.
    return kilobytes * 1024;
}

// Any other mode, such as "idle", does no work and so reports what the process costs by itself.
int measure_peak(const std::string& mode, const fs::path& path) {
    if (mode == "raw") {
        read_raw(path);
    } else if (mode == "capture") {
        auto capture = ondrel::pcap::read_capture_file(path);
        benchmark::DoNotOptimize(capture);
    }
    // ru_maxrss is a high-water mark, so the buffer or capture still counts although it has
    // already been freed.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

void BM_PeakMemory(benchmark::State& state) {
    const double mib = 1024.0 * 1024.0;
    long idle = 0;
    long raw = 0;
    long parsed = 0;
    for (auto _ : state) {
        idle = fresh_process_peak("idle");
        // Taking off the idle peak leaves what the read itself added, without the program and its
        // libraries.
        raw = fresh_process_peak("raw") - idle;
        parsed = fresh_process_peak("capture") - idle;
    }
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(g_path)) / mib;
    // Counts just the packet objects, by their sizeof, as a yardstick for the measured peak.
    state.counters["packet_list_MiB"] =
        static_cast<double>(g_frames * sizeof(ondrel::pcap::CapturedPacket)) / mib;
    state.counters["raw_read_peak_MiB"] = static_cast<double>(raw) / mib;
    state.counters["read_capture_peak_MiB"] = static_cast<double>(parsed) / mib;
}
// One iteration is enough, as each starts three processes and the results are in the counters.
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the benchmark setup and write_capture: the child reads the parent's file
    // and prints nothing but its number.
    if (argc == 4 && std::string(argv[1]) == "--measure-peak")
        return measure_peak(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    // The process id keeps runs at the same time from sharing a file.
    g_path = fs::temp_directory_path() /
             ("ondrel-capture-bench-" + std::to_string(::getpid()) + ".pcap");
    write_capture(g_path);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove(g_path);
    return 0;
}
