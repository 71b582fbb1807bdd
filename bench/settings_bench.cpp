// bench-links: app-settings
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_dir.hpp"
#include "ondrel/settings/settings_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ondrel::settings;

// A full window's worth: 64 saved cameras and a full recent list.
Settings large_settings() {
    Settings s;
    for (int i = 0; i < 64; ++i) {
        const auto n = std::to_string(i + 1);
        s.saved_cameras.push_back(
            {"cam-" + n, "Camera " + n + " \u00b7 loading dock",
             "rtsp://10.0.1." + n + ":554/Streaming/Channels/101", "admin",
             ondrel::model::Transport::Tcp,
             i % 2 == 0 ? std::optional<std::string>("Hikvision") : std::nullopt});
    }
    for (int i = 0; i < 8; ++i) {
        add_recent_source(s, SourceKind::PcapFile, "capture-" + std::to_string(i) + ".pcapng",
                          "/home/user/captures/capture-" + std::to_string(i) + ".pcapng",
                          ondrel::model::Transport::AutoDual);
    }
    return s;
}

fs::path bench_file() {
    return ondrel::bench::bench_dir("ondrel-settings-bench") / "settings.json";
}

void clean_up(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(file.parent_path(), ignored);  // only when empty
}

void BM_SettingsSave(benchmark::State& state) {
    const Settings s = large_settings();
    SettingsStore store(bench_file());
    for (auto _ : state) {
        if (!store.save(s)) std::abort();
    }
    clean_up(bench_file());
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor a crash-safe save cannot go below: the same bytes written in
// place and flushed once.
void BM_PlainWriteFsyncSameBytes(benchmark::State& state) {
    const std::string text = serialize_settings(large_settings());
    const auto path = bench_file().replace_filename("plain.json");
    fs::create_directories(path.parent_path());
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd) != 0) {
            std::abort();
        }
        ::close(fd);
    }
    clean_up(path);
}
BENCHMARK(BM_PlainWriteFsyncSameBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SettingsLoad(benchmark::State& state) {
    SettingsStore store(bench_file());
    if (!store.save(large_settings())) std::abort();
    for (auto _ : state) {
        auto loaded = store.load();
        if (!loaded || !loaded->has_value()) std::abort();
        benchmark::DoNotOptimize(loaded);
    }
    clean_up(bench_file());
}
BENCHMARK(BM_SettingsLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SettingsParse(benchmark::State& state) {
    const std::string text = serialize_settings(large_settings());
    state.counters["file_bytes"] = static_cast<double>(text.size());
    for (auto _ : state) benchmark::DoNotOptimize(parse_settings_json(text));
}
BENCHMARK(BM_SettingsParse)->Unit(benchmark::kMicrosecond);

void BM_SettingsSerialize(benchmark::State& state) {
    const Settings s = large_settings();
    for (auto _ : state) benchmark::DoNotOptimize(serialize_settings(s));
}
BENCHMARK(BM_SettingsSerialize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
