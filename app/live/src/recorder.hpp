#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
    std::string output_path;  // display form
    process::Child child;
    std::chrono::steady_clock::time_point started;
    std::unique_ptr<ErrorDrain> errors;
};

// Asks the recorder to quit with "q" so the MP4 gets finished, then kills it
// when it has not ended within 20 × 50 ms. Returns its first error line.
std::optional<std::string> stop_recorder_process(RecorderProcess& recorder);

}  // namespace ondrel::live
