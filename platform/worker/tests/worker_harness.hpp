#pragma once

// Jobs the tests control, and a worker whose thread end can be awaited.

#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>

#include "ondrel/worker/worker.hpp"
#include "thread_start.hpp"

namespace ondrel::worker::worker_testing {

using namespace std::chrono_literals;

// A door a job waits at until the test opens it.
class Gate {
  public:
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct CountingSink : RepaintSink {
    std::atomic<int> repaints{0};
    void request_repaint() override { ++repaints; }
};

inline model::StreamSession session_named(std::string id) {
    model::StreamSession session;
    session.session_id = std::move(id);
    return session;
}

inline JobTicket ticket(std::uint64_t sequence) {
    return JobTicket{1, sequence};
}

inline WorkerRequest probe_request(std::uint64_t sequence) {
    return WorkerRequest{WorkerRequest::Probe{ticket(sequence), probe::ProbeConfig{}}};
}

inline WorkerRequest import_request(std::uint64_t sequence, std::string path = "a.pcap") {
    return WorkerRequest{WorkerRequest::ImportCapture{ticket(sequence), std::move(path)}};
}

// A worker with a counting sink; the thread's very end counts `ended` down.
struct TestWorker {
    CountingSink sink;
    std::shared_ptr<RepaintRelay> relay = std::make_shared<RepaintRelay>(&sink);
    std::shared_ptr<std::latch> ended = std::make_shared<std::latch>(1);
    WorkerHandle handle;

    explicit TestWorker(WorkerJobs jobs)
        : handle(detail::start_worker_with(relay, std::move(jobs),
                                           [ended = ended](std::function<void()> body) {
                                               return std::thread([body = std::move(body), ended] {
                                                   body();
                                                   ended->count_down();
                                               });
                                           })) {}

    // Stops the worker and waits for its thread to end, so that nothing
    // outlives the test.
    ~TestWorker() {
        drop_worker(handle);
        ended->wait();
        relay->detach();
    }

    std::optional<WorkerEvent> next_event() { return handle.events.recv_for(10s); }
};

}  // namespace ondrel::worker::worker_testing
