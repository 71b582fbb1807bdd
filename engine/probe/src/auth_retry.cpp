/*
 * Sends a request and, when a 401 answers it, picks the best challenge, stores it in the client
 * and sends the request once more. The challenge stays there, so later requests try to
 * authenticate at once. A second 401 goes back to the caller.
 */
#include "ondrel/probe/auth_retry.hpp"

#include <utility>

#include <ondrel/text/ascii.hpp>

namespace ondrel::probe {

namespace {

int challenge_rank(const rtsp::AuthChallenge& challenge) {
    const auto* digest = std::get_if<rtsp::DigestChallenge>(&challenge);
    if (!digest) return 1;
    const auto algorithm = digest->params.find("algorithm");
    if (algorithm == digest->params.end()) return 2;
    const std::string upper = text::to_ascii_upper(algorithm->second);
    return upper.starts_with("SHA-256") || upper.starts_with("SHA256") ? 3 : 2;
}

}  // namespace

std::optional<rtsp::AuthChallenge> pick_auth_challenge(std::span<const std::string_view> values) {
    std::optional<rtsp::AuthChallenge> kept;
    int kept_rank = 0;
    for (const auto value : values) {
        auto challenge = rtsp::parse_auth_challenge(value);
        if (!challenge) continue;
        const int rank = challenge_rank(*challenge);
        // Strictly greater, so the first of equals wins: ranks 1, 2, 2 keep the second value, a
        // digest over a non-digest.
        if (rank > kept_rank) {
            kept = std::move(challenge);
            kept_rank = rank;
        }
    }
    return kept;
}

asio::awaitable<tl::expected<RtspReply, std::string>> send_with_auth(
    ProbeClient& client, std::string method, std::string url, rtsp::RtspHeaders extra_headers) {
    auto reply = co_await rtsp_exchange(client, method, url, extra_headers, false);
    // Without a username there is nothing to answer a challenge with.
    if (!reply || reply->status_code != 401 || client.username.empty()) co_return reply;

    const auto offered = rtsp::find_header_values(reply->headers, "WWW-Authenticate");
    auto chosen = pick_auth_challenge(offered);
    if (!chosen) co_return reply;

    client.challenge = std::move(chosen);
    // The count belongs to one challenge; request_headers raises it before use, so the retry sends
    // 1.
    client.nonce_count = 0;
    client.live.draft.auth_challenged = true;
    co_return co_await rtsp_exchange(client, std::move(method), std::move(url),
                                     std::move(extra_headers), true);
}

}  // namespace ondrel::probe
