#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ondrel/rtsp/sdp_track.hpp>
#include <ondrel/url/url.hpp>
#include <tl/expected.hpp>

namespace ondrel::rtsp {

// One track per payload format of every media description, with control URLs
// resolved against Content-Base, else Content-Location, else the request URL.
// Bytes that are not UTF-8 read as U+FFFD.
// Fails only with "SDP parse failed: ..." or "invalid SDP base URL: ...".
[[nodiscard]] tl::expected<std::vector<SdpMediaTrack>, std::string> parse_sdp_tracks(
    std::string_view sdp, std::string_view request_url,
    std::optional<std::string_view> content_base, std::optional<std::string_view> content_location);

// The control attribute as an absolute URL: "*" is the base itself, an
// absolute URL stays as written, anything else is resolved against the base.
[[nodiscard]] std::optional<std::string> resolve_control_url(
    const url::Url& base, const std::optional<std::string>& control);

// "key=value; key=value" with lower-cased keys; a repeated key keeps the last value.
std::map<std::string, std::string> parse_fmtp_params(std::string_view fmtp);

// Whether a parameter set reads as standard Base64, padded or not.
bool is_valid_parameter_set_base64(std::string_view text);

}  // namespace ondrel::rtsp
