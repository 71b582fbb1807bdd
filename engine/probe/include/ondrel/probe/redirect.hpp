#pragma once

#include <cstdint>

#include <ondrel/url/url.hpp>

namespace ondrel::probe {

// The port a live probe connects to when the URL names none.
inline constexpr std::uint16_t kRtspDefaultPort = 554;

// Whether the credentials given with `given` may go on to a redirect target:
// only while it names the same host and port, so a server cannot send the
// probe elsewhere to collect them.
[[nodiscard]] bool keeps_credentials_across_redirect(const url::Url& given, const url::Url& target);

}  // namespace ondrel::probe
