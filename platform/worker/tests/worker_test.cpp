/*
 * Drives the worker through submit_job and checks the events, cancel flags and repaint counts that
 * come back. Many tests hold a fake job between two gates: started tells the test that the job is
 * running, and release lets it finish, so the queue's contents are known without sleeping. A
 * TestWorker is declared after the gates and counters its jobs capture by reference; its
 * destructor waits for the thread, so these outlive their last use. The two tests at the end run
 * the engine's own jobs on real paths instead.
 */
#include "ondrel/worker/worker.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "worker_harness.hpp"

namespace ondrel::worker {
namespace {

using namespace worker_testing;

// The variant index of an event with its ticket sequence, for compact checks.
std::pair<std::size_t, std::uint64_t> kind_and_sequence(const std::optional<WorkerEvent>& event) {
    // An empty event gives a pair that matches no real one: the kinds below run from 0 to 5, and
    // the tests number their tickets from 1.
    if (!event) return {99, 0};
    return {event->body.index(), ticket_of(*event).sequence};
}

// These follow the order of the alternatives in the event's variant, as index() reports it.
// Reordering the variant means changing them too.
constexpr std::size_t kProgress = 0, kSessionReady = 1, kExportWritten = 2, kCamerasDiscovered = 3,
                      kFailed = 4, kCancelled = 5;

TEST(WorkerTest, FiveSubmissionsWhileAJobRuns) {
    Gate started, release;
    CancelToken running_token;
    std::atomic<int> imports{0};
    WorkerJobs jobs;
    jobs.run_probe = [&](const probe::ProbeConfig&, CancelToken token, probe::ProbeProgress) {
        // Written before started opens and read by the test after it has passed that gate, so the
        // gate's mutex orders the two accesses.
        running_token = token;
        started.open();
        release.pass();
        return probe::ProbeJobResult(probe::ProbeJobSessions{session_named("probe"), std::nullopt});
    };
    jobs.import_capture = [&](const std::string&) {
        ++imports;
        return tl::expected<model::StreamSession, std::string>(session_named("import"));
    };
    TestWorker worker(jobs);

    ASSERT_TRUE(submit_job(worker.handle, probe_request(1)));
    // The probe must have left the queue before the others go in. If it still held one of the four
    // slots, request 5 would be refused instead of 6.
    started.pass();
    for (std::uint64_t sequence = 2; sequence <= 5; ++sequence)
        EXPECT_TRUE(submit_job(worker.handle, import_request(sequence))) << sequence;
    const auto refused = submit_job(worker.handle, import_request(6));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), SubmitError::Busy);
    EXPECT_EQ(submit_error_text(refused.error()), "Busy");
    // Request 2 already set this flag when it replaced the probe as the current job. The fake
    // probe ignores it, which is why it can still deliver a session.
    EXPECT_TRUE(running_token.is_cancelled());

    release.open();
    // The running probe still delivers its session; the queued jobs were each
    // superseded (the last by the refused one) and never run.
    const auto first = worker.next_event();
    EXPECT_EQ(kind_and_sequence(first), std::make_pair(kSessionReady, std::uint64_t{1}));
    EXPECT_EQ(std::get<WorkerEvent::SessionReady>(first->body).session->session_id, "probe");
    for (std::uint64_t sequence = 2; sequence <= 5; ++sequence)
        EXPECT_EQ(kind_and_sequence(worker.next_event()), std::make_pair(kCancelled, sequence));
    EXPECT_EQ(imports.load(), 0);
    // The refused request 6 gets no event; the return value of submit_job was its whole answer.
    EXPECT_FALSE(worker.handle.events.try_recv());
    // One repaint follows each final event; the last may trail its event.
    drop_worker(worker.handle);
    worker.ended->wait();
    // One SessionReady and four Cancelled make five. The fake probe reports no progress, which
    // would have added repaints of its own.
    EXPECT_EQ(worker.sink.repaints.load(), 5);
}

// One job per case: what the job returns and the one final event it becomes.
TEST(WorkerTest, OutcomesBecomeEvents) {
    using Session = tl::expected<model::StreamSession, std::string>;
    struct Case {
        const char* name;
        // A function that builds the request, not the request itself: the vector below copies its
        // cases out of an initializer list, and a function pointer can be copied whatever the
        // request owns. Lambdas without captures convert to it.
        WorkerRequest (*request)();
        WorkerJobs jobs;
        std::size_t kind;
        std::string detail;  // failure text, session ids, export path and size, camera hosts
    };
    const auto probe_failing = [](std::string text) {
        WorkerJobs jobs;
        // Captures the text by value, because the job runs after this helper has returned.
        jobs.run_probe = [text](const probe::ProbeConfig&, CancelToken, probe::ProbeProgress) {
            return probe::ProbeJobResult(tl::make_unexpected(text));
        };
        return jobs;
    };
    WorkerJobs dual;
    dual.run_probe = [](const probe::ProbeConfig&, CancelToken, probe::ProbeProgress) {
        return probe::ProbeJobResult(
            probe::ProbeJobSessions{session_named("tcp"), session_named("udp")});
    };
    WorkerJobs importing;
    importing.import_capture = [](const std::string& path) { return Session(session_named(path)); };
    WorkerJobs import_failing;
    import_failing.import_capture = [](const std::string& path) {
        return Session(tl::make_unexpected("failed to read " + path + ": No such file"));
    };
    WorkerJobs opening;
    opening.open_session = [](const std::string&) {
        return Session(tl::make_unexpected(std::string("unsupported .odsession version 9")));
    };
    WorkerJobs exporting;
    exporting.write_export = [](exports::ExportKind kind, const std::filesystem::path& path,
                                const model::StreamSession& session,
                                const model::StreamSession* baseline) {
        // Packs the arguments into the size, so that one number shows they arrived: the id "ab"
        // gives 200, the baseline adds 1, and the expected 204 leaves 3 for the Pdf kind.
        const std::uint64_t size =
            session.session_id.size() * 100 + (baseline ? 1 : 0) + exports::to_byte(kind);
        return tl::expected<exports::ExportedFile, std::string>(
            exports::ExportedFile{path, size, kind});
    };
    WorkerJobs scanning;
    scanning.discover_cameras = [](std::uint64_t timeout_ms) {
        std::vector<discovery::DiscoveredCamera> cameras;
        // A camera turns up only for a timeout of 1600, so the "scan" case also checks the value
        // that the worker passes.
        if (timeout_ms == 1600)
            cameras.push_back(discovery::DiscoveredCamera{"10.0.0.7", "", "", "", {}, {}});
        return tl::expected<std::vector<discovery::DiscoveredCamera>, std::string>(cameras);
    };
    WorkerJobs scanning_nothing;
    scanning_nothing.discover_cameras = [](std::uint64_t) {
        // A default-constructed expected holds a value, here an empty list. A scan without cameras
        // is therefore a success with nothing in it, not a failure.
        return tl::expected<std::vector<discovery::DiscoveredCamera>, std::string>{};
    };
    const auto probe = [] { return probe_request(1); };
    const auto export_request = [] {
        return WorkerRequest{
            WorkerRequest::WriteExport{ticket(1), exports::ExportKind::Pdf, "/tmp/r.pdf",
                                       std::make_unique<model::StreamSession>(session_named("ab")),
                                       std::make_unique<model::StreamSession>()}};
    };

    // No cancel flag is set in these cases, so the probe's error text alone decides between
    // Cancelled and Failed. The two near misses, with a capital letter and with a trailing dot,
    // must keep their text as failures.
    const std::vector<Case> cases = {
        {"auto-dual probe", probe, dual, kSessionReady, "tcp udp"},
        {"probe says cancelled", probe, probe_failing("cancelled"), kCancelled, ""},
        {"other spelling", probe, probe_failing("Cancelled"), kFailed, "Cancelled"},
        {"trailing dot", probe, probe_failing("cancelled."), kFailed, "cancelled."},
        {"probe error", probe, probe_failing("TCP connect to cam:554 timed out after 1000 ms"),
         kFailed, "TCP connect to cam:554 timed out after 1000 ms"},
        {"import", [] { return import_request(1, "x.pcapng"); }, importing, kSessionReady,
         "x.pcapng"},
        {"import error", [] { return import_request(1, "gone.pcap"); }, import_failing, kFailed,
         "failed to read gone.pcap: No such file"},
        {"session file error",
         [] {
             return WorkerRequest{WorkerRequest::OpenSession{ticket(1), "s.odsession"}};
         },
         opening, kFailed, "unsupported .odsession version 9"},
        {"export", export_request, exporting, kExportWritten, "/tmp/r.pdf 204"},
        {"scan", [] { return WorkerRequest{WorkerRequest::DiscoverCameras{ticket(1)}}; }, scanning,
         kCamerasDiscovered, "10.0.0.7"},
        {"scan finds nothing",
         [] { return WorkerRequest{WorkerRequest::DiscoverCameras{ticket(1)}}; }, scanning_nothing,
         kCamerasDiscovered, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new worker for each case gives it empty queues and no earlier job to supersede, so
        // ticket 1 can be used every time.
        TestWorker worker(c.jobs);
        ASSERT_TRUE(submit_job(worker.handle, c.request()));
        const auto event = worker.next_event();
        ASSERT_EQ(kind_and_sequence(event), std::make_pair(c.kind, std::uint64_t{1}));
        // Reduces the event to one string. An event holds a single alternative, so at most one
        // branch below fills it in; Cancelled matches none and leaves it empty. An empty scan does
        // too, which is why the kind is compared first.
        std::string detail;
        if (const auto* ready = std::get_if<WorkerEvent::SessionReady>(&event->body))
            detail =
                ready->session->session_id + (ready->second ? " " + ready->second->session_id : "");
        if (const auto* written = std::get_if<WorkerEvent::ExportWritten>(&event->body))
            detail = written->path + " " + std::to_string(written->bytes);
        if (const auto* found = std::get_if<WorkerEvent::CamerasDiscovered>(&event->body))
            for (const auto& camera : found->cameras) detail += camera.host;
        if (const auto* failure = std::get_if<WorkerEvent::Failed>(&event->body))
            detail = failure->message;
        EXPECT_EQ(detail, c.detail);
    }
}

// A flag set while a job runs: a probe's error then counts as cancelled, any
// other job's error stays a failure.
TEST(WorkerTest, CancelDuringAJob) {
    struct Case {
        WorkerRequest (*request)();
        std::size_t kind;
    };
    // The difference comes from JobRunner: after a probe error it looks at the token, so "PLAY
    // timed out" becomes Cancelled, whereas session_event never sees the token and passes "bad
    // capture" on as Failed.
    const Case cases[] = {{[] { return probe_request(1); }, kCancelled},
                          {[] { return import_request(1); }, kFailed}};
    for (const auto& c : cases) {
        Gate started, release;
        WorkerJobs jobs;
        jobs.run_probe = [&](const probe::ProbeConfig&, CancelToken, probe::ProbeProgress) {
            started.open();
            release.pass();
            return probe::ProbeJobResult(tl::make_unexpected(std::string("PLAY timed out")));
        };
        jobs.import_capture = [&](const std::string&) {
            started.open();
            release.pass();
            return tl::expected<model::StreamSession, std::string>(
                tl::make_unexpected(std::string("bad capture")));
        };
        TestWorker worker(jobs);
        ASSERT_TRUE(submit_job(worker.handle, c.request()));
        // The cancel has to fall while the job is running. Set any earlier, the flag would make
        // worker_loop skip the job, and the import would end as Cancelled as well.
        started.pass();
        cancel_job(worker.handle);
        release.open();
        EXPECT_EQ(kind_and_sequence(worker.next_event()), std::make_pair(c.kind, std::uint64_t{1}));
    }
}

// Progress never blocks the probe: with nobody draining, reports beyond the
// queue's room are dropped and ask for no repaint; the final event waits for
// room and is never lost.
TEST(WorkerTest, ProgressIsLossyAndTheFinalEventIsNot) {
    Gate reported;
    WorkerJobs jobs;
    jobs.run_probe = [&](const probe::ProbeConfig&, CancelToken, probe::ProbeProgress progress) {
        // The event queue has room for 32 and the test reads nothing until the reports are done,
        // so reports 0 to 31 are queued and 32 to 39 are dropped.
        for (int i = 0; i < 40; ++i)
            progress("Capturing media (" + std::to_string(i) + " RTP pkts)...",
                     static_cast<std::uint64_t>(i), 0.5f, ProbePhase::Tcp);
        reported.open();
        return probe::ProbeJobResult(probe::ProbeJobSessions{session_named("done"), std::nullopt});
    };
    TestWorker worker(jobs);
    ASSERT_TRUE(submit_job(worker.handle, probe_request(7)));
    reported.pass();
    // The count cannot move at this point. The progress repaints ran inside the probe's own calls,
    // before the gate opened, and the repaint for the final event comes after a send that is still
    // waiting for room.
    EXPECT_EQ(worker.sink.repaints.load(), 32);

    std::vector<WorkerEvent> events;
    // The first read makes room for the waiting final event, which lines up behind the 32 reports.
    // The loop ends on that event, or on an empty result if nothing arrives for ten seconds.
    while (auto event = worker.next_event()) {
        events.push_back(std::move(*event));
        if (events.back().body.index() != kProgress) break;
    }
    ASSERT_EQ(events.size(), 33u);
    const auto& first = std::get<WorkerEvent::Progress>(events[0].body);
    EXPECT_EQ(first.ticket, ticket(7));
    EXPECT_EQ(first.message, "Capturing media (0 RTP pkts)...");
    EXPECT_EQ(first.phase, ProbePhase::Tcp);
    // Report 31 is the last one kept: a full queue refuses the newcomer and leaves the older
    // reports in place.
    EXPECT_EQ(std::get<WorkerEvent::Progress>(events[31].body).packets, 31u);
    EXPECT_EQ(events[32].body.index(), kSessionReady);
    // The final send is followed by a repaint, queued or not.
    worker.handle.events.close();
    drop_worker(worker.handle);
    worker.ended->wait();
    // 32 queued reports and the final event make 33; the eight dropped reports added nothing.
    EXPECT_EQ(worker.sink.repaints.load(), 33);
}

TEST(WorkerTest, DropWhileBusyDoesNotWait) {
    Gate started, release;
    std::atomic<int> exports{0};
    WorkerJobs jobs;
    jobs.write_export = [&](exports::ExportKind kind, const std::filesystem::path& path,
                            const model::StreamSession&, const model::StreamSession*) {
        started.open();
        release.pass();
        ++exports;
        return tl::expected<exports::ExportedFile, std::string>(
            exports::ExportedFile{path, 10, kind});
    };
    std::atomic<int> imports{0};
    jobs.import_capture = [&](const std::string&) {
        ++imports;
        return tl::expected<model::StreamSession, std::string>(session_named("never"));
    };
    TestWorker worker(jobs);
    ASSERT_TRUE(submit_job(worker.handle, WorkerRequest{WorkerRequest::WriteExport{
                                              ticket(1), exports::ExportKind::Json, "/tmp/x.json",
                                              std::make_unique<model::StreamSession>(), nullptr}}));
    // From here the export is out of the queue and held at the gate, so the import submitted next
    // has to wait behind it.
    started.pass();
    // This also sets the export's cancel flag, but an export job is given no token. It runs to its
    // end, which the count of 1 below confirms.
    ASSERT_TRUE(submit_job(worker.handle, import_request(2)));

    drop_worker(worker.handle);  // returns while the export is still held at the gate
    EXPECT_FALSE(worker.handle.thread);
    EXPECT_FALSE(worker.handle.requests);
    const auto after = submit_job(worker.handle, import_request(3));
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), SubmitError::Disconnected);

    // The window goes away before the detached thread finishes.
    worker.relay->detach();
    // Read after detach(), which lets a request in progress finish first. The thread will still
    // ask for two repaints, one after the export and one after the cancelled import, and the relay
    // passes neither on.
    const int repaints_before = worker.sink.repaints.load();
    release.open();
    // The counters are final only once the thread has ended; the handle can no longer tell, as its
    // thread was detached.
    worker.ended->wait();
    EXPECT_EQ(exports.load(), 1);
    EXPECT_EQ(imports.load(), 0);  // queued behind the export, cancelled by the drop
    EXPECT_EQ(worker.sink.repaints.load(), repaints_before);
}

TEST(WorkerTest, AThreadThatNeverStartedRefusesEverything) {
    CountingSink sink;
    std::atomic<int> runs{0};
    WorkerJobs jobs;
    jobs.import_capture = [&](const std::string&) {
        ++runs;
        return tl::expected<model::StreamSession, std::string>(session_named("x"));
    };
    // The starter throws with the thread's function still in its hands. That function is destroyed
    // on the way out and takes the request receiver with it.
    WorkerHandle handle = detail::start_worker_with(
        std::make_shared<RepaintRelay>(&sink), jobs, [](std::function<void()>) -> std::thread {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    EXPECT_FALSE(handle.thread);
    // Six attempts are more than the four slots of the queue. If requests were still being queued,
    // the fifth would come back as Busy.
    for (std::uint64_t sequence = 1; sequence <= 6; ++sequence) {
        const auto refused = submit_job(handle, import_request(sequence));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), SubmitError::Disconnected);
    }
    EXPECT_EQ(submit_error_text(SubmitError::Disconnected), "Disconnected");
    EXPECT_EQ(runs.load(), 0);
    EXPECT_FALSE(handle.events.try_recv());
}

TEST(WorkerTest, RunsOnANamedThreadAndCancelWithoutAJobIsHarmless) {
    std::string name;
    WorkerJobs jobs;
    jobs.import_capture = [&](const std::string&) {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        // Written on the worker thread. The event is sent after the job returns, so once the test
        // has received it, this write is complete.
        name = buffer;
        return tl::expected<model::StreamSession, std::string>(session_named("x"));
    };
    TestWorker worker(jobs);
    // There is no current token yet, so no flag is set. The import that follows gets a fresh token
    // and must run normally.
    cancel_job(worker.handle);
    ASSERT_TRUE(submit_job(worker.handle, import_request(1)));
    EXPECT_EQ(kind_and_sequence(worker.next_event()),
              std::make_pair(kSessionReady, std::uint64_t{1}));
    EXPECT_EQ(name, "ondrel-worker");
}

}  // namespace
}  // namespace ondrel::worker

namespace ondrel::worker {
namespace {

using namespace worker_testing;

// The engine's own jobs with input that cannot work: files that are not there
// and a probe without a URL, which fails before any progress.
TEST(WorkerTest, EngineJobsReportTheirOwnErrors) {
    TestWorker worker(engine_jobs());
    std::vector<std::pair<WorkerRequest, std::string>> cases;
    cases.emplace_back(import_request(1, "/nonexistent/a.pcap"),
                       "failed to read /nonexistent/a.pcap: ");
    cases.emplace_back(
        WorkerRequest{WorkerRequest::OpenSession{ticket(2), "/nonexistent/b.odsession"}},
        "read .odsession /nonexistent/b.odsession: ");
    probe::ProbeConfig no_url;
    no_url.transport = model::Transport::Tcp;
    cases.emplace_back(WorkerRequest{WorkerRequest::Probe{ticket(3), no_url}},
                       "Invalid RTSP URL: relative URL without a base");
    // Each event is awaited before the next request goes in; submitting sooner would cancel the
    // one before. The binding is not const because the request is moved out of the list.
    for (auto& [request, start] : cases) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(submit_job(worker.handle, std::move(request)));
        auto event = worker.next_event();
        ASSERT_TRUE(event);
        const auto* failure = std::get_if<WorkerEvent::Failed>(&event->body);
        ASSERT_TRUE(failure);
        // Compares the beginning only: for the two missing files the expected text stops at the
        // colon, and the reason that follows is left open.
        EXPECT_TRUE(failure->message.starts_with(start)) << failure->message;
    }
}

// Exports go through the engine's dispatcher: a written report comes back with
// the path as given and its size on disk; a missing folder is the writer's error.
TEST(WorkerTest, EngineJobsWriteExports) {
    // The process id keeps test runs that overlap in separate folders. Clearing the folder first
    // removes leftovers from an earlier process with the same id, and does nothing if there are
    // none.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ondrel-worker-export-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TestWorker worker(engine_jobs());
    const auto request = [](std::uint64_t sequence, std::filesystem::path path) {
        return WorkerRequest{
            WorkerRequest::WriteExport{ticket(sequence), exports::ExportKind::Json, path.string(),
                                       std::make_unique<model::StreamSession>(), nullptr}};
    };

    const auto target = dir / "report.json";
    ASSERT_TRUE(submit_job(worker.handle, request(1, target)));
    auto event = worker.next_event();
    ASSERT_TRUE(event);
    // Points into event, so the checks on it must come before event is assigned again for the
    // second request.
    const auto* written = std::get_if<WorkerEvent::ExportWritten>(&event->body);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->path, target.string());
    EXPECT_EQ(written->bytes, std::filesystem::file_size(target));

    ASSERT_TRUE(submit_job(worker.handle, request(2, dir / "missing" / "report.json")));
    event = worker.next_event();
    ASSERT_TRUE(event);
    const auto* failure = std::get_if<WorkerEvent::Failed>(&event->body);
    ASSERT_TRUE(failure);
    // Error 2 is ENOENT, no such file or directory: the folder "missing" is never created. The
    // test looks for the number and leaves the rest of the wording open.
    EXPECT_NE(failure->message.find("(os error 2)"), std::string::npos) << failure->message;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::worker
