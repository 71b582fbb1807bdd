/*
 * Formats system clock times as RFC 3339 text in UTC. Both formatters call split for the date, the
 * whole seconds and the nanoseconds left over, and differ in how they write the fraction and the
 * offset.
 */
#include "ondrel/text/time_format.hpp"

#include <fmt/format.h>

namespace ondrel::text {
namespace {

using std::chrono::nanoseconds;

struct Parts {
    std::string date_time;  // YYYY-MM-DDTHH:MM:SS
    long long nanos = 0;    // 0 .. 999999999
};

Parts split(std::chrono::system_clock::time_point time) {
    const auto ns = std::chrono::time_point_cast<nanoseconds>(time);
    // Floor rather than truncation keeps in_day from going negative before 1970: one millisecond
    // before the epoch becomes 1969-12-31T23:59:59 with 999000000 nanoseconds.
    const auto day = std::chrono::floor<std::chrono::days>(ns);
    const std::chrono::year_month_day ymd{day};
    const auto in_day = ns - day;
    const auto secs = std::chrono::floor<std::chrono::seconds>(in_day);
    const std::chrono::hh_mm_ss<std::chrono::seconds> hms{secs};
    Parts parts;
    parts.date_time =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                    hms.hours().count(), hms.minutes().count(), hms.seconds().count());
    parts.nanos = (in_day - secs).count();
    return parts;
}

}  // namespace

std::string format_rfc3339_offset(std::chrono::system_clock::time_point time) {
    const Parts parts = split(time);
    if (parts.nanos == 0) return parts.date_time + "+00:00";
    // The coarser unit is tried first, because whole milliseconds are whole microseconds too.
    // 5000000 ns gives ".005", 1500000 ns gives ".001500"; the zero padding keeps the digits in
    // their places.
    if (parts.nanos % 1'000'000 == 0)
        return fmt::format("{}.{:03}+00:00", parts.date_time, parts.nanos / 1'000'000);
    if (parts.nanos % 1'000 == 0)
        return fmt::format("{}.{:06}+00:00", parts.date_time, parts.nanos / 1'000);
    return fmt::format("{}.{:09}+00:00", parts.date_time, parts.nanos);
}

std::string format_rfc3339_millis_z(std::chrono::system_clock::time_point time) {
    const Parts parts = split(time);
    // Integer division cuts the fraction, so 999999999 ns gives ".999" and does not carry into the
    // seconds.
    return fmt::format("{}.{:03}Z", parts.date_time, parts.nanos / 1'000'000);
}

}  // namespace ondrel::text
