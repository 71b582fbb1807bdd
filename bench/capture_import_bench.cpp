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

// Where the TCP header of an Ethernet/IPv4 record starts, and its payload
// length; nullopt for anything else (the loopback captures are Ethernet).
struct TcpSpot {
    std::size_t header = 0;
    std::uint32_t payload = 0;
};
std::optional<TcpSpot> tcp_spot(std::span<const std::uint8_t> frame) {
    if (frame.size() < 14 + 20 || frame[12] != 0x08 || frame[13] != 0x00) return std::nullopt;
    const std::size_t ip = 14;
    const std::size_t ihl = static_cast<std::size_t>(frame[ip] & 0x0F) * 4;
    if ((frame[ip] >> 4) != 4 || frame[ip + 9] != 6 || frame.size() < ip + ihl + 20)
        return std::nullopt;
    const std::size_t tcp = ip + ihl;
    const std::size_t data = tcp + static_cast<std::size_t>(frame[tcp + 12] >> 4) * 4;
    const std::size_t ip_end = ip + ondrel::bytes::load_be16(frame.data() + ip + 2);
    if (data > frame.size() || ip_end < data) return std::nullopt;
    return TcpSpot{tcp, static_cast<std::uint32_t>(std::min(ip_end, frame.size()) - data)};
}

// Repeats the records of a recorded capture until the file reaches 2 GB,
// each repeat later by the capture's length. TCP segments move on by the
// bytes their direction carried; SYN, FIN and RST are kept only the first
// time, so the repeats read as one long connection.
bool make_huge_capture(int from, int to) {
    if (fs::exists(capture_path(to)) && fs::file_size(capture_path(to)) >= kHugeBytes) return true;
    const std::vector<std::uint8_t> bytes = read_file(capture_path(from));
    if (bytes.size() <= kFileHeader) return false;
    struct Record {
        std::size_t at = 0;
        std::size_t length = 0;
    };
    std::vector<Record> records;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> advance;  // ports → first, end
    std::uint32_t first_second = 0;
    std::uint32_t last_second = 0;
    for (std::size_t at = kFileHeader; at + kRecordHeader <= bytes.size();) {
        const std::uint32_t included = load_le32(bytes.data() + at + 8);
        if (at + kRecordHeader + included > bytes.size()) break;
        const std::span<const std::uint8_t> frame(bytes.data() + at + kRecordHeader, included);
        if (records.empty()) first_second = load_le32(bytes.data() + at);
        last_second = load_le32(bytes.data() + at);
        if (const auto spot = tcp_spot(frame)) {
            const std::uint32_t ports = ondrel::bytes::load_be32(frame.data() + spot->header);
            const std::uint32_t seq = ondrel::bytes::load_be32(frame.data() + spot->header + 4);
            auto [it, fresh] = advance.try_emplace(ports, seq, seq);
            const std::uint32_t end = seq + spot->payload;
            if (static_cast<std::int32_t>(end - it->second.second) > 0) it->second.second = end;
        }
        records.push_back({at, kRecordHeader + included});
        at += kRecordHeader + included;
    }
    const std::uint32_t seconds = last_second - first_second + 1;
    std::ofstream out(capture_path(to), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), kFileHeader);
    std::uint64_t written = kFileHeader;
    std::vector<std::uint8_t> record;
    for (std::uint32_t repeat = 0; written < kHugeBytes && out; ++repeat) {
        for (const Record& r : records) {
            record.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(r.at + r.length));
            store_le32(record.data(), load_le32(record.data()) + repeat * seconds);
            const std::span<std::uint8_t> frame(record.data() + kRecordHeader,
                                                record.size() - kRecordHeader);
            if (const auto spot = tcp_spot(frame); spot && repeat > 0) {
                std::uint8_t* tcp = frame.data() + spot->header;
                if ((tcp[13] & 0x07) != 0) continue;  // SYN, FIN or RST
                const std::uint32_t ports = ondrel::bytes::load_be32(tcp);
                const std::uint32_t reversed = ports << 16 | ports >> 16;
                const auto own = advance.find(ports);
                const auto peer = advance.find(reversed);
                const std::uint32_t moved = own->second.second - own->second.first;
                store_be32(tcp + 4, ondrel::bytes::load_be32(tcp + 4) + repeat * moved);
                if (peer != advance.end()) {
                    const std::uint32_t acked = peer->second.second - peer->second.first;
                    store_be32(tcp + 8, ondrel::bytes::load_be32(tcp + 8) + repeat * acked);
                }
            }
            out.write(reinterpret_cast<const char*>(record.data()),
                      static_cast<std::streamsize>(record.size()));
            written += record.size();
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
