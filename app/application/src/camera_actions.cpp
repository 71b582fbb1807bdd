// The live wall's actions: cameras added, removed, recorded and diagnosed,
// and the LAN scan.
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/cameras/camera_urls.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "size_text.hpp"

namespace ondrel::application {

namespace {

// The start's notice said the file was being written: one left with nothing
// in it (or never made) is no success.
StatusNotice empty_recording_notice(const live::EndedRecording& ended) {
    // The path is raw bytes; the lossy decoding serves the message only and must not be used to
    // open the file.
    const std::string path = text::decode_utf8_lossy(ended.path);
    return StatusNotice::warning_with(
        "Nothing recorded",
        ended.left_behind
            ? fmt::format("No media reached {} before the recording ended; the empty file could "
                          "not be removed",
                          path)
            : fmt::format("No media reached {} before the recording ended, so no file was kept",
                          path));
}

}  // namespace

// Returns null for an unknown id. The pointer goes into settings.saved_cameras, so adding or
// removing a camera can invalidate it; save_recording_to therefore copies the entry before going
// on.
const settings::SavedCamera* DiagnosticsApp::saved_camera(std::string_view camera_id) const {
    const auto& saved = settings.saved_cameras;
    const auto found =
        std::find_if(saved.begin(), saved.end(),
                     [&](const settings::SavedCamera& c) { return c.id == camera_id; });
    return found == saved.end() ? nullptr : &*found;
}

// Adds a camera or updates the one with the same sanitized URL. Typing a known camera again with
// other credentials therefore changes its entry instead of making a second one.
void DiagnosticsApp::add_camera(AddCameraRequest request) {
    // The view points into request.url, which lives as long as this call because the request was
    // taken by value. A blank URL ends the call without a notice.
    const std::string_view url = text::trim(request.url);
    if (url.empty()) return;
    // The credentials leave the URL before anything of it is kept.
    cameras::CameraCredentials split =
        cameras::split_camera_credentials(url, request.username, request.password);
    const std::string_view name = text::trim(request.name);

    auto& saved = settings.saved_cameras;
    auto found = std::find_if(saved.begin(), saved.end(), [&](const settings::SavedCamera& c) {
        return c.sanitized_url == split.sanitized_url;
    });
    // For a known camera, blank fields mean "keep": its name, username and vendor change only when
    // the request brings new ones. The id stays, and with it the passwords and statuses kept under
    // that id.
    if (found != saved.end()) {
        if (!name.empty()) found->name = std::string(name);
        if (!split.username.empty()) found->username = split.username;
        found->transport = request.transport;
        if (request.vendor) found->vendor = request.vendor;
    } else {
        settings::SavedCamera camera;
        camera.id = wall->next_camera_id(saved);
        camera.name = name.empty()
                          ? cameras::default_camera_name(split.sanitized_url, request.vendor)
                          : std::string(name);
        camera.sanitized_url = split.sanitized_url;
        camera.username = split.username;
        camera.transport = request.transport;
        camera.vendor = request.vendor;
        saved.push_back(std::move(camera));
        // push_back may have moved the list's storage, so the iterator is taken anew from the end.
        found = saved.end() - 1;
    }
    // The remaining steps use a copy and so do not depend on the iterator into the list.
    const settings::SavedCamera camera = *found;
    // The password goes into the wall's map and not into the SavedCamera, which keeps it out of
    // the settings written below. An empty one leaves a password entered earlier in place.
    if (!split.password.empty()) wall->passwords[camera.id] = std::move(split.password);
    // A token in the query is held like a password, so the camera can still
    // be watched.
    if (split.secret_query) wall->secret_queries[camera.id] = std::move(*split.secret_query);

    // Done before the save, so that one write covers both the camera and the recent source.
    settings::add_recent_source(settings, settings::SourceKind::LiveUrl, camera.name,
                                camera.sanitized_url, request.transport);
    save_settings();

    view.selected_camera = camera.id;
    transaction::point_probe_form_at(view, camera.sanitized_url);
    if (!camera.username.empty()) view.probe_username = camera.username;
    view.show_startup = false;
    active_tab = WorkspaceTab::Wall;
    if (request.watch) {
        end_recording_of(camera.id);  // watching again restarts the camera
        wall->watch_camera(camera);
    }
}

// The recording ends before the view is stopped, so that one without media still gets its notice.
// The id must not be a reference into the saved list: it is read again after the entry is erased.
void DiagnosticsApp::remove_camera(const std::string& camera_id) {
    end_recording_of(camera_id);
    wall->stop_camera(camera_id);
    // Both maps are keyed by camera id; an entry left here would pass to any later camera given
    // the same id.
    wall->passwords.erase(camera_id);
    wall->secret_queries.erase(camera_id);
    std::erase_if(settings.saved_cameras,
                  [&](const settings::SavedCamera& c) { return c.id == camera_id; });
    // Runs after the erase, so front() is a camera that remains. With A, B and C saved and B
    // selected, removing B selects A; with C selected, removing B leaves C selected.
    if (view.selected_camera == camera_id) {
        if (settings.saved_cameras.empty()) {
            view.selected_camera.reset();
        } else {
            view.selected_camera = settings.saved_cameras.front().id;
        }
    }
    save_settings();
}

void DiagnosticsApp::toggle_recording(const std::string& camera_id) {
    const auto status = wall->statuses.find(camera_id);
    if (status != wall->statuses.end() && status->second.recording) {
        // If the monitor has no recording to end, the notice stays as it was. The method returns
        // either way, so a press meant as a stop never opens the file dialog.
        if (auto ended = wall->monitor().stop_recording(camera_id)) {
            notice = ended->empty ? empty_recording_notice(*ended)
                                  : StatusNotice::success_with(
                                        "Recording saved",
                                        fmt::format("MP4 finalized cleanly at {}",
                                                    text::decode_utf8_lossy(ended->path)));
        }
        return;
    }
    // Nothing is recorded yet: save_recording_to starts the recorder once a path is known. An id
    // of "cam1" suggests "cam1-recording.mp4".
    request_file_dialog(dialog::Recording{camera_id}, camera_id + "-recording.mp4");
}

// For recordings ended as a side effect of removing or rewatching a camera. Unlike
// toggle_recording it stays silent when the file holds media.
void DiagnosticsApp::end_recording_of(const std::string& camera_id) {
    const auto ended = wall->monitor().stop_recording(camera_id);
    if (ended && ended->empty) notice = empty_recording_notice(*ended);
}

// Reads the statuses that poll_cameras has just refreshed, so update calls it right after. If
// several recordings ended empty, the notice shows the last one visited.
void DiagnosticsApp::report_recordings_ended() {
    for (const auto& [id, status] : wall->statuses) {
        if (status.recording_ended && status.recording_ended->empty) {
            notice = empty_recording_notice(*status.recording_ended);
        }
    }
}

// Goes through the probe form, since build_probe_config reads its values from the view; the fields
// must be set before that call.
void DiagnosticsApp::diagnose_camera(const std::string& camera_id) {
    const settings::SavedCamera* camera = saved_camera(camera_id);
    if (!camera) return;
    const auto password = wall->passwords.find(camera_id);
    view.probe_url = camera->sanitized_url;
    view.probe_username = camera->username;
    // With no password held for this camera the field is cleared, so one typed for another camera
    // is not sent to this one.
    view.probe_password = password == wall->passwords.end() ? std::string() : password->second;
    view.probe_transport = camera->transport;
    probe::ProbeConfig config = transaction::build_probe_config(view);
    active_tab = WorkspaceTab::Overview;
    start_probe(std::move(config));
}

void DiagnosticsApp::scan_lan() {
    if (wall->discovery_running) return;
    const worker::JobTicket ticket = same_generation_ticket();
    // The ticket and the running flag are set before submitting and taken back if the worker
    // refuses the job. Once it is accepted both stay, so that the answer can be matched to the
    // ticket and a second scan is turned away.
    scan_job = ticket;
    wall->discovery_running = true;
    auto submitted = worker::submit_job(
        worker, worker::WorkerRequest{worker::WorkerRequest::DiscoverCameras{ticket}});
    if (submitted) return;
    scan_job.reset();
    wall->discovery_running = false;
    notice = StatusNotice::warning_with("Discovery busy",
                                        std::string(worker::submit_error_text(submitted.error())));
}

void DiagnosticsApp::save_snapshot_to(const std::string& camera_id, const std::string& path) {
    auto saved = wall->monitor().save_snapshot(camera_id, path);
    if (saved) {
        notice = StatusNotice::success_with("Snapshot saved", path_and_size_text(path, *saved));
    } else {
        notice = StatusNotice::error_with("Snapshot failed", std::move(saved.error()));
    }
}

void DiagnosticsApp::save_recording_to(const std::string& camera_id, const std::string& path) {
    const settings::SavedCamera* found = saved_camera(camera_id);
    // The camera may have been removed while the file chooser was open; then nothing is recorded.
    if (!found) return;
    const settings::SavedCamera camera = *found;
    // Likewise the view may have been stopped meanwhile, so it is started again before the
    // recorder.
    if (!wall->monitor().is_watching(camera.id)) wall->watch_camera(camera);
    auto started = wall->start_recording(camera, path);
    if (started) {
        // Video is copied as the camera sends it; audio becomes AAC, which
        // MP4 holds where the cameras' G.711 has no place.
        notice = StatusNotice::success_with(
            "Recording started", fmt::format("Writing MP4 to {} (video as sent, any audio as AAC)",
                                             text::decode_utf8_lossy(path)));
    } else {
        notice = StatusNotice::error_with("Recording failed", std::move(started.error()));
    }
}

}  // namespace ondrel::application
