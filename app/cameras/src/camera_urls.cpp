#include "ondrel/cameras/camera_urls.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/url/url.hpp"

namespace ondrel::cameras {
namespace {

// Where the authority of url starts and ends; npos start without "://".
struct Authority {
    std::size_t begin = std::string_view::npos;
    std::size_t end = std::string_view::npos;
};

Authority find_authority(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const auto begin = scheme_end + 3;
    auto end = url.find_first_of("/?#", begin);
    if (end == std::string_view::npos) end = url.size();
    return {begin, end};
}

// The query without "?", up to any fragment; nothing when there is none.
std::optional<std::string_view> query_of(std::string_view url) {
    const auto mark = url.find('?');
    if (mark == std::string_view::npos) return std::nullopt;
    const auto hash = url.find('#', mark);
    return url.substr(mark + 1, hash == std::string_view::npos ? hash : hash - mark - 1);
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

CameraCredentials split_camera_credentials(std::string_view url, std::string_view username,
                                           std::string_view password) {
    const auto typed = text::trim(url);
    auto parts = rtsp::extract_url_credentials(typed);
    CameraCredentials out;
    const auto form_user = text::trim(username);
    if (!form_user.empty()) {
        out.username = std::string(form_user);
    } else if (parts.username) {
        out.username = *parts.username;
    }
    if (!password.empty()) {
        out.password = std::string(password);
    } else if (parts.password) {
        out.password = *parts.password;
    }
    const auto typed_query = query_of(typed);
    if (typed_query && typed_query != query_of(parts.sanitized_url)) {
        out.secret_query = std::string(*typed_query);
    }
    out.sanitized_url = std::move(parts.sanitized_url);
    return out;
}

std::string percent_encode_userinfo(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out += ch;
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::string build_camera_url(std::string_view url, std::string_view username,
                             std::string_view password) {
    const auto authority = find_authority(url);
    if (username.empty() || authority.begin == std::string_view::npos) return std::string(url);
    const auto scheme = url.substr(0, authority.begin - 3);
    auto rest = url.substr(authority.begin);
    const auto at = url.substr(authority.begin, authority.end - authority.begin).rfind('@');
    if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    const auto user = percent_encode_userinfo(username);
    if (password.empty()) return fmt::format("{}://{}@{}", scheme, user, rest);
    return fmt::format("{}://{}:{}@{}", scheme, user, percent_encode_userinfo(password), rest);
}

std::string with_query(std::string_view url, std::string_view query) {
    const auto mark = url.find('?');
    const auto hash = url.find('#', mark == std::string_view::npos ? 0 : mark);
    const auto base = url.substr(0, std::min(mark, hash));
    const auto fragment = hash == std::string_view::npos ? std::string_view{} : url.substr(hash);
    return fmt::format("{}?{}{}", base, query, fragment);
}

std::string default_camera_name(std::string_view url, const std::optional<std::string>& vendor) {
    std::string host;
    if (const auto parsed = url::parse(text::trim(url)); parsed && parsed->host) {
        host = parsed->host->text;
    } else {
        // Not a URL the parser takes: read the host off the text as it stands.
        const auto scheme_end = url.find("://");
        auto rest = scheme_end == std::string_view::npos ? url : url.substr(scheme_end + 3);
        rest = rest.substr(0, rest.find('/'));
        if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
            rest.remove_prefix(at + 1);
        }
        auto end = rest.find(':');
        if (rest.starts_with('[')) {
            end = rest.find(']');
            if (end != std::string_view::npos) ++end;
        }
        host = std::string(rest.substr(0, std::min(end, rest.size())));
    }
    if (vendor && !text::trim(*vendor).empty()) return fmt::format("{} ({})", *vendor, host);
    return fmt::format("Camera {}", host);
}

}  // namespace ondrel::cameras
