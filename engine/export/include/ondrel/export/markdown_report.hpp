#pragma once

#include <string>

#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// The summary prompt, an A/B table against `baseline` when one is given (it
// may be null), and the verification recipes as shell blocks.
[[nodiscard]] std::string render_markdown_report(const model::StreamSession& session,
                                                 const model::StreamSession* baseline);

}  // namespace ondrel::exports
