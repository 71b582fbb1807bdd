#pragma once

// How the worker gets its thread; tests put their own starter here to
// observe the thread's end or to make the start fail.

#include <functional>
#include <memory>
#include <thread>

#include "ondrel/worker/worker.hpp"

namespace ondrel::worker::detail {

// Runs `body` on a new thread; may throw std::system_error like std::thread.
using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

[[nodiscard]] WorkerHandle start_worker_with(std::shared_ptr<RepaintRelay> repaint, WorkerJobs jobs,
                                             const ThreadStarter& start_thread);

}  // namespace ondrel::worker::detail
