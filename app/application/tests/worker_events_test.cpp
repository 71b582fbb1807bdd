// Routing of the worker's events by their tickets, driven directly.
#include "app_fixture.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/model/summaries.hpp"

namespace ondrel::application::testing {
namespace {

using worker::JobTicket;
using Event = worker::WorkerEvent;

worker::SessionBox box(model::StreamSession session) {
    return std::make_unique<model::StreamSession>(std::move(session));
}

model::StreamSession named(std::string id) {
    model::StreamSession session = diagnosis::build_example_session();
    session.session_id = std::move(id);
    return session;
}

class WorkerEvents : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        // Generation 5; a probe (5, 10), an export (5, 11) and a scan (5, 12) run.
        app->generation = 5;
        app->probe_job = JobTicket{5, 10};
        app->export_job = JobTicket{5, 11};
        app->scan_job = JobTicket{5, 12};
        app->wall->discovery_running = true;
        app->progress = JobProgress{"Starting RTSP probe...", 0, 0.05f, {}};
    }
    struct Slots {
        bool probe;
        bool exporting;
        bool scan;
    };
    void expect_slots(Slots slots) {
        EXPECT_EQ(app->probe_job.has_value(), slots.probe);
        EXPECT_EQ(app->progress.has_value(), slots.probe);
        EXPECT_EQ(app->export_job.has_value(), slots.exporting);
        EXPECT_EQ(app->scan_job.has_value(), slots.scan);
        EXPECT_EQ(app->wall->discovery_running, slots.scan);
    }
    void expect_notice(const char* title, const std::string& detail, NoticeKind kind) {
        ASSERT_TRUE(app->notice) << title;
        EXPECT_EQ(*app->notice, (StatusNotice{title, detail, kind}));
    }
};

TEST_F(WorkerEvents, FinalEventsEndOnlyTheirOwnSlot) {
    const struct {
        const char* name;
        std::function<Event()> event;
        Slots slots;
        std::optional<StatusNotice> notice;
    } cases[] = {
        {"scan failed",
         [] {
             return Event{Event::Failed{{5, 12}, "no multicast"}};
         },
         {true, true, false},
         StatusNotice::warning_with("LAN discovery error", "no multicast")},
        {"scan cancelled",
         [] {
             return Event{Event::Cancelled{{5, 12}}};
         },
         {true, true, false},
         std::nullopt},
        {"export failed",
         [] {
             return Event{Event::Failed{{5, 11}, "disk full"}};
         },
         {true, false, true},
         StatusNotice::error_with("Export failed", "disk full")},
        {"export cancelled",
         [] {
             return Event{Event::Cancelled{{5, 11}}};
         },
         {true, false, true},
         std::nullopt},
        {"export written",
         [] {
             return Event{Event::ExportWritten{{5, 11}, "/tmp/r.pdf", 2048}};
         },
         {true, false, true},
         StatusNotice::success_with("Export saved", "/tmp/r.pdf (2.0 KB)")},
        {"job failed",
         [] {
             return Event{Event::Failed{{5, 10}, "connection refused"}};
         },
         {false, true, true},
         StatusNotice::error_with("Operation failed", "connection refused")},
        {"job cancelled",
         [] {
             return Event{Event::Cancelled{{5, 10}}};
         },
         {false, true, true},
         StatusNotice::info("Probe stopped", "Active stream probe was cancelled.")},
        // An older export of this generation no longer matches its slot: the
        // job route takes it, and its notice still shows.
        {"older export written",
         [] {
             return Event{Event::ExportWritten{{5, 8}, "/tmp/a\xff.json", 1587}};
         },
         {false, true, true},
         StatusNotice::success_with("Export saved", "/tmp/a\uFFFD.json (1.5 KB)")},
        // Cameras only on the scan route.
        {"cameras for the job",
         [] {
             return Event{Event::CamerasDiscovered{{5, 10}, {}}};
         },
         {true, true, true},
         std::nullopt},
        {"stale failure",
         [] {
             return Event{Event::Failed{{4, 10}, "old"}};
         },
         {true, true, true},
         std::nullopt},
        {"stale cancel",
         [] {
             return Event{Event::Cancelled{{4, 3}}};
         },
         {true, true, true},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        app->handle_worker_event(c.event());
        expect_slots(c.slots);
        EXPECT_EQ(app->notice, c.notice);
    }
}

TEST_F(WorkerEvents, ProgressOnlyForTheRunningJobsExactTicket) {
    app->handle_worker_event(
        Event{Event::Progress{{5, 10}, "Capturing", 42, 0.5f, probe::ProbePhase::Tcp}});
    EXPECT_EQ(app->progress, (JobProgress{"Capturing", 42, 0.5f, probe::ProbePhase::Tcp}));
    for (const JobTicket ticket : {JobTicket{5, 9}, JobTicket{4, 10}, JobTicket{5, 11},
                                   JobTicket{5, 12}, JobTicket{6, 10}}) {
        app->handle_worker_event(Event{Event::Progress{ticket, "other", 1, 0.9f, {}}});
    }
    EXPECT_EQ(app->progress->message, "Capturing");
    app->probe_job.reset();
    app->progress.reset();
    app->handle_worker_event(Event{Event::Progress{{5, 10}, "late", 1, 0.9f, {}}});
    EXPECT_FALSE(app->progress);
}

TEST_F(WorkerEvents, SessionReadyAppliesTheSessionAndTheSecondLegUnlessPinned) {
    // Stale: a valid session of an older generation changes nothing.
    app->handle_worker_event(Event{Event::SessionReady{{4, 10}, box(named("old")), nullptr}});
    EXPECT_EQ(app->session.session_id, "ready");
    EXPECT_TRUE(app->probe_job);

    // Not pinned: the second leg becomes the baseline and the comparison uses it.
    app->handle_worker_event(
        Event{Event::SessionReady{{5, 10}, box(named("first")), box(named("second"))}});
    expect_slots({false, true, true});
    EXPECT_EQ(app->session.session_id, "first");
    ASSERT_TRUE(app->baseline);
    EXPECT_EQ(app->baseline->session_id, "second");
    EXPECT_TRUE(app->comparison);
    EXPECT_EQ(app->active_tab, WorkspaceTab::Overview);
    EXPECT_TRUE(app->diagnosis.findings.empty());
    EXPECT_FALSE(app->recipes.empty());
    EXPECT_EQ(app->view.selected_message, app->session.messages.front().id);
    expect_notice("Diagnosis complete", app->diagnosis.headline, NoticeKind::Info);

    // Pinned: the second leg is dropped; a healthy session is a success.
    perform({actions::PinBaseline{}});
    EXPECT_TRUE(app->baseline_pinned);
    app->probe_job = JobTicket{5, 13};
    app->handle_worker_event(Event{Event::SessionReady{
        {5, 13}, box(diagnosis::build_sample_baseline()), box(named("third"))}});
    EXPECT_EQ(app->baseline->session_id, "first");
    EXPECT_EQ(app->diagnosis.severity, model::Severity::Ok);
    expect_notice("Diagnosis complete", app->diagnosis.headline, NoticeKind::Success);
}

TEST_F(WorkerEvents, DiscoveredCamerasReplaceTheList) {
    app->handle_worker_event(Event{Event::CamerasDiscovered{{5, 12}, {{}, {}}}});
    expect_slots({true, true, false});
    EXPECT_EQ(app->wall->discovered.size(), 2u);
    expect_notice("ONVIF cameras discovered",
                  "Found 2 camera(s) on the local network \u2014 click Add to watch live.",
                  NoticeKind::Success);

    app->scan_job = JobTicket{5, 14};
    app->wall->discovery_running = true;
    app->handle_worker_event(Event{Event::CamerasDiscovered{{5, 14}, {}}});
    EXPECT_TRUE(app->wall->discovered.empty());
    EXPECT_FALSE(app->wall->discovery_running);
    expect_notice("LAN scan complete",
                  "No ONVIF cameras responded on multicast 239.255.255.250:3702. Add any camera "
                  "directly by IP or vendor template.",
                  NoticeKind::Info);
}

}  // namespace
}  // namespace ondrel::application::testing
