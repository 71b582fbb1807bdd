#pragma once

#include <cstddef>

namespace ondrel::platform {

// Asks the kernel to back the whole pages of a large block that is about to be
// filled with huge pages, so that filling it takes a few page faults instead
// of one per page. Only advice: the block's contents and size never change,
// and a kernel that declines leaves the block as it was.
void advise_huge_pages(void* data, std::size_t size) noexcept;

}  // namespace ondrel::platform
