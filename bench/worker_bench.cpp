// bench-links: platform-worker
// Progress events through the worker's queues: a probe job reports as fast as
// it can while this thread drains without blocking, as the window does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "ondrel/worker/worker.hpp"

namespace {

using namespace ondrel;

void BM_WorkerProgressThroughput(benchmark::State& state) {
    const auto reports = static_cast<std::uint64_t>(state.range(0));
    worker::WorkerJobs jobs;
    jobs.run_probe = [reports](const probe::ProbeConfig&, probe::CancelToken,
                               probe::ProbeProgress progress) {
        for (std::uint64_t i = 0; i < reports; ++i)
            progress("Capturing media...", i, 0.5f, probe::ProbePhase::Tcp);
        return probe::ProbeJobResult(probe::ProbeJobSessions{model::StreamSession{}, std::nullopt});
    };
    worker::WorkerHandle handle = worker::start_worker(nullptr, jobs);
    std::uint64_t received = 0;
    std::uint64_t sequence = 0;
    for (auto _ : state) {
        if (!worker::submit_job(
                handle, worker::WorkerRequest{worker::WorkerRequest::Probe{{1, ++sequence}, {}}}))
            state.SkipWithError("submit refused");
        for (;;) {
            auto event = handle.events.try_recv();
            if (!event) continue;
            if (event->body.index() != 0) break;
            ++received;
        }
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
    state.counters["delivered"] =
        static_cast<double>(received) / static_cast<double>(reports * state.iterations());
}
BENCHMARK(BM_WorkerProgressThroughput)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The event queue alone, lossless: a thread sends progress events with the
// blocking send while this one takes them with the blocking receive.
void BM_EventQueueLossless(benchmark::State& state) {
    constexpr std::uint64_t kEvents = 100000;
    std::uint64_t received = 0;
    for (auto _ : state) {
        auto [sender, receiver] = worker::make_channel<worker::WorkerEvent>(worker::kEventCapacity);
        std::thread producer([&sender = sender] {
            for (std::uint64_t i = 0; i < kEvents; ++i) {
                static_cast<void>(sender.send(worker::WorkerEvent{worker::WorkerEvent::Progress{
                    {1, 1}, "Capturing media...", i, 0.5f, probe::ProbePhase::Tcp}}));
            }
            sender = worker::Sender<worker::WorkerEvent>{};
        });
        while (receiver.recv()) ++received;
        producer.join();
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EventQueueLossless)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
