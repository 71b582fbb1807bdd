#pragma once

// The plain steps of an exchange, apart from its waits.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <ondrel/model/handshake.hpp>
#include <ondrel/model/severity.hpp>
#include <ondrel/rtsp/exchange_record.hpp>
#include <ondrel/rtsp/message.hpp>

#include "ondrel/probe/probe_client.hpp"

namespace ondrel::probe::detail {

// Milliseconds from `from` to `to` as the session records them:
// (whole seconds + nanoseconds / 1e9) x 1000.
[[nodiscard]] double milliseconds_between(std::chrono::steady_clock::time_point from,
                                          std::chrono::steady_clock::time_point to);

// CSeq, User-Agent, the caller's headers, then Authorization when the client
// holds a challenge; raises the nonce count for that even when no value results.
[[nodiscard]] rtsp::RtspHeaders request_headers(ProbeClient& client, std::string_view method,
                                                std::string_view url, std::uint32_t cseq,
                                                rtsp::RtspHeaders extra_headers);

[[nodiscard]] std::span<const std::uint8_t> bytes_of(const std::string& text);

// "rtsp-{}" with the raised message count.
[[nodiscard]] std::string next_message_id(ProbeClient& client);

[[nodiscard]] model::Severity step_severity(std::uint16_t status_code);

// The handshake step that stands for one answered round.
[[nodiscard]] model::HandshakeStep answer_step(std::size_t steps_so_far, std::string_view method,
                                               bool authenticated_retry,
                                               const rtsp::RtspResponse& response,
                                               const rtsp::RtspExchangeRecord& response_record,
                                               std::uint32_t cseq, double offset_ms, double rtt_ms);

}  // namespace ondrel::probe::detail
