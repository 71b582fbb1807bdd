// Opens session files from arbitrary bytes, current envelope and legacy form.
// Whatever opens must save and open again to the same session.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <ondrel/diagnosis/session_file_open.hpp>
#include <ondrel/model/session_file.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::chrono::system_clock::time_point now{std::chrono::seconds{1700000000}};
    const auto session = ondrel::diagnosis::open_session_bytes(bytes, "fuzz.odsession", now);
    if (!session) return 0;
    const auto saved = ondrel::model::encode_session_file(*session, now);
    if (!saved) std::abort();
    const auto again = ondrel::diagnosis::open_session_bytes(*saved, "fuzz.odsession", now);
    if (!again || !(*again == *session)) std::abort();
    return 0;
}
