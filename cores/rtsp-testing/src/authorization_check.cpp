/*
 * Judges one Authorization value against the credentials that a script names and returns the first
 * mismatch as text, or nothing when it matches. The scheme word picks the path: Basic compares the
 * encoded pair, Digest recomputes the response from the answer's own fields together with the
 * expected password, method and URI.
 */
#include "authorization_check.hpp"

#include <map>

#include <fmt/format.h>
#include <ondrel/base64/base64.hpp>
#include <ondrel/rtsp/auth.hpp>
#include <ondrel/text/ascii.hpp>

namespace ondrel::rtsp_testing {

namespace {

// A missing parameter reads as empty, which the code below relies on to choose its defaults.
std::string param(const std::map<std::string, std::string>& params, const std::string& name) {
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

// Username and URI are compared before the hash, so that a wrong one is named directly instead of
// showing up as an unexplained response mismatch.
std::optional<std::string> digest_problem(std::string_view fields, std::string_view method,
                                          std::string_view uri, const Credentials& credentials) {
    const auto params = rtsp::parse_auth_params(fields);
    if (param(params, "username") != credentials.username)
        return fmt::format("Digest username {:?}, expected {:?}", param(params, "username"),
                           credentials.username);
    if (param(params, "uri") != uri)
        return fmt::format("Digest uri {:?}, expected {:?}", param(params, "uri"), uri);

    // Upper case makes the tests below case-blind: "SHA-256-sess" selects SHA-256 and the session
    // variant. An absent algorithm means MD5.
    const std::string algorithm = text::to_ascii_upper(param(params, "algorithm"));
    const bool sha256 = algorithm.starts_with("SHA-256") || algorithm.starts_with("SHA256");
    const auto hash = [sha256](const std::string& text) {
        return sha256 ? rtsp::sha256_hex(std::string_view(text)) : rtsp::md5_hex(text);
    };
    const std::string realm = param(params, "realm");
    const std::string nonce = param(params, "nonce");
    const std::string cnonce = param(params, "cnonce");
    const std::string nc = param(params, "nc");
    const std::string qop = param(params, "qop");

    std::string ha1 =
        hash(fmt::format("{}:{}:{}", credentials.username, realm, credentials.password));
    // The session variant hashes the first result again with both nonces, so it has to run before
    // the response is computed.
    if (algorithm.ends_with("-SESS")) ha1 = hash(fmt::format("{}:{}:{}", ha1, nonce, cnonce));
    const std::string ha2 = hash(fmt::format("{}:{}", method, uri));
    // Without qop the response covers only the nonce and the two hashes; with it, nc, cnonce and
    // qop take part in the order the client must also use.
    const std::string expected =
        qop.empty() ? hash(fmt::format("{}:{}:{}", ha1, nonce, ha2))
                    : hash(fmt::format("{}:{}:{}:{}:{}:{}", ha1, nonce, nc, cnonce, qop, ha2));
    if (param(params, "response") != expected)
        return fmt::format("Digest response {:?}, expected {:?}", param(params, "response"),
                           expected);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> authorization_problem(const std::optional<std::string>& value,
                                                 std::string_view method, std::string_view uri,
                                                 const Credentials& credentials) {
    if (!value) return "no Authorization header";
    // The variable does not hide the namespace text: a name before "::" is looked up among
    // namespaces and types only.
    const std::string_view text = *value;
    // Without a space, find gives npos and the whole value is the scheme.
    const std::string scheme = text::to_ascii_lower(text.substr(0, text.find(' ')));
    const std::string_view rest =
        text.find(' ') == std::string_view::npos ? "" : text.substr(text.find(' ') + 1);
    if (scheme == "basic") {
        const std::string expected =
            base64::encode(fmt::format("{}:{}", credentials.username, credentials.password));
        if (rest != expected)
            return fmt::format("Basic credentials {:?}, expected {:?}", rest, expected);
        return std::nullopt;
    }
    if (scheme == "digest") return digest_problem(rest, method, uri, credentials);
    return fmt::format("Authorization scheme {:?} is neither Basic nor Digest", scheme);
}

}  // namespace ondrel::rtsp_testing
