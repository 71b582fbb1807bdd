#include <optional>
#include <string>
#include <string_view>

#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/text/ascii.hpp"

namespace ondrel::platform {

namespace {

std::optional<int> hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Only `a` is lowered, so `b` must be lower case already.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return text::to_ascii_lower(a) == b;
}

}  // namespace

std::optional<std::string> file_uri_to_path(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size() || !equals_ignoring_case(uri.substr(0, scheme.size()), scheme)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return std::nullopt;
    const std::string_view encoded = rest.substr(slash);
    // A chosen file has no query or fragment; the portal escapes these.
    if (encoded.find_first_of("?#") != std::string_view::npos) return std::nullopt;

    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path.push_back(encoded[i]);
            continue;
        }
        // Both digits must be there: in "/a%4" the sign is at 2 and the size is 4, so it is
        // refused.
        if (i + 2 >= encoded.size()) return std::nullopt;
        const auto high = hex_value(encoded[i + 1]);
        const auto low = hex_value(encoded[i + 2]);
        if (!high || !low) return std::nullopt;
        const char byte = static_cast<char>((*high << 4) | *low);
        // An encoded NUL would cut the path short in any call that takes a C string.
        if (byte == '\0') return std::nullopt;
        // The decoded byte is not looked at again, so "%2541" gives "%41". It may be any byte but
        // NUL; the path need not be UTF-8.
        path.push_back(byte);
        i += 2;
    }
    return path;
}

}  // namespace ondrel::platform
