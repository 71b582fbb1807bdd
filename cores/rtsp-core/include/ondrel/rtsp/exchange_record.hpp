#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::rtsp {

// One header line as it stood in the message (after redaction): name as
// written, value as written.
using HeaderLine = std::pair<std::string, std::string>;

// One RTSP request or response of a session's transcript, already redacted.
// Built by build_exchange_record; the session model stores it as is.
struct RtspExchangeRecord {
    std::string id;  // "rtsp-{}"
    double offset_ms = 0.0;
    std::string direction;  // "client -> server" or "server -> client"
    std::string method_or_status;
    std::optional<std::string> related_method;
    std::optional<std::string> cseq;
    std::optional<std::string> session;
    std::optional<std::string> transport;
    std::optional<std::string> content_type;
    std::uint64_t body_length = 0;
    std::vector<HeaderLine> headers;
    std::string raw_redacted;
    std::vector<std::string> warnings;

    friend bool operator==(const RtspExchangeRecord&, const RtspExchangeRecord&) = default;
};

}  // namespace ondrel::rtsp
