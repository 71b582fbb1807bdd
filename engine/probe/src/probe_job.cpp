/*
 * Turns one probe request into one or two recorded sessions. A fixed transport needs a single run
 * of probe_run; AutoDual runs TCP first and UDP second, each for its own share of the time, and
 * merges the two outcomes. run_probe_job_blocking wraps the coroutine for callers without an event
 * loop: it drives a private io_context on the calling thread and turns exceptions into error text.
 */
#include "ondrel/probe/probe_job.hpp"

#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <ondrel/diagnosis/dual_transport_merge.hpp>
#include <ondrel/model/summaries.hpp>

#include "ondrel/probe/probe_run.hpp"

namespace ondrel::probe {

namespace {

// Gives a lone run the same result shape as a dual one, with the secondary session left empty.
ProbeJobResult single_leg(tl::expected<model::StreamSession, std::string> leg) {
    if (!leg) return tl::unexpected(std::move(leg.error()));
    return ProbeJobSessions{std::move(*leg), std::nullopt};
}

}  // namespace

asio::awaitable<ProbeJobResult> probe_job(ProbeConfig config, CancelToken cancel,
                                          ProbeProgress progress) {
    // Passed as a named value: g++ 12 destroys a default argument of a
    // coroutine twice.
    const StunCheck stun;
    switch (config.transport) {
        case model::Transport::Tcp:
            co_return single_leg(
                co_await probe_run(std::move(config), cancel, progress, false, stun));
        case model::Transport::Udp:
            co_return single_leg(
                co_await probe_run(std::move(config), cancel, progress, true, stun));
        case model::Transport::AutoDual:
            break;
    }

    // Both legs get the same length, worked out from the whole probe duration.
    const std::uint16_t leg_seconds = auto_dual_leg_seconds(config.probe_duration_secs);
    if (progress) progress("Auto-probing TCP interleaved transport...", 0, 0.15F, ProbePhase::Tcp);
    ProbeConfig tcp_config = config;
    tcp_config.probe_duration_secs = leg_seconds;
    // A failed TCP leg does not end the job. Its error stays in `tcp` and goes to the merge
    // together with the UDP outcome.
    auto tcp = co_await probe_run(std::move(tcp_config), cancel, progress, false, stun);
    // Checked between the legs so that a cancelled job does not go on to open the UDP connection.
    if (cancel.is_cancelled()) co_return tl::unexpected(std::string("cancelled"));

    if (progress) {
        progress("Auto-probing UDP unicast transport...", tcp ? model::total_rtp_packets(*tcp) : 0,
                 0.6F, ProbePhase::Udp);
    }
    ProbeConfig udp_config = config;
    udp_config.probe_duration_secs = leg_seconds;
    auto udp = co_await probe_run(std::move(udp_config), cancel, progress, true, stun);

    auto merged = diagnosis::merge_dual_transport(std::move(tcp), std::move(udp));
    if (!merged) co_return tl::unexpected(std::move(merged.error()));
    co_return ProbeJobSessions{std::move(merged->primary), std::move(merged->secondary)};
}

ProbeJobResult run_probe_job_blocking(const ProbeConfig& config, CancelToken cancel,
                                      ProbeProgress progress) {
    // Held in an optional so that a failing constructor can be caught here, and so that the
    // context can be destroyed before the function ends.
    std::optional<asio::io_context> runtime;
    try {
        runtime.emplace(1);
    } catch (const std::system_error& error) {
        return tl::unexpected(
            fmt::format("could not initialize async network runtime: {}", error.code().message()));
    }
    std::optional<ProbeJobResult> result;
    // Stands when the coroutine throws something not derived from std::exception, or when run()
    // returns before the handler was called.
    std::string failure = "the probe ended without a result";
    asio::co_spawn(*runtime, probe_job(config, std::move(cancel), std::move(progress)),
                   [&](std::exception_ptr error, ProbeJobResult value) {
                       if (!error) {
                           result = std::move(value);
                           return;
                       }
                       try {
                           std::rethrow_exception(error);
                       } catch (const std::exception& thrown) {
                           failure = thrown.what();
                       } catch (...) {
                       }
                   });
    runtime->run();
    // Destroys any handlers still queued while `result` and `failure`, which the completion
    // handler refers to, are alive.
    runtime.reset();
    if (!result) return tl::unexpected(std::move(failure));
    return std::move(*result);
}

}  // namespace ondrel::probe
