/*
 * Carries out one RTSP request and its answer and writes both into the session draft.
 * rtsp_exchange takes a CSeq, builds the headers, records and sends the request, then waits for
 * the first item that is not interleaved media. A parsed answer adds a transcript record and a
 * handshake step, and its headers, status and body go to the caller. The detail functions change
 * the client's counters as they run, so each call stands for one real message. Failures come back
 * as text, whereas an error status such as 404 is a normal reply.
 */
#include "ondrel/probe/exchange.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <ondrel/async/deadline.hpp>
#include <ondrel/rtsp/auth.hpp>
#include <ondrel/text/readable_number.hpp>

#include "exchange_parts.hpp"

namespace ondrel::probe {

namespace detail {

double milliseconds_between(std::chrono::steady_clock::time_point from,
                            std::chrono::steady_clock::time_point to) {
    const auto elapsed = to - from;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    // Only the part below one second is counted in nanoseconds: 1.25 s becomes 1 s and 250000000
    // ns, which gives 1250.0.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    return (static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) *
           1000.0;
}

rtsp::RtspHeaders request_headers(ProbeClient& client, std::string_view method,
                                  std::string_view url, std::uint32_t cseq,
                                  rtsp::RtspHeaders extra_headers) {
    rtsp::RtspHeaders headers;
    // Three more than the caller's headers: CSeq, User-Agent and a possible Authorization.
    headers.reserve(extra_headers.size() + 3);
    headers.emplace_back("CSeq", std::to_string(cseq));
    headers.emplace_back("User-Agent", client.user_agent);
    for (auto& header : extra_headers) headers.push_back(std::move(header));
    if (client.challenge) {
        // Stops at the maximum, since wrapping to 0 would send a digest server a count lower than
        // one it has already seen.
        if (client.nonce_count < std::numeric_limits<std::uint32_t>::max()) ++client.nonce_count;
        if (auto value = rtsp::build_authorization(*client.challenge, method, url, client.username,
                                                   client.password, client.nonce_count)) {
            headers.emplace_back("Authorization", std::move(*value));
        }
    }
    return headers;
}

// The span borrows the string's storage, so the string must outlive the write; the callers here
// hold it in a local.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string next_message_id(ProbeClient& client) {
    // One counter serves both directions: the first request is rtsp-1 and its answer rtsp-2. A
    // request that gets no answer uses up one number only.
    ++client.message_count;
    return fmt::format("rtsp-{}", client.message_count);
}

model::Severity step_severity(std::uint16_t status_code) {
    if (status_code >= 200 && status_code <= 299) return model::Severity::Ok;
    // Redirects and 401 are ordinary turns of a handshake, so they are not shown as errors; 404 or
    // 500 is.
    if (status_code == 301 || status_code == 302 || status_code == 401)
        return model::Severity::Info;
    return model::Severity::Error;
}

model::HandshakeStep answer_step(std::size_t steps_so_far, std::string_view method,
                                 bool authenticated_retry, const rtsp::RtspResponse& response,
                                 const rtsp::RtspExchangeRecord& response_record,
                                 std::uint32_t cseq, double offset_ms, double rtt_ms) {
    model::HandshakeStep step;
    // Counts from 1, so with two steps stored the new one is hs-3. The caller must pass the size
    // from before the step is added.
    step.id = fmt::format("hs-{}", steps_so_far + 1);
    step.stage_label = authenticated_retry ? fmt::format("{} (Auth)", method) : std::string(method);
    step.direction = model::kServerToClient;
    step.summary = response.status_text;
    step.status_code = response.status_code;
    step.offset_ms = offset_ms;
    step.rtt_ms = rtt_ms;
    step.severity = step_severity(response.status_code);
    step.detail = response_record.content_type ? *response_record.content_type
                                               : fmt::format("CSeq {} \u00b7 {} ms RTT", cseq,
                                                             text::format_fixed(rtt_ms, 0));
    // Ties the step to its answer in the transcript.
    step.message_id = response_record.id;
    return step;
}

}  // namespace detail

namespace {

// The next item that is not interleaved media: frames that arrive before an
// answer are dropped unseen.
asio::awaitable<rtsp::RtspStreamItem> next_control_item(rtsp::RtspConnection& connection) {
    // The caller puts its time limit around the whole loop, so a steady flow of media frames
    // cannot stretch the wait for an answer.
    for (;;) {
        auto item = co_await rtsp::read_rtsp_frame(connection);
        if (!std::holds_alternative<rtsp::RtspItemInterleaved>(item)) co_return item;
    }
}

}  // namespace

asio::awaitable<tl::expected<RtspReply, std::string>> rtsp_exchange(ProbeClient& client,
                                                                    std::string method,
                                                                    std::string url,
                                                                    rtsp::RtspHeaders extra_headers,
                                                                    bool authenticated_retry) {
    // Checked before any counter moves, so a cancelled call leaves no gap in the CSeq and no
    // record.
    if (client.cancel.is_cancelled()) co_return tl::make_unexpected(std::string("cancelled"));

    const std::uint32_t cseq = client.cseq;
    ++client.cseq;
    const rtsp::RtspHeaders headers =
        detail::request_headers(client, method, url, cseq, std::move(extra_headers));
    const std::string request = rtsp::encode_rtsp_request(method, url, headers);

    // Taken before the write, so the round-trip time includes the time spent sending.
    const auto sent_at = std::chrono::steady_clock::now();
    auto& draft = client.live.draft;
    // Recorded before the write, so a request whose write fails stays in the transcript.
    draft.record_exchange(rtsp::build_exchange_record(detail::next_message_id(client),
                                                      std::string(model::kClientToServer), request,
                                                      method, std::nullopt),
                          detail::milliseconds_between(client.live.started_at, sent_at));

    auto written =
        co_await rtsp::write_rtsp_message(client.connection.stream, detail::bytes_of(request));
    if (!written) co_return tl::make_unexpected(std::move(written.error()));

    auto item =
        co_await async::within(next_control_item(client.connection), client.response_timeout);
    if (!item) co_return tl::make_unexpected(fmt::format("{} timed out", method));
    if (std::holds_alternative<rtsp::RtspItemClosed>(*item))
        co_return tl::make_unexpected(fmt::format("EOF waiting for {} response", method));
    if (auto* failed = std::get_if<rtsp::RtspItemFailed>(&*item))
        co_return tl::make_unexpected(std::move(failed->error));
    // Closed, failed and interleaved items are dealt with by now. The reference points into
    // `item`, which has to stay alive until the record below is built.
    const auto& message = std::get<rtsp::RtspItemMessage>(*item).bytes;

    const auto answered_at = std::chrono::steady_clock::now();
    const double rtt_ms = detail::milliseconds_between(sent_at, answered_at);
    const double offset_ms = detail::milliseconds_between(client.live.started_at, answered_at);

    // An answer that cannot be parsed adds neither a record nor a step; the transcript then ends
    // with the request.
    auto response = rtsp::parse_rtsp_response(message);
    if (!response) co_return tl::make_unexpected(std::move(response.error()));

    // The CSeq stored here is the one that was sent, not one read from the answer.
    auto record = rtsp::build_exchange_record(detail::next_message_id(client),
                                              std::string(model::kServerToClient), message, method,
                                              std::to_string(cseq));
    // Passed without a move because answer_step still needs the record's id and content type.
    draft.record_exchange(record, offset_ms);
    draft.handshake.push_back(detail::answer_step(draft.handshake.size(), method,
                                                  authenticated_retry, *response, record, cseq,
                                                  offset_ms, rtt_ms));

    // Moved out last, after answer_step has read the response.
    co_return RtspReply{std::move(response->headers), response->status_code,
                        std::move(response->body)};
}

}  // namespace ondrel::probe
