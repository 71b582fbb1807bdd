#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::rtsp {

// One "a=" line: the name, and the text after the first ":" when there is one.
struct SdpAttribute {
    std::string name;
    std::optional<std::string> value;

    friend bool operator==(const SdpAttribute&, const SdpAttribute&) = default;
};

// One "m=" section of a session description.
struct SdpMediaDescription {
    std::string media;    // first field of the m= line
    std::string formats;  // the m= line after the protocol field
    std::vector<SdpAttribute> attributes;

    friend bool operator==(const SdpMediaDescription&, const SdpMediaDescription&) = default;
};

struct SdpDescription {
    std::vector<SdpMediaDescription> media;

    friend bool operator==(const SdpDescription&, const SdpDescription&) = default;
};

// Reads a session description (RFC 4566) far enough to list its media
// sections. Tolerates what cameras commonly send (missing session lines,
// blank lines, unknown line types) but refuses text that is not an SDP: the
// first line must be "v=", every other non-blank line "<letter>=<value>",
// and an m= line needs media, port and protocol.
[[nodiscard]] tl::expected<SdpDescription, std::string> parse_sdp(std::string_view text);

}  // namespace ondrel::rtsp
