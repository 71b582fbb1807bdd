#pragma once

#include <optional>
#include <string>

namespace ondrel::discovery {

// One camera that answered the LAN scan. Texts are UTF-8.
struct DiscoveredCamera {
    std::string host;
    std::string name;
    std::string vendor;
    std::string rtsp_url;  // guessed from the host and the vendor's stream path
    std::optional<std::string> hardware;
    std::optional<std::string> xaddr;  // first service address, as received

    friend bool operator==(const DiscoveredCamera&, const DiscoveredCamera&) = default;
};

}  // namespace ondrel::discovery
