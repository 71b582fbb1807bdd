#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/model/severity.hpp"
#include "ondrel/rtsp/exchange_record.hpp"

namespace ondrel::model {

using RtspExchangeRecord = rtsp::RtspExchangeRecord;

inline constexpr std::string_view kClientToServer = "client -> server";
inline constexpr std::string_view kServerToClient = "server -> client";

// One milestone of the connection timeline (TCP connect, RTSP response,
// first RTP packet, first keyframe).
struct HandshakeStep {
    std::string id;
    std::string stage_label;
    std::string direction;  // kClientToServer or kServerToClient
    std::string summary;
    std::optional<std::uint16_t> status_code;
    double offset_ms = 0.0;
    std::optional<double> rtt_ms;
    Severity severity = Severity::Info;
    std::string detail;
    std::optional<std::string> message_id;  // id of the RtspExchangeRecord

    friend bool operator==(const HandshakeStep&, const HandshakeStep&) = default;
};

}  // namespace ondrel::model
