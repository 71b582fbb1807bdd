#pragma once

// Counting replacements of the global allocator for the benchmarks that report
// allocations or heap use. Include it in exactly one file of a benchmark
// executable (each benchmark is one file).

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace ondrel::bench {

struct AllocCounter {
    std::atomic<std::size_t> allocations{0};
    std::atomic<std::size_t> live_bytes{0};
    std::atomic<std::size_t> peak_bytes{0};

    // Starts a new peak at the current heap use.
    void reset_peak() { peak_bytes.store(live_bytes.load()); }
    [[nodiscard]] std::size_t peak_above(std::size_t base) const {
        const std::size_t peak = peak_bytes.load();
        return peak > base ? peak - base : 0;
    }
};

inline AllocCounter alloc_counter;

}  // namespace ondrel::bench

// GCC cannot see that new and delete below are a matching pair around malloc
// and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    auto& counter = ondrel::bench::alloc_counter;
    counter.allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    const std::size_t live =
        counter.live_bytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) +
        malloc_usable_size(p);
    std::size_t peak = counter.peak_bytes.load(std::memory_order_relaxed);
    while (live > peak &&
           !counter.peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    ondrel::bench::alloc_counter.live_bytes.fetch_sub(malloc_usable_size(p),
                                                      std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
