/*
 * Writes RTSP requests, parses responses and turns raw messages into exchange records. Response
 * parsing and record building share the same steps: split_head cuts the text at the blank line,
 * then parse_header_lines reads the lines after the start line. parse_rtsp_response works on the
 * received bytes and keeps the body unchanged. build_exchange_record passes the message through
 * render_redacted_message first and reads its fields from that result, so they show redacted
 * values.
 */
#include "ondrel/rtsp/message.hpp"

#include <fmt/format.h>

#include "byte_view.hpp"
#include "header_end.hpp"
#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/lines.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::rtsp {
namespace {

// Both members are views into the text given to split_head and last no longer than it does.
// terminated tells a message with an empty body from one whose header block has not ended.
struct HeadAndBody {
    std::string_view head;
    std::string_view body;
    bool terminated = false;
};

// Without a terminator the whole text counts as head. For "A", CR LF CR LF, "B" the terminator
// starts at 1 and is 4 long, so the head is "A" and the body starts at 5.
HeadAndBody split_head(std::string_view text) {
    const auto end = detail::find_header_end(text);
    if (!end) return {text, {}, false};
    return {text.substr(0, end->position), text.substr(end->position + end->separator), true};
}

// Lines without a colon are dropped silently. Order and repeated names are kept, which find_header
// and find_header_values rely on.
RtspHeaders parse_header_lines(std::span<const std::string_view> lines) {
    RtspHeaders headers;
    for (const auto line : lines) {
        if (auto field = parse_header_line(line)) headers.push_back(std::move(*field));
    }
    return headers;
}

// The match is case-sensitive. A request has its version at the end of the line, so a leading
// "RTSP/" marks a response.
bool is_response_line(std::string_view line) {
    return line.size() >= 5 && line.starts_with("RTSP/");
}

}  // namespace

// Method, URL and headers go out exactly as given, so they must hold no line breaks: one inside a
// value would end that line early. No header is added here, so the caller supplies CSeq and the
// rest.
std::string encode_rtsp_request(std::string_view method, std::string_view url,
                                const RtspHeaders& headers) {
    std::string out = fmt::format("{} {} RTSP/1.0\r\n", method, url);
    for (const auto& [name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    // This empty line ends the header block and is needed even when there are no headers.
    out += "\r\n";
    return out;
}

std::optional<HeaderLine> parse_header_line(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return HeaderLine{std::string(text::trim(line.substr(0, colon))),
                      std::string(text::trim(line.substr(colon + 1)))};
}

// Expects the bytes to reach at least the end of the header block. Everything after it becomes the
// body, with no check against a Content-Length header.
tl::expected<RtspResponse, std::string> parse_rtsp_response(std::string_view bytes) {
    const HeadAndBody parts = split_head(bytes);
    if (!parts.terminated)
        return tl::make_unexpected(std::string("RTSP response missing header terminator"));
    // Only the head is decoded, because the body may be binary. The lines below are views into
    // this string, so it must stay alive until the response has its own copies.
    const std::string head = text::decode_utf8_lossy(parts.head);
    const auto lines = text::split_lines(head);
    if (lines.empty()) return tl::make_unexpected(std::string("RTSP response empty"));
    const std::string_view status_line = text::trim(lines.front());
    if (!is_response_line(status_line))
        return tl::make_unexpected(std::string("expected RTSP response"));

    RtspResponse response;
    // "RTSP/1.0 200 OK" gives the status text "200 OK", whose first word is the code. Without a
    // space the status text stays empty, no code is found and the line is refused below.
    const std::size_t space = status_line.find(' ');
    if (space != std::string_view::npos)
        response.status_text = std::string(text::trim(status_line.substr(space + 1)));
    const auto words = text::split_white_space(response.status_text);
    const auto code = words.empty() ? std::nullopt : text::parse_u16(words.front());
    if (!code) {
        // The server's own text: a URL in it may carry credentials.
        return tl::make_unexpected(
            fmt::format("invalid RTSP status line: {}", redact_urls_in_line(status_line)));
    }
    response.status_code = *code;
    response.headers = parse_header_lines(std::span(lines).subspan(1));
    response.body.assign(parts.body.begin(), parts.body.end());
    return response;
}

tl::expected<RtspResponse, std::string> parse_rtsp_response(std::span<const std::uint8_t> bytes) {
    return parse_rtsp_response(detail::as_chars(bytes));
}

// The first match wins, and the value is returned as a copy.
std::optional<std::string> find_header(const RtspHeaders& headers, std::string_view name) {
    for (const auto& [field, value] : headers) {
        if (text::equals_ignore_ascii_case(field, name)) return value;
    }
    return std::nullopt;
}

// Returns views in order of appearance. They point into the headers, which must outlive them
// unchanged.
std::vector<std::string_view> find_header_values(const RtspHeaders& headers,
                                                 std::string_view name) {
    std::vector<std::string_view> values;
    for (const auto& [field, value] : headers) {
        if (text::equals_ignore_ascii_case(field, name)) values.emplace_back(value);
    }
    return values;
}

RtspExchangeRecord build_exchange_record(std::string id, std::string direction,
                                         std::string_view raw,
                                         std::optional<std::string> related_method,
                                         std::optional<std::string> expected_cseq) {
    RtspExchangeRecord record;
    record.id = std::move(id);
    record.direction = std::move(direction);
    record.related_method = std::move(related_method);
    record.raw_redacted = render_redacted_message(raw);

    // These views point into record.raw_redacted, so that string must not change while they are in
    // use. body_length therefore counts the redacted text, which can differ in size from the bytes
    // received.
    const HeadAndBody parts = split_head(record.raw_redacted);
    record.body_length = parts.body.size();
    const auto lines = text::split_lines(parts.head);
    const std::string_view start_line =
        lines.empty() ? std::string_view{} : text::trim(lines.front());
    if (!lines.empty()) record.headers = parse_header_lines(std::span(lines).subspan(1));

    const std::size_t space = start_line.find(' ');
    if (space == std::string_view::npos) {
        record.method_or_status = std::string(start_line);
    } else if (is_response_line(start_line)) {
        record.method_or_status = std::string(start_line.substr(space + 1));
    } else {
        record.method_or_status = std::string(start_line.substr(0, space));
    }

    record.cseq = find_header(record.headers, "CSeq");
    record.session = find_header(record.headers, "Session");
    record.transport = find_header(record.headers, "Transport");
    record.content_type = find_header(record.headers, "Content-Type");

    if (record.cseq) {
        // The values are compared as text, so "07" and "7" count as a mismatch.
        if (expected_cseq && *expected_cseq != *record.cseq) {
            record.warnings.push_back(
                fmt::format("CSeq mismatch: expected {}, got {}", *expected_cseq, *record.cseq));
        }
    } else {
        // A missing header gives two warnings when a value was expected, one otherwise.
        record.warnings.emplace_back("missing CSeq header");
        if (expected_cseq)
            record.warnings.push_back(
                fmt::format("CSeq mismatch: expected {}, got missing", *expected_cseq));
    }
    return record;
}

RtspExchangeRecord build_exchange_record(std::string id, std::string direction,
                                         std::span<const std::uint8_t> raw,
                                         std::optional<std::string> related_method,
                                         std::optional<std::string> expected_cseq) {
    return build_exchange_record(std::move(id), std::move(direction), detail::as_chars(raw),
                                 std::move(related_method), std::move(expected_cseq));
}

// With no expected CSeq the mismatch warning cannot arise, but a missing header is still reported.
RtspExchangeRecord build_captured_exchange_record(std::string id, std::string direction,
                                                  std::span<const std::uint8_t> raw,
                                                  std::optional<std::string> related_method) {
    return build_exchange_record(std::move(id), std::move(direction), raw,
                                 std::move(related_method), std::nullopt);
}

}  // namespace ondrel::rtsp
