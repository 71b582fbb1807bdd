/*
 * Turns doubles into text for people, with a dash for anything not finite. The fixed forms go
 * through fmt, and plain_number through format_shortest. The readable forms pass tenths_below,
 * which picks the number of decimals, and then trimmed, which drops what carries no information.
 */
#include "ondrel/text/readable_number.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "ondrel/text/number_format.hpp"

namespace ondrel::text {
namespace {

constexpr std::string_view kNotANumber = "\u2014";

// `decimals` decimals, ties to even, then without trailing zeros or a bare
// point; a value that rounds to zero loses its sign.
std::string trimmed(double value, int decimals) {
    std::string out = format_fixed(value, decimals);
    if (!std::isfinite(value)) return out;
    // Zeros are dropped only after a point; without this check "1230" would become "123".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // For example -0.04 with one decimal goes from "-0.0" to "-0" and ends as "0".
    if (out == "-0") out = "0";
    return out;
}

// One decimal below `whole_from`, none from there up.
std::string tenths_below(double value, double whole_from) {
    // The limit is held against the unrounded size: 999.96 is still below 1000, becomes "1000.0"
    // and is trimmed to "1000".
    return trimmed(value, std::fabs(value) < whole_from ? 1 : 0);
}

}  // namespace

std::string format_fixed(double value, int decimals) {
    if (!std::isfinite(value)) return std::string(kNotANumber);
    // A negative count of decimals is taken as 0, since fmt throws on a negative precision.
    return fmt::format(FMT_COMPILE("{:.{}f}"), value, std::max(decimals, 0));
}

std::string format_fixed_signed(double value, int decimals) {
    if (!std::isfinite(value)) return std::string(kNotANumber);
    return fmt::format(FMT_COMPILE("{:+.{}f}"), value, std::max(decimals, 0));
}

std::size_t format_fixed_to(std::span<char> out, double value, int decimals) {
    if (!std::isfinite(value)) {
        const std::size_t n = std::min(out.size(), kNotANumber.size());
        std::copy_n(kNotANumber.data(), n, out.data());
        return n;
    }
    const auto written = fmt::format_to_n(out.data(), out.size(), FMT_COMPILE("{:.{}f}"), value,
                                          std::max(decimals, 0));
    // format_to_n reports the length of the full text even when it was cut, so the size is capped
    // to what was really written.
    return std::min(written.size, out.size());
}

std::string plain_number(double value) {
    if (!std::isfinite(value)) return std::string(kNotANumber);
    return format_shortest(value);
}

std::string readable_ms(double ms) {
    return tenths_below(ms, 1000.0);
}

std::string readable_percent(double percent) {
    return tenths_below(percent, 1000.0);
}

std::string readable_kbps(double kbps) {
    return tenths_below(kbps, 100.0);
}

}  // namespace ondrel::text
