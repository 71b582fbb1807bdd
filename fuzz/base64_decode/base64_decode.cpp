// Whatever decodes must be the canonical encoding of its bytes, in both modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ondrel/base64/base64.hpp"

// Decodes the input once per padding mode and, where a mode accepts it, encodes the bytes again
// and compares that text with the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    namespace b64 = ondrel::base64;
    if (const auto bytes = b64::decode(text, b64::Padding::required)) {
        if (b64::encode(*bytes) != text) std::abort();
    }
    if (const auto bytes = b64::decode(text, b64::Padding::optional)) {
        const std::string again = b64::encode(*bytes);
        // The encoder may add padding that the input left out, so the input only has to be a
        // prefix: "QQ" comes back as "QQ==", and the tail must be '=' alone.
        if (again.compare(0, text.size(), text) != 0) std::abort();
        if (again.find_first_not_of('=', text.size()) != std::string::npos) std::abort();
    }
    return 0;
}
