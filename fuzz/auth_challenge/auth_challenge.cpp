// Any header value: a parsed challenge answers every request, or refuses it
// only for the reasons the caller can see.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ondrel/rtsp/auth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rtsp = ondrel::rtsp;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto challenge = rtsp::parse_auth_challenge(text);
    // Input that does not parse is a normal outcome; the rules below apply to parsed challenges.
    // Each abort() marks a broken rule as a crash for the fuzzer.
    if (!challenge) return 0;
    const auto value =
        rtsp::build_authorization(*challenge, "DESCRIBE", "rtsp://cam/live", "user", "pw", 3);
    // A Basic challenge must be answered whatever its parameters hold.
    if (std::holds_alternative<rtsp::BasicChallenge>(*challenge)) {
        if (!value || !value->starts_with("Basic ")) std::abort();
        return 0;
    }
    const auto& params = std::get<rtsp::DigestChallenge>(*challenge).params;
    // A Digest challenge must be answered exactly when both realm and nonce are present.
    const bool answerable = params.contains("realm") && params.contains("nonce");
    if (value.has_value() != answerable) std::abort();
    if (value && !value->starts_with("Digest username=\"user\", realm=\"")) std::abort();
    // An empty user name must be refused, even when the challenge is answerable.
    if (rtsp::build_authorization(*challenge, "DESCRIBE", "rtsp://cam/live", "", "pw", 3))
        std::abort();
    return 0;
}
