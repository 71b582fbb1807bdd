#pragma once

#include <optional>
#include <string>

namespace ondrel::discovery {

// One device that answered the ONVIF LAN scan. All texts are UTF-8.
struct DiscoveredCamera {
    std::string host;  // host of the first XAddrs URL, else the sender's IP address
    std::string name;  // name scope, else hardware scope, else "{vendor} ({host})"
    std::string vendor;
    std::string rtsp_url;  // guessed: "rtsp://{host}:554{vendor stream path}"
    std::optional<std::string> hardware;
    std::optional<std::string> xaddr;  // first service address, as received

    friend bool operator==(const DiscoveredCamera&, const DiscoveredCamera&) = default;
};

}  // namespace ondrel::discovery
