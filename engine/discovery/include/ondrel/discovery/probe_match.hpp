#pragma once

// Reading of WS-Discovery ProbeMatch answers. Any host on the LAN may answer,
// so this is a bounded scanner over the text, not an XML parser: it never
// recurses, expands entities or allocates more than a copy of its input.

#include <optional>
#include <string>
#include <string_view>

#include "ondrel/discovery/discovered_camera.hpp"

namespace ondrel::discovery {

// The camera one answer describes, or none when the text is no ONVIF answer.
// `sender` is the answering IP address as text, used when XAddrs gives no host.
[[nodiscard]] std::optional<DiscoveredCamera> parse_probe_match(std::string_view text,
                                                                std::string sender);

// The trimmed text between the first "{tag}>" (whatever its prefix, and even
// when it ends a closing tag) and the next "</"; none when missing or empty.
[[nodiscard]] std::optional<std::string> extract_xml_text(std::string_view text,
                                                          std::string_view tag);

// Display text of a scope value: "%20" and "_" become spaces, "%2F"/"%2f"
// become "/", then white space is trimmed. Nothing else is decoded.
[[nodiscard]] std::string decode_onvif_scope_value(std::string_view value);

}  // namespace ondrel::discovery
