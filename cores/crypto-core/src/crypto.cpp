#include "ondrel/crypto/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>

namespace ondrel::crypto {
namespace {

// libcrypto without its exit-time cleanup. The window lets a cancelled probe
// finish on its own, so a thread may still hash or draw random bytes while
// the process exits; the cleanup would free libcrypto's state under it (a
// crash, or state made anew and leaked). The state lasts as long as the
// process. Only the first initialisation in a process can say so, hence
// every call comes through here.
bool crypto_ready() {
    static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    return ready;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> digest(DigestKind kind, std::string_view bytes) {
    if (!crypto_ready()) return std::nullopt;
    const EVP_MD* md = kind == DigestKind::Md5 ? EVP_md5() : EVP_sha256();
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, md, nullptr) != 1)
        return std::nullopt;
    return std::vector<std::uint8_t>(out.begin(), out.begin() + length);
}

bool fill_random(std::span<std::uint8_t> out) {
    if (!crypto_ready()) return false;
    while (!out.empty()) {
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1) return false;
        out = out.subspan(chunk);
    }
    return true;
}

}  // namespace ondrel::crypto
