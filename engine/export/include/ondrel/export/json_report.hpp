#pragma once

#include <string>

#include <tl/expected.hpp>

#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// The machine-readable report: producer, verdict, the session in its stored
// JSON form and the summary prompt. `baseline` (may be null) is ignored.
// Errors read "serialize JSON report: {}".
[[nodiscard]] tl::expected<std::string, std::string> render_json_report(
    const model::StreamSession& session, const model::StreamSession* baseline);

}  // namespace ondrel::exports
