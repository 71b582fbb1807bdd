// bench-links: engine-capture
//
// Imports two large loopback captures (about 60 s of 1080p H.264 at 8 Mbit/s,
// RTP interleaved on TCP and over UDP) and, on the same files, times a plain
// read of the file and `tshark -r FILE -q -z rtp,streams`. Peak memory of the
// import and of tshark is measured in child processes (ru_maxrss).
//
// The captures are recorded on first use by make_large_captures.sh into
// $ONDREL_BENCH_CAPTURES (default /tmp/ondrel-bench-captures); they are not
// committed.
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
    return capture_dir() + (which == 0 ? "/large-tcp.pcap" : "/large-udp.pcap");
}

bool ensure_captures() {
    static const bool ready = [] {
        if (fs::exists(capture_path(0)) && fs::exists(capture_path(1))) return true;
        const fs::path script = fs::path(__FILE__).parent_path() / "make_large_captures.sh";
        const std::string command = "bash '" + script.string() + "' '" + capture_dir() + "' 60";
        std::fprintf(stderr, "recording the benchmark captures (about 70 s): %s\n",
                     command.c_str());
        return std::system(command.c_str()) == 0 && fs::exists(capture_path(0)) &&
               fs::exists(capture_path(1));
    }();
    return ready;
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

bool skip_without_captures(benchmark::State& state) {
    if (ensure_captures()) return false;
    state.SkipWithError("the large captures could not be recorded");
    return true;
}

void BM_Import(benchmark::State& state, int which) {
    if (skip_without_captures(state)) return;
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
    if (skip_without_captures(state)) return;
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
    if (skip_without_captures(state)) return;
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
    if (skip_without_captures(state)) return;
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

}  // namespace

BENCHMARK_MAIN();
