// Reads arbitrary text as a session; whatever reads must write back to a text
// that reads to an equal session and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/model/json_form.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto session = ondrel::model::session_from_json(text);
    if (!session) return 0;
    const std::string written = ondrel::model::session_to_json(*session);
    const auto again = ondrel::model::session_from_json(written);
    if (!again || !(*again == *session) || ondrel::model::session_to_json(*again) != written)
        std::abort();
    return 0;
}
