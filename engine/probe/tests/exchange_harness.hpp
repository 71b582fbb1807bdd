/*
 * Drives a list of calls through one connection and one client, so sequence numbers, the nonce
 * count, buffered bytes and the draft carry over from call to call. Tests build calls with
 * exchange or with_auth, refine them by chaining, and pass them with a ClientSetup to run_calls.
 * That function connects over loopback, runs the calls in order inside a coroutine, then hands the
 * client's end state back in an Outcome. A test checks finished first, since the other fields may
 * be partly filled otherwise.
 */
#pragma once

// Runs a list of requests through one probe client connected to a scripted
// server, and keeps what the client ended with for the checks.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>

#include "ondrel/probe/auth_retry.hpp"
#include "ondrel/probe/exchange.hpp"

namespace ondrel::probe::probe_testing {

using namespace std::chrono_literals;

// A challenge set here is held before the first request, so an Authorization header can go out
// without a 401 coming first.
struct ClientSetup {
    std::string username;
    std::string password;
    std::string user_agent = "Ondrel/2.0";
    std::chrono::milliseconds response_timeout = 3000ms;
    std::optional<rtsp::AuthChallenge> challenge;
    std::uint32_t nonce_count = 0;
    CancelToken cancel;
};

// One request plus what is done to the client just before it. The methods return changed copies,
// so they chain and a shared base call stays as it was.
struct Call {
    std::string method;
    std::string url;  // empty: the server's stream URL
    rtsp::RtspHeaders extra_headers;
    bool with_auth = true;  // through send_with_auth, else one plain exchange
    // Handed on for plain exchanges; the send_with_auth path does not pass it.
    bool authenticated_retry = false;
    bool cancel_before = false;
    bool close_stream_before = false;
    std::optional<std::chrono::milliseconds> response_timeout;  // else the setup's

    Call header(std::string name, std::string value) const {
        Call c = *this;
        c.extra_headers.emplace_back(std::move(name), std::move(value));
        return c;
    }
    Call marked_as_retry() const {
        Call c = *this;
        c.authenticated_retry = true;
        return c;
    }
    Call cancelled_first() const {
        Call c = *this;
        c.cancel_before = true;
        return c;
    }
    Call closed_first() const {
        Call c = *this;
        c.close_stream_before = true;
        return c;
    }
    Call timeout(std::chrono::milliseconds value) const {
        Call c = *this;
        c.response_timeout = value;
        return c;
    }
};

// One plain rtsp_exchange.
inline Call exchange(std::string method) {
    Call c;
    c.method = std::move(method);
    c.with_auth = false;
    return c;
}

// One send_with_auth.
inline Call with_auth(std::string method) {
    Call c;
    c.method = std::move(method);
    return c;
}

// When finished is true, results has one entry per call, in call order. The counters are the
// client's values after the last call.
struct Outcome {
    std::vector<tl::expected<RtspReply, std::string>> results;
    capture::SessionDraft draft;
    std::optional<rtsp::AuthChallenge> challenge;
    std::uint32_t cseq = 0;
    std::uint32_t nonce_count = 0;
    std::uint64_t message_count = 0;
    // Set as the coroutine's last act, so it stays false after the time cap or an exception such
    // as a failed connect.
    bool finished = false;
};

// The step the probe run puts first, so that exchange steps count from 2.
inline model::HandshakeStep connect_step() {
    model::HandshakeStep step;
    step.id = "hs-connect";
    step.stage_label = "TCP Connect";
    return step;
}

// `url` is the Request-URI of calls that name none.
inline Outcome run_calls(std::uint16_t port, const std::string& url, ClientSetup setup,
                         std::vector<Call> calls) {
    asio::io_context io;
    Outcome run;
    auto body = [&]() -> asio::awaitable<void> {
        asio::ip::tcp::socket socket(io);
        co_await socket.async_connect(
            asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port), asio::use_awaitable);
        ProbeClient client(std::move(socket), url::parse(url).value());
        client.username = setup.username;
        client.password = setup.password;
        client.user_agent = setup.user_agent;
        client.response_timeout = setup.response_timeout;
        client.challenge = setup.challenge;
        client.nonce_count = setup.nonce_count;
        client.cancel = CancelView(setup.cancel);
        client.live.draft.handshake.push_back(connect_step());
        for (auto& call : calls) {
            // Nothing here resets the token before later calls.
            if (call.cancel_before) setup.cancel.cancel();
            // Closes the client's own end, so the write fails locally and does not depend on when
            // the server hangs up.
            if (call.close_stream_before) client.connection.stream.close();
            // Set again for each call, so one call's override does not leak into the next.
            client.response_timeout = call.response_timeout.value_or(setup.response_timeout);
            const std::string target = call.url.empty() ? url : call.url;
            if (call.with_auth) {
                run.results.push_back(co_await send_with_auth(client, call.method, target,
                                                              std::move(call.extra_headers)));
            } else {
                run.results.push_back(co_await rtsp_exchange(client, call.method, target,
                                                             std::move(call.extra_headers),
                                                             call.authenticated_retry));
            }
        }
        run.draft = std::move(client.live.draft);
        run.challenge = client.challenge;
        run.cseq = client.cseq;
        run.nonce_count = client.nonce_count;
        run.message_count = client.message_count;
        run.finished = true;
    };
    // An exception leaving the coroutine is dropped by detached, so it shows as finished being
    // false and not as a throw from run_for.
    asio::co_spawn(io, body, asio::detached);
    // The cap keeps a hung exchange from blocking the tests; run_for returns earlier once no work
    // is left.
    io.run_for(20s);
    return run;
}

inline Outcome run_calls(const rtsp_testing::ScriptedServer& server, ClientSetup setup,
                         std::vector<Call> calls) {
    return run_calls(server.port(), server.url(), std::move(setup), std::move(calls));
}

// An answer gives a fixed text, so a check that wanted an error fails with a readable message.
inline std::string error_of(const tl::expected<RtspReply, std::string>& result) {
    return result ? std::string("(answered)") : result.error();
}

// A failed exchange gives 0, which is no RTSP status.
inline std::uint16_t status_of(const tl::expected<RtspReply, std::string>& result) {
    return result ? result->status_code : 0;
}

}  // namespace ondrel::probe::probe_testing
