#pragma once

// Racing one asynchronous operation against a time limit.

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include <asio/awaitable.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace ondrel::async {

namespace detail {

// Boxed so that the race keeps T whole: the race's result flattens variants.
template <typename T>
struct Boxed {
    T value;
};

template <typename T>
asio::awaitable<Boxed<T>> boxed(asio::awaitable<T> operation) {
    // A separate statement: g++ 12 destroys a temporary awaited inside an
    // aggregate initialiser twice.
    T value = co_await std::move(operation);
    co_return Boxed<T>{std::move(value)};
}

}  // namespace detail

// Runs `operation` until it completes or `limit` passes; absent when the limit
// came first, in which case the operation is cancelled at its current await.
template <typename T>
asio::awaitable<std::optional<T>> within(asio::awaitable<T> operation,
                                         std::chrono::steady_clock::duration limit) {
    using namespace asio::experimental::awaitable_operators;
    const auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor, limit);
    auto result =
        co_await (detail::boxed(std::move(operation)) || timer.async_wait(asio::use_awaitable));
    if (auto* done = std::get_if<detail::Boxed<T>>(&result)) co_return std::move(done->value);
    co_return std::nullopt;
}

}  // namespace ondrel::async
