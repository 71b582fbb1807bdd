// What the worker reports, routed by the ticket it echoes.
#include <utility>

#include <fmt/format.h>

#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/platform/start_trace.hpp"
#include "ondrel/text/readable_number.hpp"
#include "ondrel/text/utf8.hpp"
#include "size_text.hpp"

namespace ondrel::application {

namespace {

enum class Route { Scan, Export, Job, Stale };

}  // namespace

std::string path_and_size_text(std::string_view path, std::uint64_t bytes) {
    return fmt::format("{} ({} KB)", text::decode_utf8_lossy(path),
                       text::format_fixed(static_cast<double>(bytes) / 1024.0, 1));
}

void DiagnosticsApp::handle_worker_event(worker::WorkerEvent event) {
    const worker::JobTicket ticket = worker::ticket_of(event);
    // The scan and export slots come first, so their events still arrive
    // after a newer probe raised the generation.
    const Route route = scan_job && *scan_job == ticket       ? Route::Scan
                        : export_job && *export_job == ticket ? Route::Export
                        : ticket.generation == generation     ? Route::Job
                                                              : Route::Stale;
    if (route == Route::Stale) return;

    const auto end_job = [this] {
        probe_job.reset();
        progress.reset();
    };
    const auto end_scan = [this] {
        scan_job.reset();
        wall->discovery_running = false;
    };

    using Event = worker::WorkerEvent;
    std::visit(
        [&](auto&& body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, Event::Progress>) {
                if (route == Route::Job && probe_job && *probe_job == ticket) {
                    progress = JobProgress{std::move(body.message), body.packets, body.fraction,
                                           body.phase};
                }
            } else if constexpr (std::is_same_v<T, Event::SessionReady>) {
                if (route != Route::Job) return;
                end_job();
                if (!body.session) {
                    notice = StatusNotice::error_with("Operation failed",
                                                      "the job ended without a session");
                    return;
                }
                if (body.second && !baseline_pinned) baseline = std::move(*body.second);
                apply_session(std::move(*body.session));
                platform::trace_start("session-applied");
                active_tab = WorkspaceTab::Overview;
                notice =
                    StatusNotice{"Diagnosis complete", diagnosis.headline,
                                 diagnosis.severity == model::Severity::Ok ? NoticeKind::Success
                                                                           : NoticeKind::Info};
            } else if constexpr (std::is_same_v<T, Event::ExportWritten>) {
                if (route == Route::Scan) return;
                if (route == Route::Export) {
                    export_job.reset();
                } else {
                    end_job();
                }
                notice = StatusNotice::success_with("Export saved",
                                                    path_and_size_text(body.path, body.bytes));
            } else if constexpr (std::is_same_v<T, Event::CamerasDiscovered>) {
                if (route != Route::Scan) return;
                end_scan();
                const std::size_t found = body.cameras.size();
                wall->discovered = std::move(body.cameras);
                if (found > 0) {
                    notice = StatusNotice::success_with(
                        "ONVIF cameras discovered",
                        fmt::format("Found {} camera(s) on the local network \u2014 click Add to "
                                    "watch live.",
                                    found));
                } else {
                    notice = StatusNotice::info(
                        "LAN scan complete",
                        "No ONVIF cameras responded on multicast 239.255.255.250:3702. Add any "
                        "camera directly by IP or vendor template.");
                }
            } else if constexpr (std::is_same_v<T, Event::Failed>) {
                if (route == Route::Scan) {
                    end_scan();
                    notice =
                        StatusNotice::warning_with("LAN discovery error", std::move(body.message));
                } else if (route == Route::Export) {
                    export_job.reset();
                    notice = StatusNotice::error_with("Export failed", std::move(body.message));
                } else {
                    end_job();
                    notice = StatusNotice::error_with("Operation failed", std::move(body.message));
                }
            } else if constexpr (std::is_same_v<T, Event::Cancelled>) {
                if (route == Route::Scan) {
                    end_scan();
                } else if (route == Route::Export) {
                    export_job.reset();
                } else {
                    end_job();
                    notice =
                        StatusNotice::info("Probe stopped", "Active stream probe was cancelled.");
                }
            }
        },
        std::move(event.body));
}

}  // namespace ondrel::application
