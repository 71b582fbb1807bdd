/*
 * Derives 64-bit ids by hashing text with FNV-1a, finished by the splitmix64 step, or by mixing in
 * a number. A child id folds in its parent's value, so equal inputs give equal ids on every run.
 */
#include "ondrel/gui/id.hpp"

namespace ondrel::gui {

namespace {

constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

std::uint64_t mix(std::uint64_t x) {
    // splitmix64 finaliser: spreads nearby salts (counters) over the whole range.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hash_text(std::uint64_t seed, std::string_view text) {
    std::uint64_t h = fnv_offset ^ seed;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= fnv_prime;
    }
    return mix(h);
}

std::uint64_t never_none(std::uint64_t v) {
    return v == 0 ? 1 : v;
}

}  // namespace

Id Id::from_text(std::string_view text) {
    return Id(never_none(hash_text(0, text)));
}

// The parent seeds the text hash, so the same salt under two parents starts from different states.
Id Id::with(std::string_view salt) const {
    return Id(never_none(hash_text(mix(value_ ^ 0x5bd1e995ULL), salt)));
}

Id Id::with(std::uint64_t salt) const {
    return Id(
        never_none(mix(mix(value_) ^ (salt * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL))));
}

}  // namespace ondrel::gui
