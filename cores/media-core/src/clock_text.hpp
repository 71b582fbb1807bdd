#pragma once

#include <chrono>
#include <string>

namespace ondrel::media {

// RFC 3339 UTC time with milliseconds and "Z", e.g. 2024-05-01T10:20:30.123Z.
std::string format_utc_millis(std::chrono::system_clock::time_point when);

}  // namespace ondrel::media
