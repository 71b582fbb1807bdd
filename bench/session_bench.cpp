// bench-links: engine-model engine-backend
// Cost of the session's JSON form and of the diagnosis at the record bounds
// (25000 RTP packet records, 601 telemetry points, 360 access units).
#include <string>

#include <benchmark/benchmark.h>

#include "ondrel/backend/diagnosis.hpp"
#include "ondrel/model/json_form.hpp"

namespace {

using namespace ondrel;

model::StreamSession bounded_session() {
    model::StreamSession s = model::StreamSession::empty();
    s.video_spec.codec = "H264";
    s.video_spec.parameter_sets = {"SPS", "PPS"};
    for (std::uint32_t i = 0; i < 25000; ++i) {
        model::RtpPacketRecord p;
        p.seq_index = i + 1;
        p.id = "rtp-" + std::to_string(i + 1);
        p.offset_ms = i * 1.37;
        p.track_id = "m0-pt96";
        p.ssrc = 0x1234;
        p.payload_type = 96;
        p.sequence = static_cast<std::uint16_t>(i);
        p.rtp_timestamp = i * 3600;
        p.payload_size = 1400;
        if (i % 500 == 0) p.warning = "sequence gap: expected 1, got 3, missing 2";
        s.rtp_packets.push_back(std::move(p));
    }
    for (int i = 0; i < 601; ++i) s.telemetry.push_back({i * 100.0, 4100.5, 3.25, 1, 36});
    for (std::uint64_t i = 0; i < 360; ++i) {
        model::AccessUnitFrame f;
        f.index = i;
        f.offset_ms = static_cast<double>(i) * 40.0;
        f.nal_summary = "idr";
        f.packet_ids = {"rtp-1", "rtp-2", "rtp-3"};
        s.access_units.push_back(std::move(f));
    }
    s.rtp_metrics.push_back({"ssrc-00001234", "m0-pt96", 0x1234, 96, 25000, 100, 0, 0, 0.4, 3.5, 4000, 5000});
    return s;
}

void BM_SessionToJson(benchmark::State& state) {
    const auto session = bounded_session();
    for (auto _ : state) benchmark::DoNotOptimize(model::session_to_json(session));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model::session_to_json(session).size()));
}
BENCHMARK(BM_SessionToJson)->Unit(benchmark::kMillisecond);

void BM_SessionFromJson(benchmark::State& state) {
    const std::string text = model::session_to_json(bounded_session());
    for (auto _ : state) benchmark::DoNotOptimize(model::session_from_json(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SessionFromJson)->Unit(benchmark::kMillisecond);

void BM_DiagnoseSession(benchmark::State& state) {
    const auto session = bounded_session();
    for (auto _ : state) benchmark::DoNotOptimize(backend::diagnose_session(session));
}
BENCHMARK(BM_DiagnoseSession)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
