/*
 * Runs submitted jobs one at a time on a background thread and reports their outcomes through a
 * bounded event queue. submit_job queues a request with a fresh cancel token; worker_loop takes it
 * out, JobRunner picks the overload for its type, and the resulting event goes to the handle's
 * receiver, followed by a repaint request. The thread keeps what it needs in ThreadBody, so the
 * handle may go first: drop_worker closes the handle's ends of both channels, which ends the loop.
 */
#include "ondrel/worker/worker.hpp"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "thread_start.hpp"

namespace ondrel::worker {

namespace {

using EventSender = Sender<WorkerEvent>;

const char* const kJobUnavailable = "this job is not available";

WorkerEvent failed(JobTicket ticket, std::string message) {
    return WorkerEvent{WorkerEvent::Failed{ticket, std::move(message)}};
}

SessionBox boxed(model::StreamSession session) {
    return std::make_unique<model::StreamSession>(std::move(session));
}

// Import and open yield a single session, so the second box of SessionReady stays null.
WorkerEvent session_event(JobTicket ticket,
                          tl::expected<model::StreamSession, std::string> result) {
    if (!result) return failed(ticket, std::move(result.error()));
    return WorkerEvent{WorkerEvent::SessionReady{ticket, boxed(std::move(*result)), nullptr}};
}

// Runs one job and turns its outcome into its one final event.
struct JobRunner {
    // These references are borrowed from worker_loop for one std::visit call; the runner must not
    // be kept beyond it.
    const WorkerJobs& jobs;
    const CancelToken& token;
    EventSender& events;
    RepaintRelay& repaint;

    WorkerEvent operator()(WorkerRequest::Probe& request) const {
        const JobTicket ticket = request.ticket;
        if (!jobs.run_probe) return failed(ticket, kJobUnavailable);
        // Progress never waits for the window: a report that finds the queue
        // full is dropped, and only a queued one asks for a repaint.
        const probe::ProbeProgress progress = [this, ticket](std::string_view message,
                                                             std::uint64_t packets, float fraction,
                                                             ProbePhase phase) {
            auto sent = events.try_send(WorkerEvent{
                WorkerEvent::Progress{ticket, std::string(message), packets, fraction, phase}});
            if (sent) repaint.request_repaint();
        };
        auto result = jobs.run_probe(request.config, token, progress);
        // A session is delivered even when the flag was set meanwhile.
        if (result) {
            SessionBox second = result->second ? boxed(std::move(*result->second)) : nullptr;
            return WorkerEvent{WorkerEvent::SessionReady{ticket, boxed(std::move(result->session)),
                                                         std::move(second)}};
        }
        // The text must match exactly: with the flag unset, "cancelled" gives Cancelled, while
        // "Cancelled" or "cancelled." stays a failure. With the flag set, whatever error the probe
        // returns counts as cancelled.
        if (result.error() == "cancelled" || token.is_cancelled())
            return WorkerEvent{WorkerEvent::Cancelled{ticket}};
        return failed(ticket, std::move(result.error()));
    }

    WorkerEvent operator()(WorkerRequest::ImportCapture& request) const {
        if (!jobs.import_capture) return failed(request.ticket, kJobUnavailable);
        return session_event(request.ticket, jobs.import_capture(request.path));
    }

    WorkerEvent operator()(WorkerRequest::OpenSession& request) const {
        if (!jobs.open_session) return failed(request.ticket, kJobUnavailable);
        return session_event(request.ticket, jobs.open_session(request.path));
    }

    WorkerEvent operator()(WorkerRequest::WriteExport& request) const {
        // An export without a session gets the same failure as an empty job slot; the session is
        // dereferenced just below.
        if (!jobs.write_export || !request.session) return failed(request.ticket, kJobUnavailable);
        auto written = jobs.write_export(request.kind, std::filesystem::path(request.path),
                                         *request.session, request.baseline.get());
        if (!written) return failed(request.ticket, std::move(written.error()));
        return WorkerEvent{
            WorkerEvent::ExportWritten{request.ticket, written->path.string(), written->size}};
    }

    WorkerEvent operator()(WorkerRequest::DiscoverCameras& request) const {
        if (!jobs.discover_cameras) return failed(request.ticket, kJobUnavailable);
        auto cameras = jobs.discover_cameras(kDiscoveryTimeoutMs);
        if (!cameras) return failed(request.ticket, std::move(cameras.error()));
        return WorkerEvent{WorkerEvent::CamerasDiscovered{request.ticket, std::move(*cameras)}};
    }
};

void worker_loop(Receiver<QueuedJob>& requests, EventSender& events, RepaintRelay& repaint,
                 const WorkerJobs& jobs) {
    // recv() still hands out queued requests after the sender is gone and comes back empty only
    // then, so requests waiting at a drop pass through here and end as Cancelled.
    while (auto queued = requests.recv()) {
        WorkerEvent event =
            queued->token.is_cancelled()
                ? WorkerEvent{WorkerEvent::Cancelled{ticket_of(queued->request)}}
                : std::visit(JobRunner{jobs, queued->token, events, repaint}, queued->request.body);
        // Final events wait for room; once the window is gone the event is
        // simply destroyed.
        static_cast<void>(events.send(std::move(event)));
        // Asked for after the send, so that a window woken by it finds the event already in the
        // queue.
        repaint.request_repaint();
    }
}

// What the thread owns; released before the thread reports its end.
struct ThreadBody {
    Receiver<QueuedJob> requests;
    EventSender events;
    std::shared_ptr<RepaintRelay> repaint;
    WorkerJobs jobs;
};

}  // namespace

namespace detail {

WorkerHandle start_worker_with(std::shared_ptr<RepaintRelay> repaint, WorkerJobs jobs,
                               const ThreadStarter& start_thread) {
    auto [request_sender, request_receiver] = make_channel<QueuedJob>(kRequestCapacity);
    auto [event_sender, event_receiver] = make_channel<WorkerEvent>(kEventCapacity);
    // A caller without a window may pass null; the loop dereferences the relay, so an empty one
    // takes its place.
    if (!repaint) repaint = std::make_shared<RepaintRelay>();

    WorkerHandle handle;
    handle.events = std::move(event_receiver);
    handle.requests = std::move(request_sender);
    handle.thread_ended = std::make_shared<std::atomic<bool>>(false);

    auto body = std::make_shared<ThreadBody>(ThreadBody{
        std::move(request_receiver), std::move(event_sender), std::move(repaint), std::move(jobs)});
    // std::function needs a copyable target; holding the body by shared pointer meets that
    // whatever the body contains.
    std::function<void()> run = [body, ended = handle.thread_ended]() mutable {
        // Linux takes at most 15 characters here and refuses a longer name; this one has 13.
        pthread_setname_np(pthread_self(), "ondrel-worker");
        {
            const auto owned = std::move(body);
            worker_loop(owned->requests, owned->events, *owned->repaint, owned->jobs);
        }
        ended->store(true, std::memory_order_release);
    };
    // Leaves the thread's function as the sole owner. Otherwise the body could outlive the inner
    // scope above and still exist when thread_ended is set.
    body.reset();
    try {
        handle.thread = start_thread(std::move(run));
    } catch (const std::system_error&) {
        // Not reported: with the body gone the request queue has no receiver,
        // so every submission is refused as Disconnected.
    }
    return handle;
}

}  // namespace detail

WorkerHandle::~WorkerHandle() {
    drop_worker(*this);
}

WorkerHandle start_worker(std::shared_ptr<RepaintRelay> repaint, WorkerJobs jobs) {
    return detail::start_worker_with(
        std::move(repaint), std::move(jobs),
        [](std::function<void()> body) { return std::thread(std::move(body)); });
}

tl::expected<void, SubmitError> submit_job(WorkerHandle& handle, WorkerRequest request) {
    if (!handle.requests || !handle.current_job)
        return tl::make_unexpected(SubmitError::Disconnected);
    // Copies of a token share one flag: the copy kept in current_job is the one that cancels the
    // copy travelling with the request.
    const CancelToken token;
    std::optional<CancelToken> previous;
    {
        const std::lock_guard lock(handle.current_job->mutex);
        previous = std::exchange(handle.current_job->token, token);
    }
    // Before the send, and standing even when the send is refused.
    if (previous) previous->cancel();
    auto sent = handle.requests->try_send(QueuedJob{std::move(request), token});
    if (sent) return {};
    return tl::make_unexpected(
        sent.error().reason == TrySendError::Full ? SubmitError::Busy : SubmitError::Disconnected);
}

void cancel_job(WorkerHandle& handle) {
    if (!handle.current_job) return;
    const std::lock_guard lock(handle.current_job->mutex);
    // The token stays here after its job has finished. Cancelling it then does not touch later
    // jobs, which get tokens of their own.
    if (handle.current_job->token) handle.current_job->token->cancel();
}

// May run twice on one handle, as when the destructor follows an explicit drop, and also on a
// moved-from handle, whose current_job is null and whose thread is no longer joinable.
void drop_worker(WorkerHandle& handle) {
    cancel_job(handle);
    handle.requests.reset();
    if (handle.thread && handle.thread->joinable()) {
        // The acquire pairs with the release store at the thread's end. With the flag set the loop
        // is over, so join() cannot be held up by a job or a full event queue.
        if (handle.thread_ended && handle.thread_ended->load(std::memory_order_acquire)) {
            handle.thread->join();
        } else {
            handle.thread->detach();
        }
    }
    handle.thread.reset();
    // Wakes a thread whose final send is waiting for room; with nobody left to drain the queue it
    // would wait forever.
    handle.events.close();
}

}  // namespace ondrel::worker
