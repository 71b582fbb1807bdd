// bench-links: base64-core
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/base64/base64.hpp"

namespace {

// A linear congruential generator with a fixed start: the same size gives the same bytes in every
// run. It takes bits 16 to 23 because the lowest bits of such a generator repeat after short
// periods.
std::vector<std::uint8_t> sample_bytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

void BM_Encode(benchmark::State& state) {
    const auto bytes = sample_bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ondrel::base64::encode(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Encode)->Arg(64)->Arg(1 << 20);

void BM_Decode(benchmark::State& state) {
    const std::string text =
        ondrel::base64::encode(sample_bytes(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ondrel::base64::decode(text));
    // Counts the characters read, about a third more than the bytes they stand for, whereas
    // BM_Encode counts raw bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Decode)->Arg(64)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
