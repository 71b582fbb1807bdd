#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ondrel::rtsp {

struct BasicChallenge {
    std::optional<std::string> realm;
    friend bool operator==(const BasicChallenge&, const BasicChallenge&) = default;
};

struct DigestChallenge {
    // Parameter names lower-cased, values without their surrounding quotes.
    std::map<std::string, std::string> params;
    // Client nonce of every answer to this challenge: random lower-case hex
    // chosen when the challenge is parsed, so it differs per server and run.
    std::string cnonce;
    friend bool operator==(const DigestChallenge&, const DigestChallenge&) = default;
};

using AuthChallenge = std::variant<BasicChallenge, DigestChallenge>;

// One WWW-Authenticate value; absent when empty or neither Basic nor Digest.
[[nodiscard]] std::optional<AuthChallenge> parse_auth_challenge(std::string_view value);

// The Authorization value for one request; absent for an empty user name and
// for a Digest challenge without realm or nonce.
[[nodiscard]] std::optional<std::string> build_authorization(
    const AuthChallenge& challenge, std::string_view method, std::string_view uri,
    std::string_view username, std::string_view password, std::uint32_t nonce_count);

std::map<std::string, std::string> parse_auth_params(std::string_view text);

// 32 lower-case hex digits from 16 random bytes.
std::string make_client_nonce();

std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
std::string md5_hex(std::string_view bytes);

}  // namespace ondrel::rtsp
