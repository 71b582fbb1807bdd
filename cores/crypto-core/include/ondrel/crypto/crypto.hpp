#pragma once

// The process's one road to libcrypto: message digests and random bytes.
// Safe from any thread, also from one still running while the process exits.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ondrel::crypto {

enum class DigestKind { Md5, Sha256 };

// The digest of `bytes`; absent only when libcrypto fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> digest(DigestKind kind,
                                                              std::string_view bytes);

// Fills `out` from libcrypto's generator; false when it has no entropy.
[[nodiscard]] bool fill_random(std::span<std::uint8_t> out);

}  // namespace ondrel::crypto
