#pragma once

// A bounded first-in-first-out queue between threads. Several senders, one
// receiver. When every sender is gone the receiver still gets what is queued
// and then reports the queue closed; when the receiver is gone, sending fails
// and hands the item back.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <tl/expected.hpp>

namespace ondrel::worker {

enum class TrySendError { Full, Disconnected };
enum class TryRecvError { Empty, Disconnected };

template <typename T>
struct SendRefused {
    TrySendError reason;
    T item;
};

namespace detail {

template <typename T>
struct ChannelState {
    explicit ChannelState(std::size_t bound) : capacity(bound) {}

    std::mutex mutex;
    std::condition_variable readable;
    std::condition_variable writable;
    std::deque<T> items;
    // items.size(), readable without the lock: a try_send that finds the queue
    // full leaves at once instead of contending with the draining side.
    std::atomic<std::size_t> size{0};
    std::size_t capacity;
    std::size_t senders = 1;
    bool receiver_open = true;
};

}  // namespace detail

template <typename T>
class Sender;
template <typename T>
class Receiver;
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);

template <typename T>
class Sender {
  public:
    Sender() = default;
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            const std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { release(); }

    // Waits for room; the item comes back when the receiver is gone.
    [[nodiscard]] tl::expected<void, T> send(T item) {
        if (!state_) return tl::make_unexpected(std::move(item));
        std::unique_lock lock(state_->mutex);
        state_->writable.wait(lock, [&] {
            return !state_->receiver_open || state_->items.size() < state_->capacity;
        });
        if (!state_->receiver_open) return tl::make_unexpected(std::move(item));
        state_->items.push_back(std::move(item));
        state_->size.store(state_->items.size(), std::memory_order_release);
        lock.unlock();
        state_->readable.notify_one();
        return {};
    }

    [[nodiscard]] tl::expected<void, SendRefused<T>> try_send(T item) {
        if (!state_)
            return tl::make_unexpected(SendRefused<T>{TrySendError::Disconnected, std::move(item)});
        // Closing empties the queue, so a full one still has its receiver.
        if (state_->size.load(std::memory_order_acquire) >= state_->capacity)
            return tl::make_unexpected(SendRefused<T>{TrySendError::Full, std::move(item)});
        std::unique_lock lock(state_->mutex);
        if (!state_->receiver_open)
            return tl::make_unexpected(SendRefused<T>{TrySendError::Disconnected, std::move(item)});
        if (state_->items.size() >= state_->capacity)
            return tl::make_unexpected(SendRefused<T>{TrySendError::Full, std::move(item)});
        state_->items.push_back(std::move(item));
        state_->size.store(state_->items.size(), std::memory_order_release);
        lock.unlock();
        state_->readable.notify_one();
        return {};
    }

  private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t capacity);
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void release() {
        if (!state_) return;
        {
            const std::lock_guard lock(state_->mutex);
            --state_->senders;
        }
        state_->readable.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
  public:
    Receiver() = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // Waits for an item; absent once the queue is empty and every sender gone.
    [[nodiscard]] std::optional<T> recv() {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->readable.wait(lock, [&] { return !state_->items.empty() || state_->senders == 0; });
        return take(lock);
    }

    // recv that gives up after `limit`; absent then too.
    [[nodiscard]] std::optional<T> recv_for(std::chrono::steady_clock::duration limit) {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->readable.wait_for(lock, limit,
                                  [&] { return !state_->items.empty() || state_->senders == 0; });
        return take(lock);
    }

    [[nodiscard]] tl::expected<T, TryRecvError> try_recv() {
        if (!state_) return tl::make_unexpected(TryRecvError::Disconnected);
        std::unique_lock lock(state_->mutex);
        if (auto item = take(lock)) return std::move(*item);
        return tl::make_unexpected(state_->senders == 0 ? TryRecvError::Disconnected
                                                        : TryRecvError::Empty);
    }

    // Gives up the receiving end: what is queued is destroyed and later sends fail.
    void close() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            const std::lock_guard lock(state_->mutex);
            state_->receiver_open = false;
            dropped.swap(state_->items);
            state_->size.store(0, std::memory_order_release);
        }
        state_->writable.notify_all();
        state_.reset();
    }

  private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t capacity);
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    std::optional<T> take(std::unique_lock<std::mutex>& lock) {
        if (state_->items.empty()) return std::nullopt;
        T item = std::move(state_->items.front());
        state_->items.pop_front();
        state_->size.store(state_->items.size(), std::memory_order_release);
        lock.unlock();
        state_->writable.notify_one();
        return item;
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace ondrel::worker
