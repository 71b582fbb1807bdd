#pragma once

#include <string_view>

namespace ondrel::platform {

// With ONDREL_TRACE_START set to anything but empty, the program writes each
// step of its start, and then each frame it draws, to standard error as
// "ondrel-start <seconds since the epoch> <step> [detail]", so that a script
// can time them against its own launch (bench/xvfb_start.sh). Unset, nothing
// is written and a call costs the test of one flag.
[[nodiscard]] bool start_traced() noexcept;
void trace_start(std::string_view step, std::string_view detail = {}) noexcept;

}  // namespace ondrel::platform
