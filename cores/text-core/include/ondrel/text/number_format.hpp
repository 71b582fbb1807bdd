#pragma once

#include <string>

namespace ondrel::text {

// Numbers in files that are read back (PDF objects, and the forms JSON and
// session files follow); every number a person reads is in readable_number.hpp.

// The shortest decimal text that reads back to the same double, in fixed
// notation without exponent: 12 -> "12", 0.1 -> "0.1", 1e21 -> "1000000000000000000000".
// NaN is "NaN", infinities "inf" and "-inf".
std::string format_shortest(double value);

}  // namespace ondrel::text
