#pragma once

#include <cstddef>
#include <vector>

#include <ondrel/platform/memory_advice.hpp>

namespace ondrel::capture {

// Room for `count` elements up front, so that a vector filled up to a known
// cap never moves while it grows. Pages are only taken as they are written,
// and huge ones where the kernel allows, which spares thousands of page faults
// on a large capture.
template <class T>
void reserve_whole_block(std::vector<T>& items, std::size_t count) {
    if (items.capacity() >= count) return;
    items.reserve(count);
    platform::advise_huge_pages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace ondrel::capture
