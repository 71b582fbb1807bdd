#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ondrel/live/watch_status.hpp"
#include "ondrel/process/child.hpp"

namespace ondrel::live {

// Reads a child's error output to its end on a thread of its own, keeping
// only the first line, so the child never blocks on a full pipe.
class ErrorDrain {
  public:
    explicit ErrorDrain(process::FileDescriptor err);
    ~ErrorDrain();
    ErrorDrain(const ErrorDrain&) = delete;
    ErrorDrain& operator=(const ErrorDrain&) = delete;
    // Waits for the end of the output (call once the child is reaped).
    [[nodiscard]] std::optional<std::string> finish();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

struct RecorderProcess {
    std::string output_path;     // display form
    std::filesystem::path file;  // absolute
    process::Child child;
    std::chrono::steady_clock::time_point started;
    std::unique_ptr<ErrorDrain> errors;
};

// Asks the recorder to quit with "q" so the MP4 gets finished, then kills it
// when it has not ended within 20 × 50 ms. Returns its first error line.
std::optional<std::string> stop_recorder_process(RecorderProcess& recorder);

// Whether the recording at `file` holds media. Only a missing or empty file,
// or an MP4 whose boxes carry no sample data, holds none: any other file (a
// container the chosen name asked for) counts as written and is left alone.
[[nodiscard]] bool recording_holds_media(const std::filesystem::path& file);

// What a reaped recorder left: a file without media is removed.
[[nodiscard]] EndedRecording settle_recording(const RecorderProcess& recorder);

}  // namespace ondrel::live
