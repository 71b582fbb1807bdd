#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/discovery/discovered_camera.hpp"

namespace ondrel::discovery {

// Multicasts one ONVIF WS-Discovery Probe to 239.255.255.250:3702 and collects
// the answers for `timeout_ms` clamped to 400..5000 ms, resending the probe
// once when less than half the requested timeout remains. Blocks the calling
// thread for that window. Cameras are sorted by host; the first answer from a
// host wins. The only error is a socket that cannot be bound.
[[nodiscard]] tl::expected<std::vector<DiscoveredCamera>, std::string> discover_onvif_cameras(
    std::uint64_t timeout_ms);

}  // namespace ondrel::discovery
