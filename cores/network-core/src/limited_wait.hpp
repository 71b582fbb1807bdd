#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <asio/awaitable.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace ondrel::network::detail {

// Waits at most `limit` for an operation that does not stop when cancelled:
// the runtime's name resolution runs getaddrinfo on a helper thread and
// completes only when that returns, so racing it against a timer would still
// wait for it. `start` gets a callback to call once with the result; a result
// that comes after the limit is dropped.
template <typename T, typename Start>
asio::awaitable<std::optional<T>> wait_at_most(Start start,
                                               std::chrono::steady_clock::duration limit) {
    struct Shared {
        explicit Shared(asio::steady_timer timer) : wake(std::move(timer)) {}
        asio::steady_timer wake;
        std::optional<T> result;
    };
    auto shared =
        std::make_shared<Shared>(asio::steady_timer(co_await asio::this_coro::executor, limit));
    start([shared](T value) {
        shared->result = std::move(value);
        shared->wake.cancel();
    });
    if (!shared->result) {
        std::error_code ignored;
        co_await shared->wake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
    co_return std::move(shared->result);
}

}  // namespace ondrel::network::detail
