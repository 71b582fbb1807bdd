/*
 * Checks number and time formatting against exact expected texts. Doubles must come out as their
 * shortest round-trip digits, written in full without an exponent; time points must come out as
 * RFC 3339 text in UTC, either with a fraction of variable length and an offset or with fixed
 * milliseconds and Z.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/text/number_format.hpp"
#include "ondrel/text/time_format.hpp"

namespace ondrel::text {
namespace {

TEST(NumberFormat, ShortestRoundTripWithoutExponent) {
    const std::vector<std::pair<double, std::string>> cases = {
        {12.0, "12"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {33.333333333333336, "33.333333333333336"},
        {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"},
        {-2.5, "-2.5"},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // Comparing texts rather than values lets NaN be checked and keeps -0 apart from 0.
    for (const auto& [value, text] : cases) EXPECT_EQ(format_shortest(value), text) << text;
    // The largest double is about 1.8e308, which takes 309 digits before the point.
    EXPECT_EQ(format_shortest(std::numeric_limits<double>::max()).size(), 309u);
}

// The cast truncates to the tick of the system clock, so the cases with single nanoseconds need a
// clock that fine.
std::chrono::system_clock::time_point at(long long seconds, long long nanos) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos)));
}

TEST(TimeFormat, Rfc3339WithOffsetShortensTheFraction) {
    const long long t = 1714558830;  // 2024-05-01T10:20:30Z
    // The fraction has 0, 3, 6 or 9 digits, the fewest that lose nothing: 100'000'000 ns gives
    // .100, not .1.
    const std::vector<std::pair<long long, std::string>> cases = {
        {0, "2024-05-01T10:20:30+00:00"},
        {123'000'000, "2024-05-01T10:20:30.123+00:00"},
        {100'000'000, "2024-05-01T10:20:30.100+00:00"},
        {123'456'000, "2024-05-01T10:20:30.123456+00:00"},
        {123'456'789, "2024-05-01T10:20:30.123456789+00:00"},
        {1, "2024-05-01T10:20:30.000000001+00:00"},
    };
    for (const auto& [nanos, text] : cases) EXPECT_EQ(format_rfc3339_offset(at(t, nanos)), text);
    EXPECT_EQ(format_rfc3339_offset(at(0, 0)), "1970-01-01T00:00:00+00:00");
    EXPECT_EQ(format_rfc3339_offset(at(951782400, 0)), "2000-02-29T00:00:00+00:00");
    // This is half a second before the epoch, so the seconds must round down to 23:59:59 for the
    // fraction to stay positive.
    EXPECT_EQ(format_rfc3339_offset(at(-1, 500'000'000)), "1969-12-31T23:59:59.500+00:00");
}

TEST(TimeFormat, Rfc3339MillisecondsAndZ) {
    const long long t = 1714558830;
    // Digits past the millisecond are cut, not rounded, so .123999999 stays .123.
    EXPECT_EQ(format_rfc3339_millis_z(at(t, 123'999'999)), "2024-05-01T10:20:30.123Z");
    EXPECT_EQ(format_rfc3339_millis_z(at(t, 0)), "2024-05-01T10:20:30.000Z");
    EXPECT_EQ(format_rfc3339_millis_z(at(4102444799, 999'000'000)), "2099-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace ondrel::text
