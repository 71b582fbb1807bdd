#pragma once

#include <string>

#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// A short Markdown summary of one session meant to be pasted into an AI
// assistant: verdict, key figures, top findings, handshake, SDP tracks and a
// closing request. Always valid UTF-8; ends with a newline.
[[nodiscard]] std::string build_ai_prompt(const model::StreamSession& session);

}  // namespace ondrel::exports
