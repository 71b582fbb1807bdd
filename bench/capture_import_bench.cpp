// bench-links: engine-capture engine-session
//
// Imports two large loopback captures (about 60 s of 1080p H.264 at 8 Mbit/s,
// RTP interleaved on TCP and over UDP) and, on the same files, times a plain
// read of the file and `tshark -r FILE -q -z rtp,streams` with the RTSP port
// decoded as RTSP (without it tshark finds no RTP in either capture). Peak
// memory of the import and of tshark is measured in child processes
// (ru_maxrss).
//
// The captures are recorded on first use by make_large_captures.sh into
// $ONDREL_BENCH_CAPTURES (default /tmp/ondrel-bench-captures); they are not
// committed. Two 2 GB captures are then made there by repeating the records
// of each, to show that the import's memory does not grow with the file: the
// TCP one with its sequence numbers moved on by what each direction carried,
// so the repeats continue the connection instead of retransmitting it.
//
// The *Process benchmarks time whole processes side by side: this program
// run as `capture_import_bench --import-only FILE`, `tshark -q -z rtp,streams`
// and `cat FILE > /dev/null`.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/bytes/byte_reader.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/model/json_form.hpp"
#include "ondrel/model/session_file.hpp"
#include "ondrel/pcap/capture.hpp"
#include "ondrel/pcap/capture_stream.hpp"

namespace {

namespace fs = std::filesystem;

std::string capture_dir() {
    const char* dir = std::getenv("ONDREL_BENCH_CAPTURES");
    return dir ? dir : "/tmp/ondrel-bench-captures";
}

std::string capture_path(int which) {
    switch (which) {
        case 0:
            return capture_dir() + "/large-tcp.pcap";
        case 1:
            return capture_dir() + "/large-udp.pcap";
        case 2:
            return capture_dir() + "/huge-udp.pcap";
        default:
            return capture_dir() + "/huge-tcp.pcap";
    }
}

constexpr std::uint64_t kHugeBytes = std::uint64_t{2} << 30;
constexpr std::size_t kFileHeader = 24;
constexpr std::size_t kRecordHeader = 16;

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fs::file_size(path)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) bytes.clear();
    return bytes;
}

std::uint32_t load_le32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
void store_le32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void store_be32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The transport of an Ethernet/IPv4 record (the loopback captures are
// Ethernet): where its header and its payload start, and the payload's length.
struct Transport {
    bool tcp = false;
    std::size_t header = 0;
    std::size_t payload = 0;
    std::size_t length = 0;
};
std::optional<Transport> transport_of(std::span<const std::uint8_t> frame) {
    if (frame.size() < 14 + 20 || frame[12] != 0x08 || frame[13] != 0x00) return std::nullopt;
    const std::size_t ip = 14;
    const std::size_t ihl = static_cast<std::size_t>(frame[ip] & 0x0F) * 4;
    const std::uint8_t protocol = frame[ip + 9];
    if ((frame[ip] >> 4) != 4 || (protocol != 6 && protocol != 17)) return std::nullopt;
    const std::size_t header = ip + ihl;
    const std::size_t ip_end =
        std::min(frame.size(), ip + ondrel::bytes::load_be16(&frame[ip + 2]));
    if (frame.size() < header + (protocol == 6 ? 20 : 8)) return std::nullopt;
    const std::size_t payload =
        protocol == 6 ? header + static_cast<std::size_t>(frame[header + 12] >> 4) * 4 : header + 8;
    if (payload > ip_end) return std::nullopt;
    return Transport{protocol == 6, header, payload, ip_end - payload};
}

// An RTP packet of the capture: where its sequence number sits (a record
// offset for UDP, a stream offset of its TCP direction for interleaved).
struct RtpSpot {
    std::uint64_t at = 0;
    std::uint32_t ssrc = 0;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
};

// How far a repeat moves each SSRC on: its sequence numbers and its clock
// continue where the capture ended, as a longer recording would.
struct StreamSpan {
    std::uint16_t first_sequence = 0;
    std::uint16_t last_sequence = 0;
    std::uint32_t first_timestamp = 0;
    std::uint32_t last_timestamp = 0;
    std::uint32_t step = 0;  // the last change of the timestamp seen
};

std::optional<RtpSpot> rtp_spot(std::span<const std::uint8_t> packet, std::uint64_t at) {
    if (packet.size() < 12 || (packet[0] >> 6) != 2) return std::nullopt;
    const std::uint8_t type = packet[1] & 0x7F;
    if (type >= 72 && type <= 76) return std::nullopt;  // RTCP
    return RtpSpot{at + 2, ondrel::bytes::load_be32(&packet[8]),
                   ondrel::bytes::load_be16(&packet[2]), ondrel::bytes::load_be32(&packet[4])};
}

// The interleaved RTP packets of one direction's byte stream, by stream offset.
void find_interleaved_rtp(std::span<const std::uint8_t> stream, std::vector<RtpSpot>& spots) {
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        if (stream[at] == '$') {
            const std::size_t length = ondrel::bytes::load_be16(&stream[at + 2]);
            if (at + 4 + length > stream.size()) return;
            if (const auto spot = rtp_spot(stream.subspan(at + 4, length), at + 4);
                spot && stream[at + 1] % 2 == 0) {
                spots.push_back(*spot);
            }
            at += 4 + length;
            continue;
        }
        // An RTSP message: its head, then a body of Content-Length bytes.
        const std::string_view text(reinterpret_cast<const char*>(&stream[at]), stream.size() - at);
        const std::size_t end = text.find("\r\n\r\n");
        if (end == std::string_view::npos) return;
        std::size_t body = 0;
        const std::string_view head = text.substr(0, end);
        for (const std::string_view name :
             {"Content-Length:", "Content-length:", "content-length:"}) {
            if (const std::size_t field = head.find(name); field != std::string_view::npos)
                body = std::strtoul(head.data() + field + name.size(), nullptr, 10);
        }
        at += end + 4 + body;
    }
}

void note_span(std::map<std::uint32_t, StreamSpan>& spans, const RtpSpot& spot) {
    auto [it, fresh] = spans.try_emplace(
        spot.ssrc, StreamSpan{spot.sequence, spot.sequence, spot.timestamp, spot.timestamp, 0});
    StreamSpan& span = it->second;
    if (fresh) return;
    span.last_sequence = spot.sequence;
    if (spot.timestamp != span.last_timestamp) span.step = spot.timestamp - span.last_timestamp;
    span.last_timestamp = spot.timestamp;
}

// Writes the sequence number and timestamp of `spot` moved on by `repeat`
// spans into the bytes of [begin, begin + bytes.size()) that hold them.
void move_on(const RtpSpot& spot, const StreamSpan& span, std::uint32_t repeat, std::uint64_t begin,
             std::span<std::uint8_t> bytes) {
    const auto sequences = static_cast<std::uint16_t>(span.last_sequence - span.first_sequence + 1);
    const std::uint32_t ticks = span.last_timestamp - span.first_timestamp + span.step;
    const auto sequence = static_cast<std::uint16_t>(spot.sequence + repeat * sequences);
    const std::uint32_t timestamp = spot.timestamp + repeat * ticks;
    const std::uint8_t moved[6] = {
        static_cast<std::uint8_t>(sequence >> 8),   static_cast<std::uint8_t>(sequence),
        static_cast<std::uint8_t>(timestamp >> 24), static_cast<std::uint8_t>(timestamp >> 16),
        static_cast<std::uint8_t>(timestamp >> 8),  static_cast<std::uint8_t>(timestamp)};
    for (std::uint64_t i = 0; i < 6; ++i) {
        const std::uint64_t at = spot.at + i;
        if (at >= begin && at < begin + bytes.size()) bytes[at - begin] = moved[i];
    }
}

// Repeats the records of a recorded capture until the file reaches 2 GB,
// each repeat later by the capture's length, as one longer recording of the
// same camera: RTP sequence numbers and timestamps continue, TCP segments
// move on by the bytes their direction carried, and SYN, FIN and RST are
// kept only the first time.
bool make_huge_capture(int from, int to) {
    if (fs::exists(capture_path(to)) && fs::file_size(capture_path(to)) >= kHugeBytes) return true;
    const std::vector<std::uint8_t> bytes = read_file(capture_path(from));
    if (bytes.size() <= kFileHeader) return false;
    struct Record {
        std::size_t at = 0;
        std::size_t length = 0;
        std::optional<Transport> transport;
        std::uint32_t direction = 0;  // the TCP ports, source first
        std::uint64_t stream_at = 0;  // where a TCP payload starts in its direction
        std::optional<RtpSpot> udp_rtp;
    };
    struct Direction {
        std::uint32_t first = 0;  // the sequence number of the first payload byte
        std::vector<std::uint8_t> stream;
        std::vector<RtpSpot> spots;
    };
    std::vector<Record> records;
    std::map<std::uint32_t, Direction> directions;
    std::map<std::uint32_t, StreamSpan> spans;
    std::uint32_t first_second = 0;
    std::uint32_t last_second = 0;
    for (std::size_t at = kFileHeader; at + kRecordHeader <= bytes.size();) {
        const std::uint32_t included = load_le32(&bytes[at + 8]);
        if (at + kRecordHeader + included > bytes.size()) break;
        const std::span<const std::uint8_t> frame(&bytes[at + kRecordHeader], included);
        if (records.empty()) first_second = load_le32(&bytes[at]);
        last_second = load_le32(&bytes[at]);
        Record record{at, kRecordHeader + included, transport_of(frame), 0, 0, std::nullopt};
        if (const auto& t = record.transport; t && t->tcp && t->length > 0) {
            record.direction = ondrel::bytes::load_be32(&frame[t->header]);
            const std::uint32_t seq = ondrel::bytes::load_be32(&frame[t->header + 4]);
            auto [it, fresh] = directions.try_emplace(record.direction, Direction{seq, {}, {}});
            Direction& d = it->second;
            record.stream_at = seq - d.first;
            // Loopback loses nothing: a segment that is not next is a repeat.
            if (record.stream_at == d.stream.size())
                d.stream.insert(
                    d.stream.end(), frame.begin() + static_cast<std::ptrdiff_t>(t->payload),
                    frame.begin() + static_cast<std::ptrdiff_t>(t->payload + t->length));
        } else if (t && !t->tcp) {
            record.udp_rtp = rtp_spot(frame.subspan(t->payload, t->length), t->payload);
            if (record.udp_rtp) note_span(spans, *record.udp_rtp);
        }
        records.push_back(record);
        at += kRecordHeader + included;
    }
    for (auto& [ports, d] : directions) {
        find_interleaved_rtp(d.stream, d.spots);
        for (const RtpSpot& spot : d.spots) note_span(spans, spot);
    }
    const std::uint32_t seconds = last_second - first_second + 1;
    std::ofstream out(capture_path(to), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), kFileHeader);
    std::uint64_t written = kFileHeader;
    std::vector<std::uint8_t> copy;
    for (std::uint32_t repeat = 0; written < kHugeBytes && out; ++repeat) {
        for (const Record& r : records) {
            copy.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(r.at + r.length));
            store_le32(copy.data(), load_le32(copy.data()) + repeat * seconds);
            const std::span<std::uint8_t> frame(copy.data() + kRecordHeader,
                                                copy.size() - kRecordHeader);
            if (repeat > 0 && r.udp_rtp)
                move_on(*r.udp_rtp, spans[r.udp_rtp->ssrc], repeat, 0, frame);
            if (repeat > 0 && r.transport && r.transport->tcp) {
                std::uint8_t* tcp = frame.data() + r.transport->header;
                if ((tcp[13] & 0x07) != 0) continue;  // SYN, FIN or RST
                const std::uint32_t ports = ondrel::bytes::load_be32(tcp);
                for (const std::uint32_t side : {ports, ports << 16 | ports >> 16}) {
                    const auto d = directions.find(side);
                    if (d == directions.end()) continue;
                    const auto moved = static_cast<std::uint32_t>(d->second.stream.size());
                    std::uint8_t* field = tcp + (side == ports ? 4 : 8);
                    store_be32(field, ondrel::bytes::load_be32(field) + repeat * moved);
                }
                if (const auto d = directions.find(ports);
                    d != directions.end() && r.transport->length) {
                    const auto payload = frame.subspan(r.transport->payload, r.transport->length);
                    const auto& spots = d->second.spots;
                    auto spot = std::lower_bound(
                        spots.begin(), spots.end(), r.stream_at,
                        [](const RtpSpot& s, std::uint64_t at) { return s.at + 6 <= at; });
                    for (; spot != spots.end() && spot->at < r.stream_at + payload.size(); ++spot)
                        move_on(*spot, spans[spot->ssrc], repeat, r.stream_at, payload);
                }
            }
            out.write(reinterpret_cast<const char*>(copy.data()),
                      static_cast<std::streamsize>(copy.size()));
            written += copy.size();
        }
    }
    return static_cast<bool>(out);
}

// The recorded captures, and the huge one only for the benchmarks that read it.
bool ensure_captures(int which) {
    static const bool ready = [] {
        if (fs::exists(capture_path(0)) && fs::exists(capture_path(1))) return true;
        const fs::path script = fs::path(__FILE__).parent_path() / "make_large_captures.sh";
        const std::string command = "bash '" + script.string() + "' '" + capture_dir() + "' 60";
        std::fprintf(stderr, "recording the benchmark captures (about 70 s): %s\n",
                     command.c_str());
        return std::system(command.c_str()) == 0 && fs::exists(capture_path(0)) &&
               fs::exists(capture_path(1));
    }();
    if (!ready || which < 2) return ready;
    static const bool huge_udp = make_huge_capture(1, 2);
    static const bool huge_tcp = make_huge_capture(0, 3);
    return which == 2 ? huge_udp : huge_tcp;
}

struct ChildRun {
    double seconds = 0.0;
    double max_rss_mb = 0.0;
    bool ok = false;
};

// Runs `work` in a child process (a function or an exec) and measures its wall
// time and peak resident memory.
ChildRun in_child(const std::function<int()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(work());
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {};
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

int exec_quietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 127;
    execvp(argv[0], argv.data());
    return 127;
}

double file_mb(int which) {
    return static_cast<double>(fs::file_size(capture_path(which))) / (1024.0 * 1024.0);
}

bool skip_without_captures(benchmark::State& state, int which) {
    if (ensure_captures(which)) return false;
    state.SkipWithError("the large captures could not be recorded");
    return true;
}

void BM_Import(benchmark::State& state, int which) {
    if (skip_without_captures(state, which)) return;
    std::size_t rtp = 0;
    for (auto _ : state) {
        auto session = ondrel::capture::import_capture_file(capture_path(which));
        if (!session) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        rtp = session->rtp_metrics.empty() ? 0 : session->rtp_metrics.back().packet_count;
        benchmark::DoNotOptimize(session);
    }
    state.counters["file_MB"] = file_mb(which);
    state.counters["rtp_packets"] = static_cast<double>(rtp);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(capture_path(which))));
}
BENCHMARK_CAPTURE(BM_Import, tcp, 0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Import, udp, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainRead(benchmark::State& state, int which) {
    if (skip_without_captures(state, which)) return;
    for (auto _ : state) {
        std::ifstream in(capture_path(which), std::ios::binary);
        std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(capture_path(which))));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_MB"] = file_mb(which);
}
BENCHMARK_CAPTURE(BM_PlainRead, tcp, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainRead, udp, 1)->Unit(benchmark::kMillisecond);

// Peak memory of one import in a fresh process.
void BM_ImportPeakMemory(benchmark::State& state, int which) {
    if (skip_without_captures(state, which)) return;
    ChildRun run;
    for (auto _ : state) {
        run = in_child(
            [&] { return ondrel::capture::import_capture_file(capture_path(which)) ? 0 : 1; });
        state.SetIterationTime(run.seconds);
    }
    if (!run.ok) state.SkipWithError("import failed");
    state.counters["max_rss_MB"] = run.max_rss_mb;
    state.counters["file_MB"] = file_mb(which);
}
BENCHMARK_CAPTURE(BM_ImportPeakMemory, tcp, 0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportPeakMemory, udp, 1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The server's port: where the capture's first SYN went.
std::optional<std::uint16_t> rtsp_port(int which) {
    auto stream = ondrel::pcap::CaptureStream::open(capture_path(which));
    if (!stream) return std::nullopt;
    for (;;) {
        auto packet = stream->next();
        if (!packet || !*packet) return std::nullopt;
        const auto flags = (*packet)->tcp_flags;
        if (!(*packet)->is_udp && (flags & ondrel::pcap::kTcpSyn) != 0 &&
            (flags & ondrel::pcap::kTcpAck) == 0) {
            return (*packet)->dst_port;
        }
    }
}

std::vector<std::string> tshark_command(int which) {
    static const std::optional<std::uint16_t> ports[] = {rtsp_port(0), rtsp_port(1)};
    std::vector<std::string> command{"tshark", "-r", capture_path(which),
                                     "-q",     "-z", "rtp,streams"};
    if (const auto port = ports[which % 2]) {
        command.insert(command.end(), {"-d", "tcp.port==" + std::to_string(*port) + ",rtsp"});
    }
    return command;
}

void BM_Tshark(benchmark::State& state, int which) {
    if (skip_without_captures(state, which)) return;
    ChildRun run;
    for (auto _ : state) {
        run = in_child([&] { return exec_quietly(tshark_command(which)); });
        state.SetIterationTime(run.seconds);
    }
    if (!run.ok) state.SkipWithError("tshark failed");
    state.counters["max_rss_MB"] = run.max_rss_mb;
    state.counters["file_MB"] = file_mb(which);
}
BENCHMARK_CAPTURE(BM_Tshark, tcp, 0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tshark, udp, 1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One whole process, started fresh each time: wall time and peak memory.
void run_process(benchmark::State& state, int which, std::vector<std::string> (*command)(int)) {
    if (skip_without_captures(state, which)) return;
    ChildRun run;
    for (auto _ : state) {
        run = in_child([&] { return exec_quietly(command(which)); });
        state.SetIterationTime(run.seconds);
        if (!run.ok) break;
    }
    if (!run.ok) state.SkipWithError("the process failed");
    state.counters["max_rss_MB"] = run.max_rss_mb;
    state.counters["file_MB"] = file_mb(which);
}

std::vector<std::string> import_command(int which) {
    return {fs::read_symlink("/proc/self/exe").string(), "--import-only", capture_path(which)};
}
std::vector<std::string> cat_command(int which) {
    return {"cat", capture_path(which)};
}

void BM_ImportProcess(benchmark::State& state, int which) {
    run_process(state, which, import_command);
}
void BM_TsharkProcess(benchmark::State& state, int which) {
    run_process(state, which, tshark_command);
}
void BM_CatProcess(benchmark::State& state, int which) {
    run_process(state, which, cat_command);
}
#define ONDREL_PROCESS_BENCH(name, iterations) \
    BENCHMARK_CAPTURE(name, tcp, 0)            \
        ->UseManualTime()                      \
        ->Iterations(iterations)               \
        ->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(name, udp, 1)            \
        ->UseManualTime()                      \
        ->Iterations(iterations)               \
        ->Unit(benchmark::kMillisecond)
ONDREL_PROCESS_BENCH(BM_ImportProcess, 9);
ONDREL_PROCESS_BENCH(BM_TsharkProcess, 5);
ONDREL_PROCESS_BENCH(BM_CatProcess, 9);
BENCHMARK_CAPTURE(BM_ImportProcess, huge_udp, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CatProcess, huge_udp, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportProcess, huge_tcp, 3)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CatProcess, huge_tcp, 3)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// What an import gives, written for a byte comparison between two builds:
// the session's JSON, its session file (saved at a fixed time) and its Annex B.
int write_outputs(const std::string& capture, const fs::path& dir) {
    auto session = ondrel::capture::import_capture_file(capture);
    if (!session) {
        std::fprintf(stderr, "%s: %s\n", capture.c_str(), session.error().c_str());
        return 1;
    }
    session->created_at = "import time";  // the one field that is the clock's
    const auto file = ondrel::model::encode_session_file(*session, {});
    if (!file) return 1;
    std::ofstream(dir / "session.json", std::ios::binary)
        << ondrel::model::session_to_json(*session);
    std::ofstream(dir / "session.odsession", std::ios::binary) << *file;
    std::ofstream(dir / "annexb.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(session->annex_b.data()),
               static_cast<std::streamsize>(session->annex_b.size()));
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--import-only")
        return ondrel::capture::import_capture_file(argv[2]) ? 0 : 1;
    if (argc == 4 && std::string(argv[1]) == "--write-outputs")
        return write_outputs(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
