#pragma once

// Where the benchmarks that write files write them: ONDREL_BENCH_DIR picks
// the disk to measure on, the system's temporary directory otherwise.
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace ondrel::bench {

// The folder `name` there, created when missing.
inline std::filesystem::path bench_dir(std::string_view name) {
    const char* chosen = std::getenv("ONDREL_BENCH_DIR");
    std::filesystem::path dir =
        chosen != nullptr ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
    dir /= name;
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace ondrel::bench
