#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ondrel/rtsp_testing/scripted_server.hpp"

namespace ondrel::rtsp_testing {

// Why an Authorization value is no valid answer for these credentials to this
// request; absent when it is one. Digest answers are recomputed from their
// own parameters (algorithm, -sess, qop, nc, cnonce), independently of the
// client's code.
[[nodiscard]] std::optional<std::string> authorization_problem(
    const std::optional<std::string>& value, std::string_view method, std::string_view uri,
    const Credentials& credentials);

}  // namespace ondrel::rtsp_testing
