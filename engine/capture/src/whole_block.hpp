#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <ondrel/platform/memory_advice.hpp>

namespace ondrel::capture {

// Room for `count` elements up front, so that a vector filled up to a known
// bound never moves while it grows. Pages are only taken as they are written,
// and huge ones where the kernel allows, which spares thousands of page faults
// on a large capture.
template <class T>
void reserve_whole_block(std::vector<T>& items, std::size_t count) {
    if (items.capacity() >= count) return;
    items.reserve(count);
    platform::advise_huge_pages(items.data(), items.capacity() * sizeof(T));
}

// Room for `needed` elements in a vector filled up to a known cap, where no
// bound was known in advance (a live probe). The block doubles from a small
// first one, never past the cap, so that a short probe takes little memory
// while a long one moves its data only a few times; each new block is
// offered for huge pages.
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
