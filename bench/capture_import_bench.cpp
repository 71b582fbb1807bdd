// bench-links: engine-capture
//
// Imports two large loopback captures (about 60 s of 1080p H.264 at 8 Mbit/s,
// RTP interleaved on TCP and over UDP) and, on the same files, times a plain
// read of the file and `tshark -r FILE -q -z rtp,streams`. Peak memory of the
// import and of tshark is measured in child processes (ru_maxrss).
//
// The captures are recorded on first use by make_large_captures.sh into
// $ONDREL_BENCH_CAPTURES (default /tmp/ondrel-bench-captures); they are not
// committed. A 2 GB capture is then made there by repeating the records of the
// UDP one, to show that the import's memory does not grow with the file.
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
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/capture/capture_import.hpp"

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
        default:
            return capture_dir() + "/huge-udp.pcap";
    }
}

constexpr std::uint64_t kHugeBytes = std::uint64_t{2} << 30;

// Repeats the records of the UDP capture until the file reaches 2 GB.
bool make_huge_capture() {
    if (fs::exists(capture_path(2)) && fs::file_size(capture_path(2)) >= kHugeBytes) return true;
    std::ifstream in(capture_path(1), std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(capture_path(1))));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in || bytes.size() <= 24) return false;
    std::ofstream out(capture_path(2), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), 24);
    std::uint64_t written = 24;
    while (written < kHugeBytes && out) {
        out.write(bytes.data() + 24, static_cast<std::streamsize>(bytes.size() - 24));
        written += bytes.size() - 24;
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
    if (!ready || which != 2) return ready;
    static const bool huge = make_huge_capture();
    return huge;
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

void BM_Tshark(benchmark::State& state, int which) {
    if (skip_without_captures(state, which)) return;
    ChildRun run;
    for (auto _ : state) {
        run = in_child([&] {
            return exec_quietly({"tshark", "-r", capture_path(which), "-q", "-z", "rtp,streams"});
        });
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
std::vector<std::string> tshark_command(int which) {
    return {"tshark", "-r", capture_path(which), "-q", "-z", "rtp,streams"};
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--import-only")
        return ondrel::capture::import_capture_file(argv[2]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
