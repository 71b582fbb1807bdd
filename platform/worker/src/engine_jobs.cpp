/*
 * Fills the worker's job slots with the engine's probe, capture, session file, export and
 * discovery functions. The worker calls through these slots, so a test can put its own functions
 * there instead.
 */
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/diagnosis/session_file_open.hpp>
#include <ondrel/discovery/onvif_discovery.hpp>
#include <ondrel/export/write_export.hpp>
#include <ondrel/probe/probe_job.hpp>

#include "ondrel/worker/jobs.hpp"

namespace ondrel::worker {

WorkerJobs engine_jobs() {
    WorkerJobs jobs;
    jobs.run_probe = [](const probe::ProbeConfig& config, probe::CancelToken cancel,
                        probe::ProbeProgress progress) {
        return probe::run_probe_job_blocking(config, std::move(cancel), std::move(progress));
    };
    jobs.import_capture = [](const std::string& path) {
        return capture::import_capture_file(path);
    };
    // The slot receives the path as a string; the conversion to a filesystem path happens here.
    jobs.open_session = [](const std::string& path) {
        return diagnosis::open_session_file(std::filesystem::path(path));
    };
    // Session and baseline are borrowed for the length of the call. The baseline is null when the
    // request carries none.
    jobs.write_export = [](exports::ExportKind kind, const std::filesystem::path& path,
                           const model::StreamSession& session,
                           const model::StreamSession* baseline) {
        return exports::write_export(kind, path, session, baseline);
    };
    jobs.discover_cameras = [](std::uint64_t timeout_ms) {
        return discovery::discover_onvif_cameras(timeout_ms);
    };
    return jobs;
}

}  // namespace ondrel::worker
