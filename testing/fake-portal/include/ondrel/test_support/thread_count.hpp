#pragma once

#include <filesystem>
#include <system_error>

namespace ondrel::test_support {

// The number of threads of this process, to see that a chooser left none.
inline std::size_t process_thread_count() {
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

}  // namespace ondrel::test_support
