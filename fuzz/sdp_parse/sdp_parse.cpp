// Arbitrary session descriptions through the track model. The first line of
// the input, when there is one, is used as the Content-Base header.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <ondrel/rtsp/sdp.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    std::optional<std::string_view> content_base;
    std::string_view sdp = input;
    if (newline != std::string_view::npos && input.starts_with("base:")) {
        content_base = input.substr(5, newline - 5);
        sdp = input.substr(newline + 1);
    }
    auto tracks =
        ondrel::rtsp::parse_sdp_tracks(sdp, "rtsp://192.0.2.10/live", content_base, std::nullopt);
    if (tracks) {
        for (const auto& track : *tracks) {
            if (track.fmtp) (void)ondrel::rtsp::parse_fmtp_params(*track.fmtp);
        }
    }
    return 0;
}
