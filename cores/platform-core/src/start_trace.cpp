#include "ondrel/platform/start_trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ondrel::platform {

bool start_traced() noexcept {
    static const bool traced = [] {
        const char* value = std::getenv("ONDREL_TRACE_START");
        return value != nullptr && *value != '\0';
    }();
    return traced;
}

void trace_start(std::string_view step, std::string_view detail) noexcept {
    if (!start_traced()) return;
    // The wall clock, which the launching script reads too.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // One write per line, so lines from two threads do not mix.
    std::fprintf(stderr, "ondrel-start %lld.%09ld %.*s%s%.*s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec, static_cast<int>(step.size()), step.data(), detail.empty() ? "" : " ",
                 static_cast<int>(detail.size()), detail.data());
}

}  // namespace ondrel::platform
