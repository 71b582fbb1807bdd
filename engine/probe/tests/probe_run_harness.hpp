#pragma once

// Runs one probe_run on a runtime of its own and keeps its progress reports.

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>

#include "ondrel/probe/probe_run.hpp"

namespace ondrel::probe::probe_testing {

using namespace std::chrono_literals;

struct Report {
    std::string message;
    std::uint64_t packets = 0;
    float fraction = 0.0F;
    ProbePhase phase = ProbePhase::Connecting;
};

struct RunOutcome {
    std::optional<tl::expected<model::StreamSession, std::string>> result;
    std::vector<Report> reports;

    [[nodiscard]] std::string error() const {
        if (!result) return "(unfinished)";
        return *result ? std::string("(session)") : result->error();
    }
    // The session; fails the test when there is none.
    [[nodiscard]] const model::StreamSession& session() const {
        static const model::StreamSession kNone;
        if (!result || !*result) {
            ADD_FAILURE() << "no session: " << error();
            return kNone;
        }
        return **result;
    }
};

inline ProbeConfig config_for(std::string url, std::uint16_t seconds = 1) {
    ProbeConfig config;
    config.url = std::move(url);
    config.connect_timeout_ms = 3000;
    config.probe_duration_secs = seconds;
    return config;
}

inline RunOutcome run_probe(ProbeConfig config, bool udp, StunCheck stun = StunCheck(),
                            CancelToken cancel = {}) {
    asio::io_context io(1);
    RunOutcome run;
    const ProbeProgress progress = [&run](std::string_view message, std::uint64_t packets,
                                          float fraction, ProbePhase phase) {
        run.reports.push_back(Report{std::string(message), packets, fraction, phase});
    };
    asio::co_spawn(
        io, probe_run(std::move(config), cancel, progress, udp, std::move(stun)),
        [&run](std::exception_ptr error, tl::expected<model::StreamSession, std::string> value) {
            if (!error) run.result = std::move(value);
        });
    io.run_for(40s);
    return run;
}

inline const model::DiagnosticFinding* find_finding(const model::StreamSession& session,
                                                    std::string_view id) {
    for (const auto& finding : session.findings) {
        if (finding.id == id) return &finding;
    }
    return nullptr;
}

// The server's problems once its thread has read what the probe last wrote
// (the TEARDOWN is written without waiting for an answer).
inline std::vector<std::string> settled_problems(const rtsp_testing::ScriptedServer& server) {
    for (int tries = 0; tries < 100 && !server.problems().empty(); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    return server.problems();
}

}  // namespace ondrel::probe::probe_testing
