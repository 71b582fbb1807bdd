// bench-links: engine-export
//
// The whole headless acceptance run: the example session exported as five
// files and the manifest, fonts loaded and cut down for the PDF each time,
// every file flushed to disk. Set ONDREL_BENCH_DIR to measure on another disk.
#include <filesystem>

#include <benchmark/benchmark.h>

#include <ondrel/export/acceptance_smoke.hpp>

#include "bench_dir.hpp"

namespace {

void BM_AcceptanceRun(benchmark::State& state) {
    const auto dir = ondrel::bench::bench_dir("ondrel-acceptance-bench");
    for (auto _ : state) {
        const auto manifest = ondrel::exports::run_acceptance_smoke(dir);
        if (!manifest) {
            state.SkipWithError(manifest.error().c_str());
            break;
        }
    }
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto size = entry.file_size();
        total += size;
        if (entry.path().filename() == "diagnosis.pdf") {
            state.counters["pdf_bytes"] = static_cast<double>(size);
        }
    }
    state.counters["total_bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_AcceptanceRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
