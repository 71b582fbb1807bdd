#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/rtsp/exchange_record.hpp"

namespace ondrel::rtsp {

// Header fields in message order; repeated names stay separate entries.
using RtspHeaders = std::vector<HeaderLine>;

struct RtspResponse {
    std::string status_text;  // "200 OK"
    RtspHeaders headers;
    std::uint16_t status_code = 0;
    std::vector<std::uint8_t> body;

    friend bool operator==(const RtspResponse&, const RtspResponse&) = default;
};

// The whole request, request line to the empty line; requests carry no body.
std::string encode_rtsp_request(std::string_view method, std::string_view url,
                                const RtspHeaders& headers);

// `bytes` holds exactly one framed response.
[[nodiscard]] tl::expected<RtspResponse, std::string> parse_rtsp_response(
    std::span<const std::uint8_t> bytes);
[[nodiscard]] tl::expected<RtspResponse, std::string> parse_rtsp_response(std::string_view bytes);

// First field whose name equals `name` ignoring ASCII case.
[[nodiscard]] std::optional<std::string> find_header(const RtspHeaders& headers,
                                                     std::string_view name);
// Values of every matching field, in list order; views into `headers`.
std::vector<std::string_view> find_header_values(const RtspHeaders& headers, std::string_view name);

[[nodiscard]] std::optional<HeaderLine> parse_header_line(std::string_view line);

// Every field but offset_ms, read from the redacted text of `raw`.
RtspExchangeRecord build_exchange_record(std::string id, std::string direction,
                                         std::span<const std::uint8_t> raw,
                                         std::optional<std::string> related_method,
                                         std::optional<std::string> expected_cseq);
RtspExchangeRecord build_exchange_record(std::string id, std::string direction,
                                         std::string_view raw,
                                         std::optional<std::string> related_method,
                                         std::optional<std::string> expected_cseq);

// For messages read from a capture: no CSeq is expected.
RtspExchangeRecord build_captured_exchange_record(std::string id, std::string direction,
                                                  std::span<const std::uint8_t> raw,
                                                  std::optional<std::string> related_method);

}  // namespace ondrel::rtsp
