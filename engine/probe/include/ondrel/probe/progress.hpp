#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ondrel::probe {

// The stage a progress report belongs to.
enum class ProbePhase : std::uint8_t {
    Connecting = 0,
    Handshake = 1,
    Tcp = 2,
    Udp = 3,
    Analysis = 4,  // the window's own display while a file is analysed
};

// Progress of a probe job: message, RTP packets so far, fraction 0..1, stage.
// Never blocks; a report may be dropped.
using ProbeProgress = std::function<void(std::string_view message, std::uint64_t packets,
                                         float fraction, ProbePhase phase)>;

}  // namespace ondrel::probe
