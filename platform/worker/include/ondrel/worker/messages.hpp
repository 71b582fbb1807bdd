#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <ondrel/discovery/discovered_camera.hpp>
#include <ondrel/export/export_kind.hpp>
#include <ondrel/model/session.hpp>
#include <ondrel/probe/cancel_token.hpp>
#include <ondrel/probe/probe_config.hpp>
#include <ondrel/probe/progress.hpp>

namespace ondrel::worker {

using probe::CancelToken;
using probe::ProbePhase;

// Identity of one job, chosen by the window and echoed in every event of the
// job so that stale events can be dropped. The worker never reads it.
struct JobTicket {
    std::uint64_t generation = 0;
    std::uint64_t sequence = 0;

    friend bool operator==(const JobTicket&, const JobTicket&) = default;
};

// Sessions travel as owned heap objects: moved between the threads, never copied.
using SessionBox = std::unique_ptr<model::StreamSession>;

// A job for the worker.
struct WorkerRequest {
    struct Probe {
        JobTicket ticket;
        probe::ProbeConfig config;
    };
    struct ImportCapture {
        JobTicket ticket;
        std::string path;
    };
    struct OpenSession {
        JobTicket ticket;
        std::string path;
    };
    struct WriteExport {
        JobTicket ticket;
        exports::ExportKind kind = exports::ExportKind::Json;
        std::string path;
        SessionBox session;
        SessionBox baseline;  // the pinned baseline; may be empty
    };
    struct DiscoverCameras {
        JobTicket ticket;
    };

    std::variant<Probe, ImportCapture, OpenSession, WriteExport, DiscoverCameras> body;
};

// A message from the worker; every job ends with exactly one final event
// (anything but Progress).
struct WorkerEvent {
    struct Progress {
        JobTicket ticket;
        std::string message;
        std::uint64_t packets = 0;
        float fraction = 0.0f;
        ProbePhase phase = ProbePhase::Connecting;
    };
    struct SessionReady {
        JobTicket ticket;
        SessionBox session;
        SessionBox second;  // the other leg of an auto-dual probe; may be empty
    };
    struct ExportWritten {
        JobTicket ticket;
        std::string path;
        std::uint64_t bytes = 0;
    };
    struct CamerasDiscovered {
        JobTicket ticket;
        std::vector<discovery::DiscoveredCamera> cameras;
    };
    struct Failed {
        JobTicket ticket;
        std::string message;
    };
    struct Cancelled {
        JobTicket ticket;
    };

    std::variant<Progress, SessionReady, ExportWritten, CamerasDiscovered, Failed, Cancelled> body;
};

[[nodiscard]] JobTicket ticket_of(const WorkerRequest& request);
[[nodiscard]] JobTicket ticket_of(const WorkerEvent& event);

// Why a job was refused.
enum class SubmitError : std::uint8_t {
    Busy = 0,          // four jobs already wait
    Disconnected = 1,  // the worker is stopped or never started
};

// "Busy" or "Disconnected".
[[nodiscard]] std::string_view submit_error_text(SubmitError error);

}  // namespace ondrel::worker
