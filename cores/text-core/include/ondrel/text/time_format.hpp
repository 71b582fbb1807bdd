#pragma once

#include <chrono>
#include <string>

namespace ondrel::text {

// RFC 3339 in UTC with the offset written "+00:00". The fraction is shortened:
// none when the sub-second part is zero, otherwise 3, 6 or 9 digits, the fewest
// that hold it exactly: 2024-05-01T10:20:30.123+00:00.
std::string format_rfc3339_offset(std::chrono::system_clock::time_point time);

// RFC 3339 in UTC with exactly three fraction digits (truncated) and "Z":
// 2024-05-01T10:20:30.123Z.
std::string format_rfc3339_millis_z(std::chrono::system_clock::time_point time);

}  // namespace ondrel::text
