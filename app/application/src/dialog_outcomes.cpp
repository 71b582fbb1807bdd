// Acting on the path a closed file dialog chose.
#include <memory>
#include <utility>
#include <variant>

#include "ondrel/application/diagnostics_app.hpp"

namespace ondrel::application {

void DiagnosticsApp::start_export(exports::ExportKind kind, std::string path) {
    const worker::JobTicket ticket = same_generation_ticket();
    export_job = ticket;
    // The worker writes from copies: the window keeps its own session.
    auto submitted = worker::submit_job(
        worker, worker::WorkerRequest{worker::WorkerRequest::WriteExport{
                    ticket, kind, std::move(path), std::make_unique<model::StreamSession>(session),
                    baseline ? std::make_unique<model::StreamSession>(*baseline) : nullptr}});
    if (submitted) return;
    export_job.reset();
    notice = StatusNotice::error_with("Could not start export",
                                      std::string(worker::submit_error_text(submitted.error())));
}

void DiagnosticsApp::handle_dialog_outcome(dialog::DialogCompletion done) {
    if (done.chooser_unavailable) {
        // Said on every request: the user never saw a dialog. A capture has
        // other ways in; a file to save has none.
        const bool opening = std::holds_alternative<dialog::OpenCapture>(done.purpose);
        notice = StatusNotice::warning(
            "No file chooser available",
            opening ? "Install a desktop portal with a file-chooser backend (such as "
                      "xdg-desktop-portal-gtk), or open a capture by argument or by dropping it "
                      "on the window."
                    : "Install a desktop portal with a file-chooser backend (such as "
                      "xdg-desktop-portal-gtk) to choose where to save.");
        return;
    }
    // A dialog closed without a choice changes nothing.
    std::optional<std::string>& path = done.path;
    if (!path) return;
    std::visit(
        [&](auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, dialog::OpenCapture>) {
                open_capture_file(std::move(*path));
            } else if constexpr (std::is_same_v<P, dialog::Export>) {
                start_export(p.kind, std::move(*path));
            } else if constexpr (std::is_same_v<P, dialog::Snapshot>) {
                save_snapshot_to(p.camera_id, *path);
            } else {
                static_assert(std::is_same_v<P, dialog::Recording>);
                save_recording_to(p.camera_id, *path);
            }
        },
        done.purpose);
}

}  // namespace ondrel::application
