// Reads arbitrary text as settings; whatever reads must write back to a text
// that reads to equal settings and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/settings/settings_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrel::settings;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = parse_settings_json(text);
    if (!settings) return 0;
    const std::string written = serialize_settings(*settings);
    const auto again = parse_settings_json(written);
    if (!again || !(*again == *settings) || serialize_settings(*again) != written) std::abort();
    return 0;
}
