/*
 * Turns a system clock time into fixed-width UTC text by splitting it into a calendar day and the
 * time since that day's midnight.
 */
#include "clock_text.hpp"

#include <fmt/format.h>

namespace ondrel::media {

std::string format_utc_millis(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto millis = floor<milliseconds>(when);
    // Floor keeps the remainder non-negative before 1970: -1 ms gives 1969-12-31 and 23:59:59.999.
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss time{millis - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count(),
                       time.subseconds().count());
}

}  // namespace ondrel::media
