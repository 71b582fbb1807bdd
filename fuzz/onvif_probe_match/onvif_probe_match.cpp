// A datagram from any host on the LAN goes through the answer scanner: it must
// neither crash nor give a camera whose fields break the scanner's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/discovery/probe_match.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool trimmed_and_not_empty(std::string_view text) {
    return !text.empty() && ondrel::text::trim(text).size() == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace d = ondrel::discovery;
    // The scan cuts datagrams at 8192 bytes and decodes them this way.
    if (size > 8192) size = 8192;
    const std::string text = ondrel::text::decode_utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(data), size));

    for (std::string_view tag : {"XAddrs", "Scopes"}) {
        if (const auto inner = d::extract_xml_text(text, tag)) {
            check(trimmed_and_not_empty(*inner));
            check(inner->size() <= text.size());
        }
    }
    const std::string decoded = d::decode_onvif_scope_value(text);
    check(decoded.size() <= text.size());
    check(decoded.empty() || trimmed_and_not_empty(decoded));

    if (const auto camera = d::parse_probe_match(text, "192.0.2.1")) {
        check(!camera->host.empty());
        check(std::string_view(camera->rtsp_url).starts_with("rtsp://" + camera->host + ":554/"));
        if (camera->xaddr) {
            check(trimmed_and_not_empty(*camera->xaddr));
            check(ondrel::text::split_white_space(*camera->xaddr).size() == 1);
        }
    }
    return 0;
}
