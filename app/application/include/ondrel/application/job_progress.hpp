#pragma once

#include <cstdint>
#include <string>

#include "ondrel/probe/progress.hpp"

namespace ondrel::application {

// Progress of the running probe or file import, as the status line shows it.
struct JobProgress {
    std::string message;
    std::uint64_t packets = 0;  // RTP packets so far
    float fraction = 0.0f;      // 0..1
    probe::ProbePhase phase = probe::ProbePhase::Connecting;

    friend bool operator==(const JobProgress&, const JobProgress&) = default;
};

}  // namespace ondrel::application
