// Reads arbitrary text as the window-state file; whatever reads must write
// back to a text that reads to an equal state and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/window/state_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrel::window;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto state = decode_state(text);
    if (!state) return 0;
    const std::string written = encode_state(*state);
    const auto again = decode_state(written);
    if (!again || !(*again == *state) || encode_state(*again) != written) std::abort();
    return 0;
}
