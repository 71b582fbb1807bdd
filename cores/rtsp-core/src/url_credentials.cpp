#include "url_credentials.hpp"

#include "ondrel/url/url.hpp"

namespace ondrel::rtsp::detail {

std::optional<UrlCredentials> extract_with_url_parser(
    std::string_view text, std::span<const std::string_view> sensitive_keys) {
    auto url = url::parse(text);
    if (!url) return std::nullopt;
    UrlCredentials credentials;
    if (!url->username.empty()) credentials.username = percent_decode(url->username);
    if (!url->password.empty()) credentials.password = percent_decode(url->password);
    url::set_username(*url, "");
    url::set_password(*url, "");

    if (url->query) {
        const std::string_view query = *url->query;
        std::string rebuilt;
        bool changed = false;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = query.find('&', start);
            rebuilt += redact_query_pair(query.substr(start, end - start), sensitive_keys, changed);
            if (end == std::string_view::npos) break;
            rebuilt += '&';
            start = end + 1;
        }
        if (changed) url::set_query(*url, rebuilt);
    }
    credentials.sanitized_url = url::href(*url);
    return credentials;
}

}  // namespace ondrel::rtsp::detail
