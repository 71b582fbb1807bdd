/*
 * Turns a parsed Url back into text, whole or by component, and replaces its credentials. href
 * joins the stored parts in order, taking host and port from host_text and the path from pathname;
 * it escapes nothing, as the parser and the setters have done so before storing. The scheme
 * helpers also steer the parser: a scheme is special if it has a default port or is "file".
 */
#include "ondrel/url/url.hpp"

#include <fmt/format.h>

#include "percent_encode.hpp"

namespace ondrel::url {

std::string describe(ParseError error) {
    switch (error) {
        case ParseError::missing_scheme:
            return "relative URL without a base";
        case ParseError::missing_host:
            return "empty host";
        case ParseError::invalid_host:
            return "invalid host";
        case ParseError::invalid_ipv4:
            return "invalid IPv4 address";
        case ParseError::invalid_ipv6:
            return "invalid IPv6 address";
        case ParseError::invalid_port:
            return "invalid port number";
        case ParseError::port_out_of_range:
            return "port number out of range";
        case ParseError::unsupported_domain:
            return "international domain name not supported";
    }
    return "invalid URL";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
    return scheme == "file" || default_port(scheme).has_value();
}

bool has_opaque_path(const Url& url) {
    return std::holds_alternative<std::string>(url.path);
}

std::string pathname(const Url& url) {
    if (const auto* opaque = std::get_if<std::string>(&url.path)) return *opaque;
    std::string out;
    for (const auto& segment : std::get<std::vector<std::string>>(url.path)) {
        out += '/';
        out += segment;
    }
    return out;
}

std::string host_text(const Url& url) {
    if (!url.host) return {};
    if (!url.port) return url.host->text;
    return fmt::format("{}:{}", url.host->text, *url.port);
}

// A query that is present but empty gives "" here, while href still writes its "?".
std::string search(const Url& url) {
    return url.query && !url.query->empty() ? "?" + *url.query : "";
}

std::string hash(const Url& url) {
    return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
}

std::string href(const Url& url) {
    std::string out = url.scheme + ":";
    if (url.host) {
        out += "//";
        // A password alone needs the "@" too: an empty username with password "p" gives ":p@".
        if (!url.username.empty() || !url.password.empty()) {
            out += url.username;
            if (!url.password.empty()) out += ":" + url.password;
            out += '@';
        }
        out += host_text(url);
    } else if (const auto* path = std::get_if<std::vector<std::string>>(&url.path);
               path != nullptr && path->size() > 1 && (*path)[0].empty()) {
        // Keeps "//" at the start of the path from reading back as an authority.
        out += "/.";
    }
    // With no host and the segments "" and "a", the result is "foo:/.//a"; the parser's path state
    // drops the "." when this is read back.
    out += pathname(url);
    if (url.query) out += "?" + *url.query;
    if (url.fragment) out += "#" + *url.fragment;
    return out;
}

// href writes credentials only after "//", so a URL without a host has no place for them; an empty
// host and the file scheme are refused too.
bool cannot_have_credentials(const Url& url) {
    return !url.host || url.host->text.empty() || url.scheme == "file";
}

bool set_username(Url& url, std::string_view value) {
    if (cannot_have_credentials(url)) return false;
    // An empty value clears the username, and href then leaves out the "@" if the password is
    // empty as well.
    url.username = percent_encode(value, EncodeSet::userinfo);
    return true;
}

bool set_password(Url& url, std::string_view value) {
    if (cannot_have_credentials(url)) return false;
    url.password = percent_encode(value, EncodeSet::userinfo);
    return true;
}

}  // namespace ondrel::url
