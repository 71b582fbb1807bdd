// The Transport parameter readers on any text agree with each other: the UDP
// ports are the client_port and server_port pairs read on their own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ondrel/rtsp/frames.hpp"

using namespace ondrel::rtsp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static_cast<void>(parse_interleaved_channels(text));
    const auto ports = parse_udp_transport_ports(text);
    if (ports) {
        const auto client = parse_port_pair_param(text, "client_port");
        if (!client || client->first != ports->client_rtp_port ||
            client->second != ports->client_rtcp_port) {
            std::abort();
        }
        const auto server = parse_port_pair_param(text, "server_port");
        if (server.has_value() != ports->server_rtp_port.has_value()) std::abort();
        if (server && (server->first != *ports->server_rtp_port ||
                       server->second != *ports->server_rtcp_port)) {
            std::abort();
        }
    }
    return 0;
}
