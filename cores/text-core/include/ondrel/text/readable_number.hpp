#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace ondrel::text {

// Every number in a text a person reads is written here; files that are read
// back (JSON, sessions) keep format_shortest. What is not a number, NaN and
// both infinities, reads "—" in every form.

// "{:.N}": `decimals` decimals of the exact binary value, ties to even, the
// text fmt's "{:.Nf}" gives: format_fixed(2.345, 2) -> "2.35" (2.345 is above
// the tie), format_fixed(-0.04, 1) -> "-0.0".
[[nodiscard]] std::string format_fixed(double value, int decimals);
// The same with a sign always, for changes: "+1.5", "-1.5", "+0.0".
[[nodiscard]] std::string format_fixed_signed(double value, int decimals);
// format_fixed written into `out`, nothing allocated: the length written,
// the text cut at the end of `out` when it is longer.
[[nodiscard]] std::size_t format_fixed_to(std::span<char> out, double value, int decimals);

// "{}" of a value that is not measured, such as a chart's round axis top or an
// offset already rounded to whole milliseconds: the shortest text that reads
// back, without exponent or a trailing ".0" (2.5 -> "2.5", 575.0 -> "575").
[[nodiscard]] std::string plain_number(double value);

// Measured values, at the precision the measure has rather than the binary
// noise of a double, trailing zeros dropped.

// Milliseconds: one decimal below 1000, whole from 1000 up, ties to even
// (75.10500000000002 -> "75.1", 142.0 -> "142", 1234.5 -> "1234").
[[nodiscard]] std::string readable_ms(double ms);
// Percentages, the same way as milliseconds (15.000001 -> "15").
[[nodiscard]] std::string readable_percent(double percent);
// Bit rates in kbps: whole from 100 up, one decimal below (2110.684 -> "2111",
// 96.43 -> "96.4").
[[nodiscard]] std::string readable_kbps(double kbps);

}  // namespace ondrel::text
