#include "ondrel/platform/memory_advice.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::platform {
namespace {

// The advice must never touch the bytes around or inside the block, whatever
// its alignment and size, including blocks smaller than a page.
TEST(MemoryAdvice, LeavesEveryBlockAndItsNeighboursIntact) {
    struct Case {
        std::size_t offset;
        std::size_t size;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {7, 4095}, {100, 4096}, {3, 3 * 4096 + 5}, {0, std::size_t{5} << 20},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.offset + c.size + 64);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        advise_huge_pages(bytes.data() + c.offset, c.size);
        bool intact = true;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            intact = intact && bytes[i] == static_cast<std::uint8_t>(i * 7);
        EXPECT_TRUE(intact) << "offset " << c.offset << " size " << c.size;
    }
}

TEST(MemoryAdvice, AcceptsNullAndBlocksReachingTheEndOfTheAddressSpace) {
    advise_huge_pages(nullptr, 4096);
    advise_huge_pages(reinterpret_cast<void*>(UINTPTR_MAX - 10), 4096);
    advise_huge_pages(reinterpret_cast<void*>(4096), SIZE_MAX);
    SUCCEED();
}

}  // namespace
}  // namespace ondrel::platform
