// bench-links: engine-session engine-diagnosis json-core nlohmann_json::nlohmann_json
// Cost of the session's JSON form and of the diagnosis at the record bounds
// (25000 RTP packet records, 601 telemetry points, 360 access units), with a
// general-purpose JSON library on the same text as reference.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/json/json.hpp"
#include "ondrel/model/json_form.hpp"

namespace {

using namespace ondrel;

// Uses no random values or clock, so each call gives the same session and the benchmarks work on
// equal data.
model::StreamSession bounded_session() {
    model::StreamSession s = model::StreamSession::empty();
    s.session_id = "pcap-front-door-camera";
    s.video_spec.codec = "H264";
    s.video_spec.parameter_sets = {"SPS", "PPS"};
    // Counts from 1 so that the ids run from rtp-1 to rtp-25000, the numbering the packet_ids of
    // the access units use as well.
    for (std::uint32_t i = 1; i <= 25000; ++i) {
        model::RtpPacketRecord p;
        p.seq_index = i;
        p.id = "rtp-" + std::to_string(i);
        // The odd fractions give offsets with several decimals, so number formatting and parsing
        // have real digits to handle.
        p.offset_ms = i * 2.4001 + 0.137;
        p.track_id = "m0-pt96";
        p.ssrc = 0x00ABCDEF;
        p.payload_type = 96;
        p.sequence = static_cast<std::uint16_t>(4100 + i);
        // Integer division moves the timestamp on by 3600 every 70 packets: 90000 up to packet 69,
        // 93600 from packet 70.
        p.rtp_timestamp = 90000 + (i / 70) * 3600;
        p.marker = i % 70 == 0;
        p.payload_size = 1000 + (i * 37) % 400;
        // Sets the optional warning on 25 of the 25,000 records, so the text holds both forms.
        if (i % 997 == 0) p.warning = "sequence gap: expected 5101, got 5103, missing 2";
        s.rtp_packets.push_back(std::move(p));
    }
    // The bound is inclusive, giving 601 points 100 ms apart, from 0 to 60,000 ms.
    for (std::uint32_t i = 0; i <= 600; ++i) {
        s.telemetry.push_back(
            {i * 100.0, 4012.8 + i % 17, 1.25 + (i % 9) * 0.1, i % 50 == 0 ? 2u : 0u, 41});
    }
    for (std::uint64_t i = 0; i < 360; ++i) {
        model::AccessUnitFrame f;
        f.index = i;
        f.rtp_timestamp = static_cast<std::uint32_t>(90000 + i * 3600);
        f.offset_ms = static_cast<double>(i) * 40.0 + 0.25;
        // Units 0, 50, 100 and so on up to 350 are keyframes, 8 of the 360; the summary and the
        // parameter set flag below follow the same test.
        f.kind = i % 50 == 0 ? model::FrameKind::KeyframeIdr : model::FrameKind::PredictedP;
        f.total_bytes = 84000 + i;
        f.packet_count = 70;
        f.nal_summary = i % 50 == 0 ? "sps + pps + idr" : "non-idr";
        f.has_parameter_set = i % 50 == 0;
        // Unit 0 lists rtp-1 to rtp-70, unit 1 rtp-71 to rtp-140. These many short strings are a
        // large share of the text.
        for (std::uint64_t k = 0; k < 70; ++k)
            f.packet_ids.push_back("rtp-" + std::to_string(i * 70 + k + 1));
        if (i % 90 == 0) f.warnings.push_back("H264 FU-A fragment incomplete");
        s.access_units.push_back(std::move(f));
    }
    s.rtp_metrics.push_back(
        {"ssrc-00abcdef", "m0-pt96", 0x00ABCDEF, 96, 25000, 100, 0, 0, 0.4, 3.5, 4000, 5000});
    s.metadata = {{"capture.format", "pcapng"}, {"capture.packet_count", "26012"}};
    return s;
}

const std::string& session_text() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and later calls cost next to nothing.
    static const std::string text = model::session_to_json(bounded_session());
    return text;
}

// Call this after the timing loop, when iterations() holds the full count. Reading and writing are
// both measured against the size of session_text, so their byte rates share one basis.
void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * session_text().size()));
}

void BM_SessionToJson(benchmark::State& state) {
    const auto session = bounded_session();
    for (auto _ : state) benchmark::DoNotOptimize(model::session_to_json(session));
    set_bytes(state);
}
BENCHMARK(BM_SessionToJson)->Unit(benchmark::kMillisecond);

void BM_SessionFromJson(benchmark::State& state) {
    const std::string& text = session_text();
    for (auto _ : state) {
        auto session = model::session_from_json(text);
        if (!session) {
            // An error marks the benchmark as skipped, and returning at once keeps the empty
            // result from being dereferenced below.
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(session->rtp_packets.data());
    }
    set_bytes(state);
}
BENCHMARK(BM_SessionFromJson)->Unit(benchmark::kMillisecond);

void BM_GenericValue(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(json::parse_value(session_text()));
    set_bytes(state);
}
BENCHMARK(BM_GenericValue)->Unit(benchmark::kMillisecond);

void BM_ReferenceParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(session_text()));
    set_bytes(state);
}
BENCHMARK(BM_ReferenceParse)->Unit(benchmark::kMillisecond);

void BM_ReferenceDump(benchmark::State& state) {
    // Parsed before the loop, so only the dump is timed.
    const auto parsed = nlohmann::json::parse(session_text());
    for (auto _ : state) benchmark::DoNotOptimize(parsed.dump(2));
    set_bytes(state);
}
BENCHMARK(BM_ReferenceDump)->Unit(benchmark::kMillisecond);

// Sets no byte rate, because the diagnosis works on the session in memory and not on its text.
void BM_DiagnoseSession(benchmark::State& state) {
    const auto session = bounded_session();
    for (auto _ : state) benchmark::DoNotOptimize(diagnosis::diagnose_session(session));
}
BENCHMARK(BM_DiagnoseSession)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
