#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <tl/expected.hpp>

#include "ondrel/worker/channel.hpp"
#include "ondrel/worker/jobs.hpp"
#include "ondrel/worker/messages.hpp"
#include "ondrel/worker/repaint.hpp"

namespace ondrel::worker {

inline constexpr std::size_t kRequestCapacity = 4;
inline constexpr std::size_t kEventCapacity = 32;

// A request on its way to the worker, with the cancel flag of its job.
struct QueuedJob {
    WorkerRequest request;
    CancelToken token;
};

// The token of the most recently submitted job, refused or not.
struct CurrentJob {
    std::mutex mutex;
    std::optional<CancelToken> token;
};

// The window's side of the worker: owned by the application for the life of
// the window, never shared. Dropping it stops the worker without waiting for
// a running job.
struct WorkerHandle {
    Receiver<WorkerEvent> events;               // drained without blocking, once per frame
    std::optional<Sender<QueuedJob>> requests;  // empty once the worker is stopped
    std::unique_ptr<CurrentJob> current_job = std::make_unique<CurrentJob>();
    std::optional<std::thread> thread;                // empty when the thread never started
    std::shared_ptr<std::atomic<bool>> thread_ended;  // set as the thread's last act

    WorkerHandle() = default;
    WorkerHandle(WorkerHandle&&) noexcept = default;
    WorkerHandle& operator=(WorkerHandle&&) = delete;
    ~WorkerHandle();
};

// Starts the thread "ondrel-worker". A thread that cannot start is not
// reported here; every submission is then refused as Disconnected.
[[nodiscard]] WorkerHandle start_worker(std::shared_ptr<RepaintRelay> repaint, WorkerJobs jobs);

// Cancels the previously submitted job (also when this one is refused), then
// queues this one without blocking.
[[nodiscard]] tl::expected<void, SubmitError> submit_job(WorkerHandle& handle,
                                                         WorkerRequest request);

// Sets the cancel flag of the most recently submitted job.
void cancel_job(WorkerHandle& handle);

// Cancels the current job, closes the request queue and lets the thread end
// on its own: joined only when it has already ended, otherwise detached.
void drop_worker(WorkerHandle& handle);

}  // namespace ondrel::worker
