// bench-links: app-live process-core
// Soak of the live wall engine: sixteen cameras watched at 10 frames a second
// (decoders stood in for by this program itself, started as "ffmpeg"), a UI
// loop copying statuses and new frames at 60 Hz, and every camera stopped and
// started again each third of the run. Reports our own CPU time per frame
// delivered (the decoders' time is theirs), resident memory early, late and
// at peak, and what is left after stop_all: threads, descriptors, children.
// LIVE_SOAK_SECS shortens or lengthens the run (default 60).
#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/live/monitor.hpp"

namespace {

using namespace ondrel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The decoder stand-in: raw frames at 10 a second until the reader goes away.
int run_as_decoder(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "-version") == 0) return 0;
    std::vector<char> frame(live::kFrameBytes, 0x40);
    auto next = std::chrono::steady_clock::now();
    for (unsigned k = 0;; ++k) {
        frame[0] = static_cast<char>(k);
        for (std::size_t at = 0; at < frame.size();) {
            const ssize_t n = write(1, frame.data() + at, frame.size() - at);
            if (n <= 0) return 0;
            at += static_cast<std::size_t>(n);
        }
        next += 100ms;
        std::this_thread::sleep_until(next);
    }
}

std::size_t count_entries(const char* dir) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++count;
    }
    return count;
}

std::size_t count_children() {
    const pid_t self = getpid();
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == self) {
            ++count;
        }
    }
    return count;
}

double status_kib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key));
    }
    return 0;
}

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_SixteenCamerasSoak(benchmark::State& state) {
    const char* env = std::getenv("LIVE_SOAK_SECS");
    const auto run_for = std::chrono::seconds(env ? std::atoi(env) : 60);
    constexpr int kCameras = 16;
    constexpr int kPhases = 3;

    for (auto _ : state) {
        const std::size_t threads_before = count_entries("/proc/self/task");
        const std::size_t fds_before = count_entries("/proc/self/fd");
        const std::size_t children_before = count_children();
        std::uint64_t frames = 0;
        std::uint64_t copies = 0;
        std::uint64_t reconnects = 0;
        double rss_early = 0;
        double rss_late = 0;
        const double cpu_start = cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        {
            live::LiveVideoMonitor monitor([] {});
            if (!monitor.ffmpeg_available()) {
                state.SkipWithError("the decoder stand-in did not start");
                return;
            }
            // What a UI keeps: one frame per camera, refreshed when a newer one exists.
            std::vector<live::VideoFrame> shown(kCameras);
            std::vector<std::string> ids;
            for (int i = 0; i < kCameras; ++i) ids.push_back("cam-" + std::to_string(i));
            for (int phase = 0; phase < kPhases; ++phase) {
                for (int i = 0; i < kCameras; ++i) {
                    monitor.start_watching(ids[static_cast<std::size_t>(i)],
                                           "rtsp://127.0.0.1/stub",
                                           i % 2 ? model::Transport::Udp : model::Transport::Tcp);
                    shown[static_cast<std::size_t>(i)].seq = 0;
                }
                const auto phase_end = start + run_for * (phase + 1) / kPhases;
                while (std::chrono::steady_clock::now() < phase_end) {
                    const auto statuses = monitor.statuses();
                    benchmark::DoNotOptimize(statuses);
                    for (int i = 0; i < kCameras; ++i) {
                        auto& frame = shown[static_cast<std::size_t>(i)];
                        if (monitor.copy_frame_since(ids[static_cast<std::size_t>(i)], frame.seq,
                                                     frame)) {
                            ++copies;
                        }
                    }
                    if (rss_early == 0 && std::chrono::steady_clock::now() - start > run_for / 6) {
                        rss_early = status_kib("VmRSS:");
                    }
                    std::this_thread::sleep_for(16ms);
                }
                rss_late = status_kib("VmRSS:");  // still watching: the run's last figure
                for (const auto& [id, status] : monitor.statuses()) {
                    frames += status.frames_total;
                    reconnects += status.attempt;
                }
                monitor.stop_all();
            }
        }
        const double cpu = cpu_seconds() - cpu_start;
        // Readers end once their killed decoders are reaped; give them a moment.
        const auto settle_end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < settle_end &&
               (count_entries("/proc/self/task") > threads_before || count_children() > 0)) {
            std::this_thread::sleep_for(20ms);
        }
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["ui_copies"] = static_cast<double>(copies);
        state.counters["reconnects"] = static_cast<double>(reconnects);
        state.counters["cpu_ms_per_frame"] =
            frames ? cpu * 1000.0 / static_cast<double>(frames) : 0;
        state.counters["rss_early_MiB"] = rss_early / 1024.0;
        state.counters["rss_late_MiB"] = rss_late / 1024.0;
        // The kernel updates the high-water mark lazily; the samples may top it.
        state.counters["rss_peak_MiB"] =
            std::max({status_kib("VmHWM:"), rss_early, rss_late}) / 1024.0;
        state.counters["threads_left"] = static_cast<double>(count_entries("/proc/self/task")) -
                                         static_cast<double>(threads_before);
        state.counters["fds_left"] =
            static_cast<double>(count_entries("/proc/self/fd")) - static_cast<double>(fds_before);
        state.counters["children_left"] =
            static_cast<double>(count_children()) - static_cast<double>(children_before);
    }
}
BENCHMARK(BM_SixteenCamerasSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (fs::path(argv[0]).filename() == "ffmpeg") return run_as_decoder(argc, argv);
    // Start the stand-in as "ffmpeg" from a folder put first on PATH.
    const fs::path dir = fs::temp_directory_path() / ("live-soak-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), dir / "ffmpeg");
    const char* path = std::getenv("PATH");
    setenv("PATH", (dir.string() + ":" + (path ? path : "")).c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(dir);
    return 0;
}
