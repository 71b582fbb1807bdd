/*
 * Sets up the client state for one connected RTSP stream: it takes over the socket and the URL,
 * caps the body size and notes the server's address.
 */
#include "ondrel/probe/probe_client.hpp"

#include <system_error>
#include <utility>

namespace ondrel::probe {

namespace {

asio::ip::address remote_address(const asio::ip::tcp::socket& stream) {
    std::error_code error;
    const auto endpoint = stream.remote_endpoint(error);
    if (error) return asio::ip::address_v4::loopback();
    return endpoint.address();
}

}  // namespace

ProbeClient::ProbeClient(asio::ip::tcp::socket stream, url::Url url)
    : connection(std::move(stream)), request_url(std::move(url)) {
    connection.max_body_bytes = kProbeBodyLimit;
    // Read from the member, since the stream parameter has been moved from by now.
    server_ip = remote_address(connection.stream);
}

}  // namespace ondrel::probe
