#pragma once

#include <optional>
#include <string>

#include <tl/expected.hpp>

#include <ondrel/model/session.hpp>

namespace ondrel::diagnosis {

// What one leg of an auto-dual probe ended with: a built session or the
// attempt's error text.
using TransportLeg = tl::expected<model::StreamSession, std::string>;

struct DualTransportResult {
    model::StreamSession primary;                   // carries the summary, re-diagnosed
    std::optional<model::StreamSession> secondary;  // the UDP session, when both legs ran
};

// Joins the TCP leg and the UDP leg (in that order) into one session with a
// transport verdict. Fails only when both legs failed, with the TCP error.
[[nodiscard]] tl::expected<DualTransportResult, std::string> merge_dual_transport(TransportLeg tcp,
                                                                                  TransportLeg udp);

}  // namespace ondrel::diagnosis
