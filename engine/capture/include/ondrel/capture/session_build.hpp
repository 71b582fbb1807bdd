#pragma once

#include <ondrel/model/session.hpp>

#include "ondrel/capture/session_draft.hpp"

namespace ondrel::capture {

// Turns a finished draft into a diagnosed session: access units, telemetry,
// stream metrics and the video spec are derived here. Never fails.
model::StreamSession build_session(SessionDraft draft);

}  // namespace ondrel::capture
