/*
 * Asks the kernel to back a memory block with huge pages; it is only a hint, so unsuitable blocks
 * are passed over and the result is ignored.
 */
#include "ondrel/platform/memory_advice.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ondrel::platform {

void advise_huge_pages(void* data, std::size_t size) noexcept {
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (data == nullptr || page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Keeps the block's end and the rounding up from wrapping around.
    if (size > UINTPTR_MAX - begin || begin > UINTPTR_MAX - (page - 1)) return;
    // madvise takes whole pages: only those lying inside the block are advised.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    // With 4096-byte pages, 10,000 bytes at address 5000 give first = 8192 and last = 12288, one
    // page.
    const std::uintptr_t last = (begin + size) / page * page;
    if (last <= first) return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace ondrel::platform
