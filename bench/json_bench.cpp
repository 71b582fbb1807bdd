// bench-links: json-core nlohmann_json::nlohmann_json
//
// A session-sized document (25000 RTP packet records, 360 access units, 601
// telemetry points) written and read by the JSON layer, with a general-purpose
// JSON library on the same text as reference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ondrel/json/json.hpp"

namespace {

// Builds one large synthetic session in memory and measures how fast ondrel::json writes it, reads
// it back into typed structs and parses it into a generic value, then times nlohmann::json parsing
// and dumping the same document. The EnumTexts and Record specialisations supply the key names and
// member pointers that connect the plain structs to the JSON layer. session() builds the data once
// and session_text() serialises it once, so the benchmarks share one constant object and one
// constant text. Throughput is iterations times the size of that text.
enum class Kind { Keyframe, ParameterSet, Predicted };

struct Packet {
    std::uint64_t seq_index = 0;
    std::string id;
    double offset_ms = 0;
    std::uint8_t channel = 0;
    std::optional<std::string> track_id;
    std::uint32_t ssrc = 0;
    std::uint8_t payload_type = 0;
    std::uint16_t sequence = 0;
    std::uint32_t rtp_timestamp = 0;
    bool marker = false;
    std::uint64_t payload_size = 0;
    // Set on every 997th packet, so 25 of the 25000 carry a warning and the others leave the
    // optional empty. track_id, by contrast, is set on all of them.
    std::optional<std::string> warning;
};

struct Frame {
    std::uint64_t index = 0;
    std::uint32_t rtp_timestamp = 0;
    double offset_ms = 0;
    Kind kind = Kind::Predicted;
    std::uint64_t total_bytes = 0;
    std::uint64_t packet_count = 0;
    std::string nal_summary;
    bool has_parameter_set = false;
    bool local_loss = false;
    bool gop_corrupted = false;
    bool fragment_incomplete = false;
    std::vector<std::string> packet_ids;
    std::vector<std::string> warnings;
};

struct Telemetry {
    double offset_ms = 0;
    double bitrate_kbps = 0;
    double jitter_ms = 0;
    std::uint32_t lost_packets = 0;
    std::uint32_t packet_count = 0;
};

struct Session {
    std::string session_id;
    double duration_ms = 0;
    std::vector<Packet> rtp_packets;
    std::vector<Telemetry> telemetry;
    std::vector<Frame> access_units;
    std::map<std::string, std::string> metadata;
};

}  // namespace

namespace ondrel::json {
// The specialisations below must be declared before the first use that would instantiate the
// templates for these types, which is why they stand between the structs and the functions that
// call to_json. Kind and the structs are in an unnamed namespace, yet can be named here because
// its members are visible throughout the same translation unit.
template <>
struct EnumTexts<Kind> {
    static constexpr std::array values = {enum_text(Kind::Keyframe, "keyframe-idr"),
                                          enum_text(Kind::ParameterSet, "parameter-set"),
                                          enum_text(Kind::Predicted, "predicted-p")};
};
// Each entry pairs a JSON key with a pointer to member. The list is kept by hand, so a member
// added to the struct also needs an entry here to take part in the measured document.
template <>
struct Record<Packet> {
    static constexpr auto fields = std::tuple{
        field("seq_index", &Packet::seq_index),         field("id", &Packet::id),
        field("offset_ms", &Packet::offset_ms),         field("channel", &Packet::channel),
        field("track_id", &Packet::track_id),           field("ssrc", &Packet::ssrc),
        field("payload_type", &Packet::payload_type),   field("sequence", &Packet::sequence),
        field("rtp_timestamp", &Packet::rtp_timestamp), field("marker", &Packet::marker),
        field("payload_size", &Packet::payload_size),   field("warning", &Packet::warning)};
};
template <>
struct Record<Frame> {
    static constexpr auto fields =
        std::tuple{field("index", &Frame::index),
                   field("rtp_timestamp", &Frame::rtp_timestamp),
                   field("offset_ms", &Frame::offset_ms),
                   field("kind", &Frame::kind),
                   field("total_bytes", &Frame::total_bytes),
                   field("packet_count", &Frame::packet_count),
                   field("nal_summary", &Frame::nal_summary),
                   field("has_parameter_set", &Frame::has_parameter_set),
                   field("local_loss", &Frame::local_loss),
                   field("gop_corrupted", &Frame::gop_corrupted),
                   field("fragment_incomplete", &Frame::fragment_incomplete),
                   field("packet_ids", &Frame::packet_ids),
                   field("warnings", &Frame::warnings)};
};
template <>
struct Record<Telemetry> {
    static constexpr auto fields = std::tuple{
        field("offset_ms", &Telemetry::offset_ms), field("bitrate_kbps", &Telemetry::bitrate_kbps),
        field("jitter_ms", &Telemetry::jitter_ms), field("lost_packets", &Telemetry::lost_packets),
        field("packet_count", &Telemetry::packet_count)};
};
template <>
struct Record<Session> {
    static constexpr auto fields = std::tuple{
        field("session_id", &Session::session_id),     field("duration_ms", &Session::duration_ms),
        field("rtp_packets", &Session::rtp_packets),   field("telemetry", &Session::telemetry),
        field("access_units", &Session::access_units), field("metadata", &Session::metadata)};
};
}  // namespace ondrel::json

namespace {

// Every value is computed from the loop index or fixed, with no random source, so each run
// measures the same document.
Session make_session() {
    Session s;
    s.session_id = "pcap-front-door-camera";
    s.duration_ms = 60012.345;
    s.rtp_packets.reserve(25000);
    for (std::uint64_t i = 1; i <= 25000; ++i) {
        Packet p;
        p.seq_index = i;
        p.id = "rtp-" + std::to_string(i);
        // Gives offsets with several decimals, so number formatting and parsing get realistic
        // work: packet 1 is at 2.5371 ms and packet 25000 at 60002.637 ms, inside duration_ms.
        p.offset_ms = static_cast<double>(i) * 2.4001 + 0.137;
        p.channel = 0;
        p.track_id = "m0-pt96";
        p.ssrc = 0x00ABCDEF;
        p.payload_type = 96;
        // The largest value is 4100 + 25000 = 29100, which fits in 16 bits, so the sequence does
        // not wrap.
        p.sequence = static_cast<std::uint16_t>(4100 + i);
        // The integer division holds the timestamp for 70 packets and then adds 3600: i = 69 gives
        // 90000, i = 70 gives 93600.
        p.rtp_timestamp = static_cast<std::uint32_t>(90000 + (i / 70) * 3600);
        p.marker = i % 70 == 0;
        // Spreads the sizes over 1000 to 1399: i = 1 gives 1037, and i = 11 gives 1007 because 407
        // % 400 is 7.
        p.payload_size = 1000 + (i * 37) % 400;
        if (i % 997 == 0) {
            p.warning = "RTP sequence gap: expected 5101, got 5103";
        }
        s.rtp_packets.push_back(std::move(p));
    }
    // The bound is inclusive, which makes 601 points from 0 to 60000 ms.
    for (std::uint32_t i = 0; i <= 600; ++i) {
        // The values are positional and must follow the member order of Telemetry. Loss is 2 at
        // every 50th point and 0 elsewhere.
        s.telemetry.push_back(
            {i * 100.0, 4012.8 + i % 17, 1.25 + (i % 9) * 0.1, i % 50 == 0 ? 2u : 0u, 41});
    }
    for (std::uint64_t i = 0; i < 360; ++i) {
        Frame f;
        f.index = i;
        f.rtp_timestamp = static_cast<std::uint32_t>(90000 + i * 3600);
        f.offset_ms = static_cast<double>(i) * 40.0 + 0.25;
        // Frames 0, 50, 100 and so on up to 350 are keyframes, 8 of the 360. ParameterSet is not
        // used by this data.
        f.kind = i % 50 == 0 ? Kind::Keyframe : Kind::Predicted;
        f.total_bytes = 84000 + i;
        f.packet_count = 70;
        f.nal_summary = i % 50 == 0 ? "sps + pps + idr" : "non-idr";
        f.has_parameter_set = i % 50 == 0;
        for (std::uint64_t k = 0; k < 70; ++k) {
            // The + 1 matches packet ids that start at 1: frame 0 lists rtp-1 to rtp-70, frame 1
            // starts at rtp-71.
            f.packet_ids.push_back("rtp-" + std::to_string(i * 70 + k + 1));
        }
        if (i % 90 == 0) {
            f.warnings.push_back("H264 FU-A fragment incomplete");
        }
        s.access_units.push_back(std::move(f));
    }
    s.metadata = {{"capture.format", "pcapng"}, {"capture.packet_count", "26012"}};
    return s;
}

// The function-local static is built on the first call and shared afterwards. Callers fetch it
// before their timing loop so that the construction is not measured.
const Session& session() {
    static const Session s = make_session();
    return s;
}

// The first call also triggers session() if nothing has built it yet.
const std::string& session_text() {
    static const std::string text = ondrel::json::to_json(session());
    return text;
}

void BM_OurWrite(benchmark::State& state) {
    const Session& s = session();
    for (auto _ : state) {
        std::string text = ondrel::json::to_json(s);
        benchmark::DoNotOptimize(text.data());
    }
    // session_text() is called after the loop, so the extra serialisation it may do is not part of
    // the measured time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * session_text().size()));
}
BENCHMARK(BM_OurWrite)->Unit(benchmark::kMillisecond);

void BM_OurTypedRead(benchmark::State& state) {
    const std::string& text = session_text();
    for (auto _ : state) {
        auto s = ondrel::json::from_json<Session>(text);
        // A failed read ends the benchmark with an error. The return leaves before
        // SetBytesProcessed, so no throughput is set for it.
        if (!s) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(s->rtp_packets.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OurTypedRead)->Unit(benchmark::kMillisecond);

void BM_OurGenericValue(benchmark::State& state) {
    const std::string& text = session_text();
    for (auto _ : state) {
        auto v = ondrel::json::parse_value(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OurGenericValue)->Unit(benchmark::kMillisecond);

void BM_ReferenceParse(benchmark::State& state) {
    const std::string& text = session_text();
    for (auto _ : state) {
        // Builds the whole document tree, and throws on malformed text where from_json hands back
        // a result to test.
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceParse)->Unit(benchmark::kMillisecond);

void BM_ReferenceDump(benchmark::State& state) {
    // Parsed once outside the loop, so only dump is timed.
    const auto j = nlohmann::json::parse(session_text());
    for (auto _ : state) {
        std::string text = j.dump(2);
        benchmark::DoNotOptimize(text.data());
    }
    // The rate uses the size of session_text(), as BM_OurWrite does, and not the length of the
    // string dumped here with two-space indentation.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * session_text().size()));
}
BENCHMARK(BM_ReferenceDump)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
