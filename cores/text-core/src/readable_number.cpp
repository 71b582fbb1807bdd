#include "ondrel/text/readable_number.hpp"

#include <cmath>

#include "ondrel/text/number_format.hpp"

namespace ondrel::text {
namespace {

// `decimals` decimals, ties to even, then without trailing zeros or a bare
// point; a value that rounds to zero loses its sign.
std::string trimmed(double value, int decimals) {
    if (!std::isfinite(value)) return "—";
    std::string out = format_fixed(value, decimals);
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

// One decimal below `whole_from`, none from there up.
std::string tenths_below(double value, double whole_from) {
    return trimmed(value, std::fabs(value) < whole_from ? 1 : 0);
}

}  // namespace

std::string readable_ms(double ms) {
    return tenths_below(ms, 1000.0);
}

std::string readable_percent(double percent) {
    return tenths_below(percent, 1000.0);
}

std::string readable_kbps(double kbps) {
    return tenths_below(kbps, 100.0);
}

std::string readable_kilobytes(double kilobytes) {
    return trimmed(kilobytes, 1);
}

}  // namespace ondrel::text
