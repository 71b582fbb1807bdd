// Starting the probe and file jobs, and taking in a new session.
#include <algorithm>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/utf8.hpp"
#include "path_names.hpp"

namespace ondrel::application {

namespace {

// Written without the dot, which is_session_file strips before comparing.
constexpr std::string_view kSessionExtension = "odsession";

// The file name as it is shown, or "capture" when the path has none that is
// text.
std::string file_label(std::string_view path) {
    // "/tmp/a.pcap/" gives "a.pcap", while "/" has an empty last component and gives "capture".
    const std::string_view name = last_path_component(path);
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name)) return "capture";
    return std::string(name);
}

// A session file has exactly the extension "odsession", in any ASCII case.
bool is_session_file(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().native();
    // The size test comes first, so front() is not called on an empty extension. "run.ODSession"
    // passes; a file named just ".odsession" has no extension by the rules of std::filesystem and
    // is treated as a capture.
    if (extension.size() != kSessionExtension.size() + 1 || extension.front() != '.') return false;
    const std::string_view bare = std::string_view(extension).substr(1);
    return text::is_valid_utf8(bare) && text::equals_ignore_ascii_case(bare, kSessionExtension);
}

}  // namespace

// For jobs whose result replaces the session. With generation 4 and next id 9 it gives {5, 9}, and
// tickets of generation 4 become outdated.
worker::JobTicket DiagnosticsApp::new_generation_ticket() {
    ++generation;
    return {generation, next_request_id++};
}

// For work beside the current session, such as an export: the request id still advances, so
// tickets of one generation differ.
worker::JobTicket DiagnosticsApp::same_generation_ticket() {
    return {generation, next_request_id++};
}

// The source is remembered before the worker is asked, so it stays in the recent list even if the
// probe is refused. Settings get the sanitized URL only; the worker gets the config unchanged.
void DiagnosticsApp::start_probe(probe::ProbeConfig config) {
    std::string sanitized = rtsp::sanitize_url(config.url);
    settings::add_recent_source(settings, settings::SourceKind::LiveUrl, sanitized, sanitized,
                                config.transport);
    save_settings();

    const worker::JobTicket ticket = new_generation_ticket();
    // Ticket and progress are in place before the submit and are taken back if it fails. The
    // generation is not taken back, so ids from earlier jobs stay outdated.
    probe_job = ticket;
    progress = JobProgress{"Starting RTSP probe...", 0, 0.05f, probe::ProbePhase::Connecting};
    auto submitted = worker::submit_job(
        worker, worker::WorkerRequest{worker::WorkerRequest::Probe{ticket, std::move(config)}});
    if (submitted) return;
    probe_job.reset();
    progress.reset();
    notice =
        StatusNotice::warning("Worker busy", submitted.error() == worker::SubmitError::Busy
                                                 ? "Stop the current probe before starting another."
                                                 : "Background probe worker is unavailable.");
}

void DiagnosticsApp::open_capture_file(std::string path) {
    // The kind and the label are both read from the path before it is moved into the request.
    const bool session_file = is_session_file(path);
    std::string label = file_label(path);
    settings::add_recent_source(
        settings, session_file ? settings::SourceKind::SessionFile : settings::SourceKind::PcapFile,
        label, text::decode_utf8_lossy(path), settings.default_transport);
    save_settings();

    const worker::JobTicket ticket = new_generation_ticket();
    // Opening a file shares this slot and the progress display with live probes, so at most one of
    // the two is tracked at a time.
    probe_job = ticket;
    progress =
        JobProgress{fmt::format("Analyzing {}...", label), 0, 0.25f, probe::ProbePhase::Analysis};
    active_tab = WorkspaceTab::Overview;
    // The path goes on as bytes: only the label and the recent source are texts.
    worker::WorkerRequest request =
        session_file
            ? worker::WorkerRequest{worker::WorkerRequest::OpenSession{ticket, std::move(path)}}
            : worker::WorkerRequest{worker::WorkerRequest::ImportCapture{ticket, std::move(path)}};
    auto submitted = worker::submit_job(worker, std::move(request));
    if (submitted) return;
    probe_job.reset();
    progress.reset();
    notice = StatusNotice::error_with("Could not open file",
                                      std::string(worker::submit_error_text(submitted.error())));
}

// Takes a session in and rebuilds what depends on it: verdict, recipes, comparison, selections and
// packet rows. Callers that change the baseline must do so first, since it is read here.
void DiagnosticsApp::apply_session(model::StreamSession next) {
    diagnosis::DiagnosisSummary verdict = diagnosis::diagnose_session(next);
    // The stored summary carries no findings; the rest of the verdict is kept.
    verdict.findings = {};
    recipes = exports::build_client_recipes(next);
    if (baseline) {
        comparison = diagnosis::compare_with_baseline(*baseline, next);
    } else {
        comparison.reset();
    }

    const auto& units = next.access_units;
    // Selects the first damaged frame, or the first frame when none is damaged, or nothing when
    // there are no frames.
    const auto damaged = std::find_if(units.begin(), units.end(), [](const auto& unit) {
        return unit.local_loss || unit.gop_corrupted;
    });
    // The selection names a frame by its index, as the GOP chart's clicks do.
    if (damaged != units.end()) {
        view.selected_frame = damaged->index;
    } else if (!units.empty()) {
        view.selected_frame = units.front().index;
    } else {
        view.selected_frame.reset();
    }
    if (next.messages.empty()) {
        view.selected_message.reset();
    } else {
        view.selected_message = next.messages.front().id;
    }
    view.gop_window_start = 0;
    // Follows the number of frames within limits: 5 frames give 16, 60 give 60 and 4000 give 128.
    // The explicit type is needed because the arguments differ in type.
    view.gop_window = std::clamp<std::uint64_t>(units.size(), 16, 128);

    // The user's query survives the change of session, but rows and selection refer to the old
    // packets and must be worked out again, rows first.
    packet_rows = domain::filter_packet_rows(next.rtp_packets, view.packet_query);
    view.selected_packet =
        domain::select_visible_row(next.rtp_packets, packet_rows, view.selected_packet);

    // Must stay behind everything that reads `next` or `units`, which refers into it.
    session = std::move(next);
    diagnosis = std::move(verdict);
}

// Success leaves the current notice alone. A failure replaces it, and a caller that sets its own
// notice afterwards replaces the warning in turn.
void DiagnosticsApp::save_settings() {
    auto saved = settings_store_.save(settings);
    if (!saved) {
        notice = StatusNotice::warning_with("Settings could not be saved",
                                            settings::display_text(saved.error()));
    }
}

}  // namespace ondrel::application
