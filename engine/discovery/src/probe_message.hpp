#pragma once

#include <string>
#include <string_view>

namespace ondrel::discovery {

// "uuid:" and a fresh random (version 4) UUID in lower-case hyphenated form.
[[nodiscard]] std::string make_probe_message_id();

// The WS-Discovery Probe for ONVIF network video transmitters, fourteen lines
// joined by "\n" without a final one.
[[nodiscard]] std::string build_probe_message(std::string_view message_id);

}  // namespace ondrel::discovery
