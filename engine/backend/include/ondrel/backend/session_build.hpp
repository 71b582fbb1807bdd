#pragma once

#include <ondrel/model/session.hpp>

#include "ondrel/backend/session_draft.hpp"

namespace ondrel::backend {

// Turns a finished draft into a diagnosed session: access units, telemetry,
// stream metrics and the video spec are derived here. Never fails.
model::StreamSession build_session(SessionDraft draft);

}  // namespace ondrel::backend
