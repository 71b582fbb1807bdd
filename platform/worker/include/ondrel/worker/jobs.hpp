#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <ondrel/discovery/discovered_camera.hpp>
#include <ondrel/export/export_kind.hpp>
#include <ondrel/model/session.hpp>
#include <ondrel/probe/cancel_token.hpp>
#include <ondrel/probe/job_result.hpp>
#include <ondrel/probe/probe_config.hpp>
#include <ondrel/probe/progress.hpp>
#include <tl/expected.hpp>

namespace ondrel::worker {

// The long jobs the worker runs, one at a time, on its own thread. Each blocks
// until done. A job left empty fails when requested.
struct WorkerJobs {
    std::function<probe::ProbeJobResult(const probe::ProbeConfig&, probe::CancelToken,
                                        probe::ProbeProgress)>
        run_probe;
    std::function<tl::expected<model::StreamSession, std::string>(const std::string& path)>
        import_capture;
    std::function<tl::expected<model::StreamSession, std::string>(const std::string& path)>
        open_session;
    std::function<tl::expected<exports::ExportedFile, std::string>(
        exports::ExportKind, const std::filesystem::path&, const model::StreamSession& session,
        const model::StreamSession* baseline)>
        write_export;
    std::function<tl::expected<std::vector<discovery::DiscoveredCamera>, std::string>(
        std::uint64_t timeout_ms)>
        discover_cameras;
};

// The scan window the worker gives the LAN discovery.
inline constexpr std::uint64_t kDiscoveryTimeoutMs = 1600;

// The engine's jobs: live probe, capture import, session files, exports and the
// LAN discovery.
[[nodiscard]] WorkerJobs engine_jobs();

}  // namespace ondrel::worker
