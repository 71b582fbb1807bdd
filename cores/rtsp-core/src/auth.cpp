/*
 * Turns the value of an authentication challenge into the Authorization value that answers it.
 * parse_auth_challenge picks Basic or Digest by the leading word and splits the rest into
 * parameters; build_authorization then combines the parsed challenge with credentials, method and
 * URI. No state is held here between calls: the client nonce travels inside the Digest challenge,
 * and the caller supplies the nonce count. Text that cannot be answered gives an absent result,
 * while a failing digest or random source throws.
 */
#include "ondrel/rtsp/auth.hpp"

#include <fmt/format.h>
#include <array>
#include <stdexcept>

#include "byte_view.hpp"
#include "ondrel/base64/base64.hpp"
#include "ondrel/crypto/crypto.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::rtsp {
namespace {

// High nibble first and lower case, so 0x0A becomes "0a". The case matters because
// digest_authorization hashes this text again.
std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string digest_hex(crypto::DigestKind kind, std::string_view bytes) {
    const auto digest = crypto::digest(kind, bytes);
    if (!digest) throw std::runtime_error("message digest failed");
    return to_hex(*digest);
}

// Strips every quote at either end, not just one pair; quotes inside the value stay.
std::string strip_quotes(std::string_view value) {
    while (!value.empty() && value.front() == '"') value.remove_prefix(1);
    while (!value.empty() && value.back() == '"') value.remove_suffix(1);
    return std::string(value);
}

// Looks for "auth" as a whole entry of the comma-separated list: "auth-int, auth" matches,
// "auth-int" alone does not.
bool offers_qop_auth(std::string_view qop) {
    std::size_t start = 0;
    // With `<=` the last entry is still examined; after it, start is size + 1 and the loop ends.
    while (start <= qop.size()) {
        std::size_t end = qop.find(',', start);
        if (end == std::string_view::npos) end = qop.size();
        if (text::trim(qop.substr(start, end - start)) == "auth") return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> find_param(const std::map<std::string, std::string>& params,
                                      const char* key) {
    const auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

// Computes the Digest response; absent when the challenge lacks a realm or a nonce, since both
// enter the hashes.
std::optional<std::string> digest_authorization(const DigestChallenge& challenge,
                                                std::string_view method, std::string_view uri,
                                                std::string_view username,
                                                std::string_view password,
                                                std::uint32_t nonce_count) {
    const auto realm = find_param(challenge.params, "realm");
    const auto nonce = find_param(challenge.params, "nonce");
    if (!realm || !nonce) return std::nullopt;
    const auto qop = find_param(challenge.params, "qop");
    const bool qop_auth = qop && offers_qop_auth(*qop);
    const auto algorithm = find_param(challenge.params, "algorithm");
    // Upper-cased so the name matches in any case. "SHA-256-sess" sets both flags below; a missing
    // algorithm means MD5.
    const std::string upper = text::to_ascii_upper(algorithm.value_or("MD5"));
    const bool sha256 = upper.starts_with("SHA-256") || upper.starts_with("SHA256");
    const bool session = upper.size() >= 5 && upper.ends_with("-SESS");
    const auto hash = [sha256](const std::string& text) {
        return sha256 ? sha256_hex(text) : md5_hex(text);
    };

    // The count is hashed and sent as eight hex digits, 10 as "0000000a"; a count of 0 is sent as
    // 1.
    const std::string nc = fmt::format("{:08x}", nonce_count == 0 ? 1U : nonce_count);
    const std::string& cnonce = challenge.cnonce;
    std::string ha1 = hash(fmt::format("{}:{}:{}", username, *realm, password));
    // The session variant mixes both nonces into the first hash, on top of its hex text.
    if (session) ha1 = hash(fmt::format("{}:{}:{}", ha1, *nonce, cnonce));
    const std::string ha2 = hash(fmt::format("{}:{}", method, uri));
    // With qop the count and client nonce are hashed too, so the same nc and cnonce must be sent
    // below for the server to reproduce the result.
    const std::string response =
        qop_auth ? hash(fmt::format("{}:{}:{}:{}:auth:{}", ha1, *nonce, nc, cnonce, ha2))
                 : hash(fmt::format("{}:{}:{}", ha1, *nonce, ha2));

    // The URI here must be the very text hashed into ha2, otherwise the server computes a
    // different response.
    std::string value =
        fmt::format(R"(Digest username="{}", realm="{}", nonce="{}", uri="{}", response="{}")",
                    username, *realm, *nonce, uri, response);
    // Echoed in the server's own spelling, and only if it named one.
    if (algorithm) value += fmt::format(", algorithm={}", *algorithm);
    if (qop_auth) value += fmt::format(R"(, qop=auth, nc={}, cnonce="{}")", nc, cnonce);
    if (const auto opaque = find_param(challenge.params, "opaque"))
        value += fmt::format(R"(, opaque="{}")", *opaque);
    return value;
}

}  // namespace

// Splits at commas outside quotes into lower-cased keys and unquoted values. A piece without "="
// is skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> parse_auth_params(std::string_view text) {
    std::map<std::string, std::string> params;
    const auto add_piece = [&params](std::string_view piece) {
        piece = text::trim(piece);
        // Only the first "=" separates, so a value may itself contain or end with "=".
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return;
        params[text::to_ascii_lower(text::trim(piece.substr(0, eq)))] =
            strip_quotes(text::trim(piece.substr(eq + 1)));
    };
    // Tracks whether the scan is inside quotes: realm="a,b", nonce="c" yields two pieces, not
    // three.
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ',' && !quoted) {
            add_piece(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece has no comma after it; an empty one is dropped by add_piece.
    add_piece(text.substr(start));
    return params;
}

std::optional<AuthChallenge> parse_auth_challenge(std::string_view value) {
    const std::string_view text = text::trim(value);
    if (text.empty()) return std::nullopt;
    // Used only to recognise the scheme. The parameters are cut from the original text because
    // their values are case-sensitive.
    const std::string lower = text::to_ascii_lower(text);
    if (lower.starts_with("basic")) {
        const auto params = parse_auth_params(text.substr(5));
        return BasicChallenge{find_param(params, "realm")};
    }
    // The client nonce is drawn once per parsed challenge, so repeated answers to it share the
    // nonce and differ by their count.
    if (lower.starts_with("digest"))
        return DigestChallenge{parse_auth_params(text.substr(6)), make_client_nonce()};
    return std::nullopt;
}

std::optional<std::string> build_authorization(const AuthChallenge& challenge,
                                               std::string_view method, std::string_view uri,
                                               std::string_view username, std::string_view password,
                                               std::uint32_t nonce_count) {
    // Without a user name neither scheme is answered; an empty password is still used.
    if (username.empty()) return std::nullopt;
    if (std::holds_alternative<BasicChallenge>(challenge)) {
        return "Basic " + base64::encode(fmt::format("{}:{}", username, password));
    }
    return digest_authorization(std::get<DigestChallenge>(challenge), method, uri, username,
                                password, nonce_count);
}

// Sixteen random bytes as 32 hex digits. Throws when randomness is unavailable instead of going on
// with the zero-filled array.
std::string make_client_nonce() {
    std::array<std::uint8_t, 16> bytes{};
    if (!crypto::fill_random(bytes))
        throw std::runtime_error("no random bytes for the client nonce");
    return to_hex(bytes);
}

std::string sha256_hex(std::string_view bytes) {
    return digest_hex(crypto::DigestKind::Sha256, bytes);
}
std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    return sha256_hex(detail::as_chars(bytes));
}
std::string md5_hex(std::string_view bytes) {
    return digest_hex(crypto::DigestKind::Md5, bytes);
}

}  // namespace ondrel::rtsp
