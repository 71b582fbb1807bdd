// bench-links: platform-core
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_dir.hpp"
#include "ondrel/platform/file_output.hpp"

namespace {

namespace fs = std::filesystem;

// 31,457,280 bytes. The payload and the throughput figures both use this constant, so they stay in
// step.
constexpr std::size_t kSize = 30 * 1024 * 1024;

const std::vector<std::uint8_t>& payload() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kSize);
        // A fixed seed gives the same bytes in each run. The unsigned product wraps modulo 2^32 by
        // definition, and the byte is taken from bits 16 to 23 because the low bits of such a
        // generator repeat after short periods. The first step gives 3554416254, hence the byte
        // 220.
        std::uint32_t x = 12345;
        for (auto& v : b) {
            x = x * 1103515245u + 12345u;
            v = static_cast<std::uint8_t>(x >> 16);
        }
        return b;
    }();
    return bytes;
}

fs::path bench_dir() {
    return ondrel::bench::bench_dir("ondrel-file-output-bench");
}

// 30 MB files are not left lying around after a run.
void clean_up(const fs::path& file) {
    // The error_code overloads do not throw, so a missing file or a directory still in use does
    // not end the benchmark.
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(file.parent_path(), ignored);  // only when empty
}

void plain_write(const fs::path& path, bool sync) {
    // O_TRUNC empties the file left by the previous iteration, so each pass writes the full length
    // anew.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    const auto& bytes = payload();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked, so the loop goes on from the offset reached so
        // far.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    // Without fsync the data may still sit in the page cache when the file is closed, and the time
    // is then mostly that of copying into memory.
    if (sync && ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

void BM_PlainWriteClose(benchmark::State& state) {
    const auto path = bench_dir() / "plain.bin";
    for (auto _ : state) plain_write(path, false);
    clean_up(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_PlainWriteClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteFsyncClose(benchmark::State& state) {
    const auto path = bench_dir() / "plain-sync.bin";
    for (auto _ : state) plain_write(path, true);
    clean_up(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_PlainWriteFsyncClose)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the same payload as the two plain variants, which makes their times the reference for
// what the atomic write adds.
void BM_CrashSafeWrite(benchmark::State& state) {
    const auto path = bench_dir() / "atomic.bin";
    for (auto _ : state) {
        if (!ondrel::platform::write_file_atomic(path, payload())) std::abort();
    }
    clean_up(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_CrashSafeWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
