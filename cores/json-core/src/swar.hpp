#pragma once

#include <cstdint>
#include <cstring>

namespace ondrel::json {

// Eight bytes at a time: tells whether any of them is special in a JSON
// string (a quote, a backslash, a control character, or, when `high_bit`,
// a non-ASCII byte). Exact as a yes/no answer; the caller then looks at the
// bytes one by one.
inline std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

[[nodiscard]] inline bool has_string_special(std::uint64_t w, bool high_bit) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    // A byte below 0x20 borrows into its high bit only when its own high bit is clear.
    std::uint64_t t =
        ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
    if (high_bit) {
        t |= w;
    }
    return (t & highs) != 0;
}

[[nodiscard]] inline bool all_spaces(std::uint64_t w) {
    return w == 0x2020202020202020ULL;
}

}  // namespace ondrel::json
