// bench-links: engine-diagnosis engine-session
//
// Saving and opening a session at the bounds of a capture: 25000 RTP packet
// records, 360 access units, 601 telemetry points and 16 MiB of Annex B.
// Besides time, each benchmark reports the peak of live heap bytes during one
// operation (counted through operator new) against the file size.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/diagnosis/session_file_open.hpp>
#include <ondrel/model/session_file.hpp>

#include "session_at_bounds.hpp"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void note_alloc(void* p) {
    if (p == nullptr) return;
    const std::size_t live = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

// The replacements below pair malloc with free; GCC cannot see that they
// stand in for the global operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using ondrel::model::StreamSession;

const StreamSession& bounded_session() {
    static const StreamSession s = ondrel::bench::session_at_bounds();
    return s;
}

// Peak live heap bytes of the last measured operation, above what was live
// before it started.
struct PeakMeter {
    std::size_t base = g_live.load();
    PeakMeter() { g_peak.store(base); }
    std::size_t peak() const { return g_peak.load() - base; }
};

void report(benchmark::State& state, std::size_t peak, std::size_t file_size) {
    state.counters["file_MiB"] = static_cast<double>(file_size) / (1 << 20);
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_per_file"] = static_cast<double>(peak) / static_cast<double>(file_size);
}

void BM_SaveSession(benchmark::State& state) {
    const StreamSession& s = bounded_session();
    std::size_t peak = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        PeakMeter meter;
        auto bytes = ondrel::model::encode_session_file(s);
        peak = std::max(peak, meter.peak());
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    report(state, peak, size);
}

// Writes `bytes` to a file, opens it once per iteration and checks each
// result with `opened_as_expected`.
template <class Check>
void measure_opens(benchmark::State& state, std::string_view bytes, Check opened_as_expected) {
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("ondrel-bench-{}.odsession", ::getpid());
    std::ofstream(path, std::ios::binary) << bytes;
    std::size_t peak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        auto session = ondrel::diagnosis::open_session_file(path);
        peak = std::max(peak, meter.peak());
        if (!opened_as_expected(session)) state.SkipWithError("unexpected open result");
        benchmark::DoNotOptimize(session);
    }
    std::filesystem::remove(path);
    report(state, peak, bytes.size());
}

void BM_OpenSession(benchmark::State& state) {
    measure_opens(
        state, *ondrel::model::encode_session_file(bounded_session()),
        [](const auto& session) { return session && session->rtp_packets.size() == 25000; });
}

// A hostile file: 200 MiB of "[0,0,...]", well-formed JSON but no archive.
// It must fail fast with memory near the file's own size.
void BM_OpenHostileZeros(benchmark::State& state) {
    std::string text((std::size_t{200} << 20) + 1, ',');
    text.front() = '[';
    for (std::size_t i = 1; i < text.size(); i += 2) text[i] = '0';
    text.back() = ']';
    measure_opens(state, text, [](const auto& session) { return !session; });
}

BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenHostileZeros)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSession)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
