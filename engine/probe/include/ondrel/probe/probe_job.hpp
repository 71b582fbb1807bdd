#pragma once

#include <algorithm>
#include <cstdint>

#include <asio/awaitable.hpp>

#include "ondrel/probe/cancel_token.hpp"
#include "ondrel/probe/job_result.hpp"
#include "ondrel/probe/probe_config.hpp"
#include "ondrel/probe/progress.hpp"

namespace ondrel::probe {

// Seconds each leg of an auto-dual probe captures.
[[nodiscard]] constexpr std::uint16_t auto_dual_leg_seconds(std::uint16_t duration_secs) {
    return static_cast<std::uint16_t>(std::clamp(duration_secs / 2, 1, 15));
}

// The probe the config asks for: one run over its transport, or in auto-dual
// mode a TCP leg then a UDP leg with their verdicts merged.
[[nodiscard]] asio::awaitable<ProbeJobResult> probe_job(ProbeConfig config, CancelToken cancel,
                                                        ProbeProgress progress);

// probe_job on a single-threaded runtime of its own, made for this job on the
// calling thread and released when it ends.
[[nodiscard]] ProbeJobResult run_probe_job_blocking(const ProbeConfig& config, CancelToken cancel,
                                                    ProbeProgress progress);

}  // namespace ondrel::probe
