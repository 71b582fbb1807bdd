// Credential extraction and redaction on any text: never a crash, and the
// sanitised form is the same whichever entry point produced it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ondrel/rtsp/redaction.hpp"

using namespace ondrel::rtsp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const UrlCredentials credentials = extract_url_credentials(text);
    if (credentials.sanitized_url != sanitize_url(text)) std::abort();
    static_cast<void>(percent_decode(text));
    static_cast<void>(redact_log_tokens(text));
    static_cast<void>(render_redacted_message(text));
    return 0;
}
