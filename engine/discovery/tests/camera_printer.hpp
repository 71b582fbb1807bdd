/*
 * Gives GoogleTest a printer it finds by argument-dependent lookup when a camera comparison fails;
 * an absent optional prints as none without quotes, so it can't be mistaken for an empty string.
 */
#pragma once

#include <ostream>

#include "ondrel/discovery/discovered_camera.hpp"

namespace ondrel::discovery {

// Readable failure messages for camera comparisons.
inline void PrintTo(const DiscoveredCamera& c, std::ostream* out) {
    const auto optional = [](const std::optional<std::string>& v) {
        return v ? "\"" + *v + "\"" : std::string("none");
    };
    *out << "{host \"" << c.host << "\", name \"" << c.name << "\", vendor \"" << c.vendor
         << "\", rtsp_url \"" << c.rtsp_url << "\", hardware " << optional(c.hardware) << ", xaddr "
         << optional(c.xaddr) << "}";
}

}  // namespace ondrel::discovery
