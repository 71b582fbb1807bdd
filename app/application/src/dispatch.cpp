// Performing the actions the views appended, after the frame's commit.
#include <utility>

#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/export/ai_prompt.hpp"
#include "ondrel/model/summaries.hpp"

namespace ondrel::application {

namespace {

// Joins the call operators of the lambdas it is built from into one overload set, so std::visit
// picks the handler by the type of the action held. An action type that no handler accepts fails
// to compile instead of being dropped at run time.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets `Overloaded{...}` deduce the lambda types, which have no names to write out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A session counts as loaded once its source is something other than Empty, even when it holds no
// packets.
bool has_session(const model::StreamSession& session) {
    return !std::holds_alternative<model::ProbeSource::Empty>(session.source.value);
}

StatusNotice no_session_notice(std::string detail) {
    return StatusNotice::info("No diagnostic session loaded", std::move(detail));
}

constexpr const char* kLoadFirst =
    "Run a live probe, open a PCAP, or load the example trace first.";

}  // namespace

// The choice does not come back from this call: the purpose travels with the request, and
// handle_dialog_outcome later acts on the path by the purpose it finds in the completion. The
// `dialog::` qualifier is needed, since the unqualified name would find this member itself.
void DiagnosticsApp::request_file_dialog(dialog::DialogPurpose purpose,
                                         std::optional<std::string_view> suggested_name) {
    dialog::request_file_dialog(pending_dialog, dialog_waker_, std::move(purpose), suggested_name);
}

// Returns true for Quit alone, the caller's sign to end; the other handlers return false whether
// or not their work succeeded, and failures show up in `notice`. The action is owned here and
// visited as an lvalue, so handlers may move strings out of it.
bool DiagnosticsApp::dispatch_action(Action action, gui::Context& ctx) {
    return std::visit(
        Overloaded{
            [this](actions::SetTab& a) {
                active_tab = a.tab;
                return false;
            },
            [this](actions::StartProbe& a) {
                // The startup view closes and the tab changes before the job is submitted, so a
                // refused probe shows its notice on the Overview tab.
                view.show_startup = false;
                active_tab = WorkspaceTab::Overview;
                start_probe(std::move(a.config));
                return false;
            },
            [this](actions::StopProbe&) {
                // The probe shows as running until the worker reports its end.
                worker::cancel_job(worker);
                return false;
            },
            [this](actions::LoadExampleTrace&) {
                view.show_startup = false;
                // Cancelling alone is not enough, as the old job may still report. Dropping its
                // ticket and raising the generation leave such a report with a ticket that no
                // longer matches the current state.
                worker::cancel_job(worker);
                probe_job.reset();
                progress.reset();
                ++generation;
                // Set before apply_session, which builds the comparison from whatever baseline is
                // in place at that moment.
                baseline = diagnosis::build_sample_baseline();
                baseline_pinned = false;
                apply_session(diagnosis::build_example_session());
                active_tab = WorkspaceTab::Overview;
                notice = StatusNotice::info(
                    "Example trace loaded",
                    "1080p H.264 diagnostic trace (UDP firewall block & GOP loss cascade).");
                return false;
            },
            [this](actions::OpenCaptureDialog&) {
                request_file_dialog(dialog::OpenCapture{});
                return false;
            },
            [this](actions::OpenCapturePath& a) {
                view.show_startup = false;
                open_capture_file(std::move(a.path));
                return false;
            },
            [this](actions::ScanLan&) {
                scan_lan();
                return false;
            },
            [this](actions::AddCamera& a) {
                add_camera(std::move(a.request));
                return false;
            },
            [this](actions::RemoveCamera& a) {
                remove_camera(a.camera_id);
                return false;
            },
            [this](actions::WatchCamera& a) {
                // An id with no saved camera is ignored without a notice.
                const settings::SavedCamera* camera = saved_camera(a.camera_id);
                if (!camera) return false;
                end_recording_of(camera->id);
                wall->watch_camera(*camera);
                load_saved_camera_into_form(view, *camera);
                return false;
            },
            [this](actions::StopWatching& a) {
                // The recording is ended first, while the camera has not yet been told to stop.
                end_recording_of(a.camera_id);
                wall->stop_camera(a.camera_id);
                return false;
            },
            [this](actions::SetWallLayout& a) {
                settings.wall_layout = a.layout;
                save_settings();
                return false;
            },
            [this](actions::SaveSnapshot& a) {
                // Built before the id is moved into the purpose on the next line. Camera "door"
                // suggests "door-snapshot.png".
                const std::string name = a.camera_id + "-snapshot.png";
                request_file_dialog(dialog::Snapshot{std::move(a.camera_id)}, name);
                return false;
            },
            [this](actions::ToggleRecording& a) {
                toggle_recording(a.camera_id);
                return false;
            },
            [this](actions::DiagnoseCamera& a) {
                diagnose_camera(a.camera_id);
                return false;
            },
            [this](actions::PinBaseline&) {
                if (!has_session(session)) {
                    notice = no_session_notice(kLoadFirst);
                    return false;
                }
                // A copy, so the session on screen stays as it is and later sessions can replace
                // it without touching the baseline.
                baseline = session;
                baseline_pinned = true;
                // Both sides are equal at this point; the comparison gets a real difference when
                // apply_session takes in the next session.
                comparison = diagnosis::compare_with_baseline(*baseline, session);
                notice = StatusNotice::success_with("Pinned Baseline A",
                                                    model::display_name(session.source));
                return false;
            },
            [this](actions::SwapBaseline&) {
                if (!baseline) return false;
                // The old baseline has to leave before the session is copied over it. With
                // baseline A and session B, the result is baseline B, session A, and a comparison
                // of A against B made by apply_session.
                model::StreamSession former = std::move(*baseline);
                baseline = session;
                apply_session(std::move(former));
                return false;
            },
            [this](actions::ClearBaseline&) {
                baseline.reset();
                baseline_pinned = false;
                // The comparison is derived from the baseline, so it goes too; otherwise it would
                // stay on show until the next session came in.
                comparison.reset();
                return false;
            },
            [this, &ctx](actions::CopyDiagnosticSummary&) {
                if (!has_session(session)) {
                    notice = no_session_notice(kLoadFirst);
                    return false;
                }
                ctx.copy_text(exports::build_ai_prompt(session));
                notice = StatusNotice::success("Diagnostic summary copied",
                                               "Redacted Markdown report copied to clipboard.");
                return false;
            },
            [this, &ctx](actions::CopyText& a) {
                ctx.copy_text(std::move(a.text));
                notice = StatusNotice::success_with("Copied to clipboard", std::move(a.label));
                return false;
            },
            [this](actions::Export& a) {
                if (!has_session(session)) {
                    notice = no_session_notice(
                        "Run a live probe, open a PCAP, or load the example trace before "
                        "exporting.");
                    return false;
                }
                // Only the suggested name is fixed here, from the kind and the current codec. The
                // session itself is copied in start_export once a path comes back, so a session
                // loaded while the dialog is open is the one written.
                const std::string name =
                    dialog::default_export_name(a.kind, model::codec_family(session));
                request_file_dialog(dialog::Export{a.kind}, name);
                return false;
            },
            [this](actions::SetTheme& a) {
                settings.theme = a.theme;
                save_settings();
                return false;
            },
            [this, &ctx](actions::SetLanguage& a) {
                // Only the parsing trims; the code is kept as given.
                ecomp::set_language(ctx, parse_language_code(a.code));
                // Moved only after the parse above has read the string.
                settings.language_code = std::move(a.code);
                save_settings();
                return false;
            },
            [this](actions::SavePreferences& a) {
                settings.connect_timeout_ms = a.connect_timeout_ms;
                settings.probe_duration_secs = a.probe_duration_secs;
                settings.default_user_agent = a.user_agent;
                settings.default_transport = a.transport;
                // Runs before the values are copied out below, so both forms show what is really
                // stored and not what was typed.
                settings::sanitize(settings);
                // The probe form takes the new defaults as well, replacing values typed there but
                // not yet used.
                view.probe_timeout_ms = view.pref_timeout_ms = settings.connect_timeout_ms;
                view.probe_duration_secs = view.pref_duration_secs = settings.probe_duration_secs;
                view.probe_user_agent = view.pref_user_agent = settings.default_user_agent;
                view.probe_transport = view.pref_transport = settings.default_transport;
                save_settings();
                // Set after the save, so it replaces a failed save's warning.
                notice = StatusNotice::success("Preferences saved", "Applied to future probes.");
                return false;
            },
            [this](actions::DismissNotice&) {
                notice.reset();
                return false;
            },
            [](actions::Quit&) { return true; },
        },
        action);
}

}  // namespace ondrel::application
