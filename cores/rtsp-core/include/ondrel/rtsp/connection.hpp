#pragma once

// Asynchronous side of the RTSP transport; kept apart from frames.hpp because
// it pulls in Asio.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <tl/expected.hpp>

#include "ondrel/rtsp/frames.hpp"

namespace ondrel::rtsp {

// State of one RTSP connection, owned by the prober for its whole life.
struct RtspConnection {
    asio::ip::tcp::socket stream;
    std::vector<std::uint8_t> read_buffer;   // received, not yet delivered, oldest first
    std::optional<RtspFrame> pending_frame;  // decided frame at the front of read_buffer
    std::uint64_t max_body_bytes = kDefaultMaxBodyBytes;

    explicit RtspConnection(asio::ip::tcp::socket socket) : stream(std::move(socket)) {}
};

// Next item of the stream. Safe to abandon at any await (for example with a
// deadline raced against it): it only waits for readability there, and every
// byte read is in read_buffer before the next await.
asio::awaitable<RtspStreamItem> read_rtsp_frame(RtspConnection& connection);

// read_rtsp_frame under a deadline; absent when the time ran out first, with
// everything received so far kept in the connection.
asio::awaitable<std::optional<RtspStreamItem>> read_rtsp_frame_for(
    RtspConnection& connection, std::chrono::steady_clock::duration timeout);

asio::awaitable<tl::expected<void, std::string>> write_rtsp_message(
    asio::ip::tcp::socket& stream, std::span<const std::uint8_t> bytes);

}  // namespace ondrel::rtsp
