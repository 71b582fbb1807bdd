#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <ondrel/platform/memory_advice.hpp>

namespace ondrel::capture {

// Room for `needed` elements in a vector filled up to a known cap. The block
// doubles from a small first one, never past the cap, so that a small import
// takes little memory up front while a large one moves its data only a few
// times. Each new block is offered for huge pages, which spares thousands of
// page faults on a large capture; pages are only taken as they are written.
template <class T>
void reserve_growing_block(std::vector<T>& items, std::size_t needed, std::size_t cap) {
    if (items.capacity() >= needed) return;
    constexpr std::size_t kFirstBlockBytes = 4096;
    const std::size_t first = std::max<std::size_t>(16, kFirstBlockBytes / sizeof(T));
    const std::size_t doubled = std::max(items.capacity() * 2, first);
    items.reserve(std::max(needed, std::min(doubled, cap)));
    platform::advise_huge_pages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace ondrel::capture
