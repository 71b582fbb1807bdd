/*
 * Turns the text of one discovery answer into a camera record by searching for substrings. After a
 * keyword check, the address list and the scope list are cut out of the text: the first address
 * supplies the host, the scopes supply name, hardware and manufacturer. Those three also drive the
 * vendor guess, whose stream path completes the RTSP URL. A missing element leaves its field unset
 * or brings in a fallback, so text that passes the keyword check yields a camera.
 */
#include "ondrel/discovery/probe_match.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "ondrel/text/ascii.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/url/url.hpp"
#include "vendor_guess.hpp"

namespace ondrel::discovery {
namespace {

enum class ScopeKind { name, hardware, manufacturer };

struct ScopePrefix {
    std::string_view prefix;
    ScopeKind kind;
};

constexpr std::array<ScopePrefix, 3> kScopePrefixes{{
    {"onvif://www.onvif.org/name/", ScopeKind::name},
    {"onvif://www.onvif.org/hardware/", ScopeKind::hardware},
    {"onvif://www.onvif.org/mfr/", ScopeKind::manufacturer},
}};

// An unset member means the scope was absent, which differs from a scope that was present with
// nothing after its prefix.
struct Scopes {
    std::optional<std::string> name;
    std::optional<std::string> hardware;
    std::optional<std::string> manufacturer;
};

Scopes read_scopes(std::string_view list) {
    Scopes scopes;
    // When a kind of scope occurs more than once, the last one wins, because each match overwrites
    // the member.
    for (std::string_view token : text::split_white_space(list)) {
        for (const ScopePrefix& p : kScopePrefixes) {
            if (!text::starts_with_ignore_ascii_case(token, p.prefix)) continue;
            // The prefix is matched without regard to case, but the value keeps its own: a name
            // scope ending in "Front_Door" gives "Front Door".
            std::string value = decode_onvif_scope_value(token.substr(p.prefix.size()));
            switch (p.kind) {
                case ScopeKind::name:
                    scopes.name = std::move(value);
                    break;
                case ScopeKind::hardware:
                    scopes.hardware = std::move(value);
                    break;
                case ScopeKind::manufacturer:
                    scopes.manufacturer = std::move(value);
                    break;
            }
            // Leaves the prefix loop, since a token can match only one of the prefixes; the breaks
            // above leave just the switch.
            break;
        }
    }
    return scopes;
}

// The URL's host as the URL standard serialises it; none for text that is no
// absolute URL or has no (or an empty) host.
std::optional<std::string> url_host(std::string_view text) {
    const auto url = url::parse(text);
    if (!url || !url->host || url->host->text.empty()) return std::nullopt;
    return url->host->text;
}

// Builds a new text rather than replacing in place: g++ 12 at -O3 takes the
// in-place replace for an overlapping copy (GCC bug 105329) and fails the
// release build.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern would be found at the same place again and again, and the loop would never
    // end.
    if (from.empty()) return;
    std::string out;
    std::size_t start = 0;
    // The search resumes behind each match in the source text, so inserted text is not searched
    // again. For "a%20b" the match is at 1, "a" and a space are appended, start becomes 4 and the
    // tail "b" follows after the loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start);
    text = std::move(out);
}

}  // namespace

std::optional<std::string> extract_xml_text(std::string_view text, std::string_view tag) {
    // Without a leading "<" the search matches under any namespace prefix: "<d:Scopes> a
    // </d:Scopes>" gives "a" for the tag "Scopes".
    const std::string opener = fmt::format("{}>", tag);
    const std::size_t found = text.find(opener);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t start = found + opener.size();
    const std::size_t end = text.find("</", start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view inner = text::trim(text.substr(start, end - start));
    if (inner.empty()) return std::nullopt;
    return std::string(inner);
}

std::string decode_onvif_scope_value(std::string_view value) {
    std::string out(value);
    replace_all(out, "%20", " ");
    replace_all(out, "%2F", "/");
    replace_all(out, "%2f", "/");
    replace_all(out, "_", " ");
    // Trimming comes last because the replacements can create outer spaces: "_Lobby%20" becomes "
    // Lobby " and then "Lobby".
    return std::string(text::trim(out));
}

std::optional<DiscoveredCamera> parse_probe_match(std::string_view text, std::string sender) {
    // Any one of the three words is enough, and their case matters.
    if (text.find("ProbeMatch") == std::string_view::npos &&
        text.find("XAddrs") == std::string_view::npos &&
        text.find("onvif") == std::string_view::npos) {
        return std::nullopt;
    }

    std::optional<std::string> xaddr;
    if (const auto list = extract_xml_text(text, "XAddrs")) {
        // Not empty: the element text is trimmed, so it holds a first token.
        xaddr = std::string(text::split_white_space(*list).front());
    }
    // The temporary string lives until the call returns. That suffices, as read_scopes copies what
    // it keeps.
    const Scopes scopes = read_scopes(extract_xml_text(text, "Scopes").value_or(""));

    std::optional<std::string> host;
    if (xaddr) host = url_host(*xaddr);
    // Covers both a missing address and one without a usable host. From here on host is set, and
    // the dereferences below rely on that.
    if (!host) host = std::move(sender);

    // Needed before the name is chosen, because a camera with neither name nor hardware is called
    // after its guessed vendor, as in "Axis (host)".
    VendorGuess guess = guess_vendor(scopes.manufacturer, scopes.name, scopes.hardware);

    DiscoveredCamera camera;
    if (scopes.name) {
        camera.name = *scopes.name;
    } else if (scopes.hardware) {
        camera.name = *scopes.hardware;
    } else {
        camera.name = fmt::format("{} ({})", guess.vendor, *host);
    }
    camera.rtsp_url = fmt::format("rtsp://{}:554{}", *host, guess.stream_path);
    camera.host = std::move(*host);
    camera.vendor = std::move(guess.vendor);
    camera.hardware = scopes.hardware;
    camera.xaddr = std::move(xaddr);
    return camera;
}

}  // namespace ondrel::discovery
