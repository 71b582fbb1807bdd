#pragma once

#include <string>

namespace ondrel::text {

// Measured values in texts a person reads, at the precision the measure has
// rather than the binary noise of a double, trailing zeros dropped. Files
// that are read back (JSON, sessions) keep format_shortest.
// NaN and infinities read "—".

// Milliseconds: one decimal below 1000, whole from 1000 up (75.10500000000002
// -> "75.1", 142.0 -> "142", 1234.5 -> "1235").
[[nodiscard]] std::string readable_ms(double ms);
// Percentages, the same way as milliseconds (15.000001 -> "15").
[[nodiscard]] std::string readable_percent(double percent);
// Bit rates in kbps: whole from 100 up, one decimal below (2110.684 -> "2111",
// 96.43 -> "96.4").
[[nodiscard]] std::string readable_kbps(double kbps);
// Sizes in KB: one decimal (36.750977 -> "36.8", 60.0 -> "60").
[[nodiscard]] std::string readable_kilobytes(double kilobytes);

}  // namespace ondrel::text
