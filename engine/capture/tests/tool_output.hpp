#pragma once

// What an outside tool (tshark, ffprobe) says of a file, for tests that hold
// the import against it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <ondrel/process/child.hpp>
#include <ondrel/process/file_descriptor.hpp>

namespace ondrel::capture::testing {

// The standard output of `program` run with `args`; none when it is not
// installed or did not end well.
inline std::optional<std::string> tool_output(const std::string& program,
                                              std::vector<std::string> args) {
    if (!process::find_in_path(program)) return std::nullopt;
    process::SpawnRequest request;
    request.program = program;
    request.args = std::move(args);
    request.out = process::Stdio::pipe;
    auto child = process::spawn(request);
    if (!child) return std::nullopt;
    std::string out;
    std::vector<std::byte> buffer(std::size_t{1} << 16);
    while (true) {
        const auto n = process::read_some(child->stdout_pipe().get(), buffer);
        if (!n || *n == 0) break;
        out.append(reinterpret_cast<const char*>(buffer.data()), *n);
    }
    const auto status = child->wait();
    if (!status || !status->success()) return std::nullopt;
    return out;
}

// A file in the temporary directory that is removed with this value.
class TemporaryFile {
  public:
    TemporaryFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("ondrel-" + std::to_string(::getpid()) + "-" + name)) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace ondrel::capture::testing
