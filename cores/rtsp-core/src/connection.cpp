#include "ondrel/rtsp/connection.hpp"

#include <asio/buffer.hpp>
#include <asio/redirect_error.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>

namespace ondrel::rtsp {
asio::awaitable<RtspStreamItem> read_rtsp_frame(RtspConnection& connection) {
    for (;;) {
        if (auto item = take_rtsp_item(connection.read_buffer, connection.pending_frame, connection.max_body_bytes)) {
            co_return std::move(*item);
        }
        const std::size_t want = next_read_size(connection.read_buffer.size(), connection.pending_frame);
        if (want == 0) co_return RtspItemFailed{"TCP read failed: no room left in the receive window"};

        // Waiting for readability is the only await; the read itself never
        // blocks, so an abandoned call cannot swallow bytes.
        std::error_code wait_error;
        co_await connection.stream.async_wait(asio::ip::tcp::socket::wait_read,
                                              asio::redirect_error(asio::use_awaitable, wait_error));
        if (wait_error) co_return RtspItemFailed{fmt::format("TCP read failed: {}", wait_error.message())};

        std::error_code error;
        connection.stream.non_blocking(true, error);
        const std::size_t old_size = connection.read_buffer.size();
        connection.read_buffer.resize(old_size + want);
        const std::size_t got = error ? 0
                                      : connection.stream.read_some(
                                            asio::buffer(connection.read_buffer.data() + old_size, want), error);
        connection.read_buffer.resize(old_size + got);
        if (error == asio::error::would_block || error == asio::error::try_again) continue;
        if (error == asio::error::eof || (!error && got == 0)) {
            if (connection.read_buffer.empty()) co_return RtspItemClosed{};
            co_return RtspItemFailed{"TCP stream ended within an RTSP/interleaved frame"};
        }
        if (error) co_return RtspItemFailed{fmt::format("TCP read failed: {}", error.message())};
    }
}

asio::awaitable<std::optional<RtspStreamItem>> read_rtsp_frame_for(RtspConnection& connection,
                                                                   std::chrono::steady_clock::duration timeout) {
    using namespace asio::experimental::awaitable_operators;
    // Boxed so that the race does not flatten the item's own alternatives
    // into its result.
    struct Boxed {
        RtspStreamItem item;
    };
    auto read = [](RtspConnection& c) -> asio::awaitable<Boxed> {
        // Kept as a separate statement: g++ 12 double-destroys a temporary
        // awaited inside an aggregate initialiser.
        RtspStreamItem item = co_await read_rtsp_frame(c);
        co_return Boxed{std::move(item)};
    };
    const auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor, timeout);
    auto result = co_await (read(connection) || timer.async_wait(asio::use_awaitable));
    if (auto* boxed = std::get_if<Boxed>(&result)) co_return std::move(boxed->item);
    co_return std::nullopt;
}

asio::awaitable<tl::expected<void, std::string>> write_rtsp_message(asio::ip::tcp::socket& stream,
                                                                    std::span<const std::uint8_t> bytes) {
    // async_write retries interrupted and partial writes and reports a write
    // that accepts nothing as an error.
    std::error_code error;
    co_await asio::async_write(stream, asio::buffer(bytes.data(), bytes.size()),
                               asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return tl::make_unexpected(fmt::format("RTSP write failed: {}", error.message()));
    co_return tl::expected<void, std::string>{};
}

}  // namespace ondrel::rtsp
