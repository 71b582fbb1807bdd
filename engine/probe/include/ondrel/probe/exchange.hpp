#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <ondrel/rtsp/message.hpp>
#include <tl/expected.hpp>

#include "ondrel/probe/probe_client.hpp"

namespace ondrel::probe {

// The answer of one RTSP round, whatever its status. The status text went into
// the round's handshake step.
struct RtspReply {
    rtsp::RtspHeaders headers;
    std::uint16_t status_code = 0;
    std::vector<std::uint8_t> body;

    friend bool operator==(const RtspReply&, const RtspReply&) = default;
};

// One request and its answer on the client's connection: numbers the request,
// records both messages in the draft with one handshake step for the answer,
// and waits at most the client's response_timeout. An error text means no
// usable answer ("cancelled" when the job's flag was set before anything was
// sent); the connection is left as it is.
[[nodiscard]] asio::awaitable<tl::expected<RtspReply, std::string>> rtsp_exchange(
    ProbeClient& client, std::string method, std::string url, rtsp::RtspHeaders extra_headers,
    bool authenticated_retry);

}  // namespace ondrel::probe
