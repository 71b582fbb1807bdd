#pragma once

#include <optional>
#include <string>

#include <ondrel/model/session.hpp>
#include <tl/expected.hpp>

namespace ondrel::probe {

// What a finished probe job hands back: the session, and the other leg's
// session when both legs of an auto-dual probe succeeded.
struct ProbeJobSessions {
    model::StreamSession session;
    std::optional<model::StreamSession> second;
};

using ProbeJobResult = tl::expected<ProbeJobSessions, std::string>;

}  // namespace ondrel::probe
