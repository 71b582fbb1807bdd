#include <ondrel/capture/capture_import.hpp>
#include <ondrel/diagnosis/session_file_open.hpp>

#include "ondrel/worker/jobs.hpp"

namespace ondrel::worker {

WorkerJobs engine_jobs() {
    WorkerJobs jobs;
    jobs.import_capture = [](const std::string& path) {
        return capture::import_capture_file(path);
    };
    jobs.open_session = [](const std::string& path) {
        return diagnosis::open_session_file(std::filesystem::path(path));
    };
    return jobs;
}

}  // namespace ondrel::worker
