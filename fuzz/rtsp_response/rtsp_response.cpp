// Any bytes: the response parser either fails with a text or yields a status
// line it could read, and the transcript record never keeps a secret header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ondrel/rtsp/message.hpp"
#include "ondrel/rtsp/redaction.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rtsp = ondrel::rtsp;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto response = rtsp::parse_rtsp_response(bytes)) {
        if (response->body.size() > size) std::abort();
    } else if (response.error().empty()) {
        std::abort();
    }
    const auto record =
        rtsp::build_exchange_record("rtsp-1", "server -> client", bytes, "DESCRIBE", "1");
    if (record.raw_redacted != rtsp::render_redacted_message(bytes)) std::abort();
    if (record.body_length > record.raw_redacted.size()) std::abort();
    if (record.warnings.empty() && record.cseq != "1") std::abort();
    for (const auto& [name, value] : record.headers) {
        if (rtsp::find_header({{name, value}}, "Authorization") && value != "<redacted>")
            std::abort();
    }
    return 0;
}
