/*
 * Tests SequenceWindow, a bounded memory of 16-bit sequence numbers, for its answers and for its
 * heap use. One test runs it in step with a simple model and then compares the two over the whole
 * number range. The other inserts more and more numbers and checks a byte limit at each stage.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>
#include <set>

#include <ondrel/media/sequence_window.hpp>

namespace ondrel::media {
namespace {

// The window against a plain set-plus-FIFO model, over traffic shapes that
// stress probing: runs, strides of powers of two and random numbers.
TEST(SequenceWindow, MatchesSetAndFifoModel) {
    struct Case {
        const char* name;
        std::function<std::uint16_t(std::uint32_t, std::mt19937&)> next;
    };
    const Case cases[] = {
        {"consecutive",
         [](std::uint32_t i, std::mt19937&) { return static_cast<std::uint16_t>(i); }},
        {"stride 4096",
         [](std::uint32_t i, std::mt19937&) {
             // Steps 0 to 15 give 0, 4096, up to 61440, and step 16 starts again at 1. Sixteen
             // numbers in a row therefore share their low 12 bits.
             return static_cast<std::uint16_t>(i * 4096 + i / 16);
         }},
        {"random",
         [](std::uint32_t, std::mt19937& rng) { return static_cast<std::uint16_t>(rng()); }},
        {"narrow random",
         [](std::uint32_t, std::mt19937& rng) { return static_cast<std::uint16_t>(rng() % 3000); }},
    };
    for (const auto& c : cases) {
        // The fixed seed makes a failing step repeatable.
        std::mt19937 rng(7);
        SequenceWindow window;
        std::set<std::uint16_t> held;
        std::deque<std::uint16_t> order;
        for (std::uint32_t i = 0; i < 20000; ++i) {
            const std::uint16_t s = c.next(i, rng);
            const bool expected = held.contains(s);
            ASSERT_EQ(window.contains(s), expected) << c.name << " step " << i;
            // A number already held is not inserted again, so seeing it twice does not renew its
            // age, and order never holds duplicates.
            if (!expected) {
                window.insert(s);
                held.insert(s);
                order.push_back(s);
                if (order.size() > SequenceWindow::kCapacity) {
                    held.erase(order.front());
                    order.pop_front();
                }
            }
            ASSERT_EQ(window.size(), order.size()) << c.name;
        }
        // The counter is 32 bits wide because a 16-bit one would wrap to 0 and never end the loop.
        for (std::uint32_t s = 0; s < 65536; ++s) {
            ASSERT_EQ(window.contains(static_cast<std::uint16_t>(s)),
                      held.contains(static_cast<std::uint16_t>(s)))
                << c.name << " final " << s;
        }
    }
}

TEST(SequenceWindow, StorageFollowsUse) {
    SequenceWindow window;
    EXPECT_EQ(window.heap_bytes(), 0u);
    window.insert(1);
    EXPECT_LE(window.heap_bytes(), 16u);  // a one-packet stream costs next to nothing
    for (std::uint16_t s = 2; s <= SequenceWindow::kSmall; ++s) window.insert(s);
    EXPECT_LE(window.heap_bytes(), 128u);
    for (std::uint32_t s = 100; s < 10000; ++s) window.insert(static_cast<std::uint16_t>(s));
    // 8192 bytes are 65536 bits, one for each possible sequence number.
    EXPECT_LE(window.heap_bytes(), 8192u + 4096u);  // bitmap plus full FIFO, never more
}

}  // namespace
}  // namespace ondrel::media
