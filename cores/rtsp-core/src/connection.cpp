/*
 * Connects the socket-free framing code to a TCP stream. read_rtsp_frame alternates between taking
 * an item from the connection's buffer and reading more bytes into it, so items that arrived
 * together are handed out by successive calls without touching the socket. Buffer and pending
 * frame live in the connection, which lets a later call resume a half-received frame.
 */
#include "ondrel/rtsp/connection.hpp"

#include <fmt/format.h>
#include <asio/buffer.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "ondrel/async/deadline.hpp"

namespace ondrel::rtsp {
asio::awaitable<RtspStreamItem> read_rtsp_frame(RtspConnection& connection) {
    for (;;) {
        if (auto item = take_rtsp_item(connection.read_buffer, connection.pending_frame,
                                       connection.max_body_bytes)) {
            co_return std::move(*item);
        }
        const std::size_t want =
            next_read_size(connection.read_buffer.size(), connection.pending_frame);
        // A zero-byte read would look like the end of the stream further down, so it is never
        // attempted.
        if (want == 0)
            co_return RtspItemFailed{"TCP read failed: no room left in the receive window"};

        // Waiting for readability is the only await; the read itself never
        // blocks, so an abandoned call cannot swallow bytes.
        std::error_code wait_error;
        co_await connection.stream.async_wait(
            asio::ip::tcp::socket::wait_read,
            asio::redirect_error(asio::use_awaitable, wait_error));
        if (wait_error)
            co_return RtspItemFailed{fmt::format("TCP read failed: {}", wait_error.message())};

        std::error_code error;
        connection.stream.non_blocking(true, error);
        const std::size_t old_size = connection.read_buffer.size();
        // Grown by the most that may arrive, then cut back to what did; on an error the old
        // content remains.
        connection.read_buffer.resize(old_size + want);
        const std::size_t got =
            error ? 0
                  : connection.stream.read_some(
                        asio::buffer(connection.read_buffer.data() + old_size, want), error);
        connection.read_buffer.resize(old_size + got);
        // Readiness can be reported with nothing to read; wait again.
        if (error == asio::error::would_block || error == asio::error::try_again) continue;
        // Whole items were taken before this read, so an empty buffer means the peer closed
        // between frames, and leftover bytes mean a frame was cut off.
        if (error == asio::error::eof || (!error && got == 0)) {
            if (connection.read_buffer.empty()) co_return RtspItemClosed{};
            co_return RtspItemFailed{"TCP stream ended within an RTSP/interleaved frame"};
        }
        if (error) co_return RtspItemFailed{fmt::format("TCP read failed: {}", error.message())};
    }
}

asio::awaitable<std::optional<RtspStreamItem>> read_rtsp_frame_for(
    RtspConnection& connection, std::chrono::steady_clock::duration timeout) {
    co_return co_await async::within(read_rtsp_frame(connection), timeout);
}

asio::awaitable<tl::expected<void, std::string>> write_rtsp_message(
    asio::ip::tcp::socket& stream, std::span<const std::uint8_t> bytes) {
    // async_write retries interrupted and partial writes and reports a write
    // that accepts nothing as an error.
    std::error_code error;
    // Only a view is held, so the caller must keep the bytes alive until this completes.
    co_await asio::async_write(stream, asio::buffer(bytes.data(), bytes.size()),
                               asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return tl::make_unexpected(fmt::format("RTSP write failed: {}", error.message()));
    co_return tl::expected<void, std::string>{};
}

}  // namespace ondrel::rtsp
