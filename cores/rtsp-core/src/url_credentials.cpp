/*
 * Takes the user name and password out of a parsed URL, redacts sensitive query values and
 * serializes what is left.
 */
#include "url_credentials.hpp"

#include "ondrel/url/url.hpp"

namespace ondrel::rtsp::detail {

std::string redact_query(std::string_view query, std::span<const std::string_view> sensitive_keys,
                         bool& changed) {
    std::string rebuilt;
    rebuilt.reserve(query.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = query.find('&', start);
        // For the last piece end is npos, and substr clips the huge count to the rest. After a
        // trailing "&", start equals query.size(), which substr accepts as an empty piece.
        rebuilt += redact_query_pair(query.substr(start, end - start), sensitive_keys, changed);
        if (end == std::string_view::npos) break;
        rebuilt += '&';
        start = end + 1;
    }
    return rebuilt;
}

std::optional<UrlCredentials> extract_with_url_parser(
    std::string_view text, std::span<const std::string_view> sensitive_keys, bool& removed) {
    auto url = url::parse(text);
    if (!url) return std::nullopt;
    UrlCredentials credentials;
    if (!url->username.empty()) credentials.username = percent_decode(url->username);
    if (!url->password.empty()) credentials.password = percent_decode(url->password);
    // Set before the query step, which can only raise it to true.
    removed = credentials.username || credentials.password;
    url::set_username(*url, "");
    url::set_password(*url, "");

    if (url->query) {
        bool changed = false;
        const std::string rebuilt = redact_query(*url->query, sensitive_keys, changed);
        // An unchanged query is not written back to the URL.
        if (changed) {
            url::set_query(*url, rebuilt);
            removed = true;
        }
    }
    credentials.sanitized_url = url::href(*url);
    return credentials;
}

}  // namespace ondrel::rtsp::detail
