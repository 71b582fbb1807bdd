/*
 * Carries out one live probe over one transport, from URL text to finished session. Each attempt
 * checks the URL, resolves and connects under a single time limit, then hands a fresh ProbeClient
 * to the handshake. A redirect starts another attempt while any are left; a completed handshake
 * leads to media capture, teardown and the closing summary, in that order. Errors before the
 * connection stands come back as text, while a failed handshake still gives a session, with a
 * finding that explains it.
 */
#include "ondrel/probe/probe_run.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <asio/error.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <ondrel/async/deadline.hpp>
#include <ondrel/capture/session_build.hpp>
#include <ondrel/platform/io_error.hpp>
#include <ondrel/rtsp/redaction.hpp>
#include <ondrel/text/readable_number.hpp>
#include <ondrel/text/white_space.hpp>
#include <ondrel/url/url.hpp>

#include "exchange_parts.hpp"
#include "ondrel/probe/capture_loop.hpp"
#include "ondrel/probe/handshake.hpp"
#include "ondrel/probe/probe_client.hpp"
#include "ondrel/probe/redirect.hpp"
#include "ondrel/probe/user_agent.hpp"

namespace ondrel::probe {

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using RunResult = tl::expected<model::StreamSession, std::string>;

// An empty callback is allowed and means that nobody listens.
void report(const ProbeProgress& progress, std::string_view message, std::uint64_t packets,
            float fraction, ProbePhase phase) {
    if (progress) progress(message, packets, fraction, phase);
}

// The parser's reasons as the probe words them.
std::string_view url_error_reason(url::ParseError error) {
    switch (error) {
        case url::ParseError::missing_scheme:
            return "relative URL without a base";
        case url::ParseError::missing_host:
            return "empty host";
        case url::ParseError::invalid_host:
            return "invalid domain character";
        case url::ParseError::invalid_ipv4:
            return "invalid IPv4 address";
        case url::ParseError::invalid_ipv6:
            return "invalid IPv6 address";
        case url::ParseError::invalid_port:
        case url::ParseError::port_out_of_range:
            return "invalid port number";
        case url::ParseError::unsupported_domain:
            return "invalid international domain name";
    }
    // Reached for a value the switch does not list. With no default label, the compiler can still
    // warn about a new enumerator.
    return "invalid URL";
}

struct Target {
    url::Url url;
    std::string host;  // for the resolver: an IPv6 host without its brackets
    std::uint16_t port = kRtspDefaultPort;
    std::string address;  // "host:port" as the messages show it
};

tl::expected<Target, std::string> check_url(std::string_view text) {
    auto parsed = url::parse(text);
    if (!parsed) {
        return tl::unexpected(
            fmt::format("Invalid RTSP URL: {}", url_error_reason(parsed.error())));
    }
    if (parsed->scheme != "rtsp") {
        return tl::unexpected(std::string("Only rtsp:// URLs are supported for live probes."));
    }
    if (!parsed->host || parsed->host->text.empty()) {
        return tl::unexpected(std::string("RTSP URL is missing a host."));
    }
    Target target;
    // Refers into `parsed`, so the move into target.url has to stay the last step.
    const std::string& host = parsed->host->text;
    target.host = parsed->host->kind == url::HostKind::ipv6 && host.size() >= 2
                      ? host.substr(1, host.size() - 2)
                      : host;
    target.port = parsed->port.value_or(kRtspDefaultPort);
    target.address = fmt::format("{}:{}", host, target.port);
    target.url = std::move(*parsed);
    return target;
}

// A system error as "text (os error N)"; a resolver's own error as its text.
std::string connect_error_text(const std::error_code& error) {
    if (error.category() == asio::error::get_system_category() ||
        error.category() == std::system_category()) {
        return platform::os_io_error(error.value()).text;
    }
    return error.message();
}

// One name resolution on a thread of its own, so that a resolver that hangs
// holds neither the run past its timeout nor the runtime's shutdown.
struct Resolution {
    // Guards the three fields below, which the lookup thread writes and the waiting coroutine
    // reads.
    std::mutex mutex;
    bool done = false;
    std::vector<tcp::endpoint> endpoints;
    std::string error;
};

// The thread and the caller share ownership of the state, so either may finish first. If the
// caller gives up, the detached thread still has a valid place to write, and the last owner frees
// it.
std::shared_ptr<Resolution> start_resolution(std::string host, std::uint16_t port) {
    auto state = std::make_shared<Resolution>();
    std::thread([state, host = std::move(host), port] {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        // The service is passed as digits, so no service name lookup is needed.
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* list = nullptr;
        const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
        std::vector<tcp::endpoint> endpoints;
        std::string error;
        // Here the real reason is in errno, which has to be read before another call can overwrite
        // it.
        if (code == EAI_SYSTEM) {
            error = platform::os_io_error(errno).text;
        } else if (code != 0) {
            error = ::gai_strerror(code);
        }
        for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
            // The copy below fits these two families, whose socket addresses an endpoint has room
            // for.
            if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
            tcp::endpoint endpoint;
            std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
            endpoint.resize(entry->ai_addrlen);
            endpoints.push_back(endpoint);
        }
        if (list) ::freeaddrinfo(list);
        // Locked only after the lookup has ended, so the polling side never waits for getaddrinfo.
        // Setting `done` under the same lock as the data means that a reader who sees it also sees
        // the finished endpoints and error.
        const std::lock_guard lock(state->mutex);
        state->endpoints = std::move(endpoints);
        state->error = std::move(error);
        state->done = true;
    }).detach();
    return state;
}

// The pause between two looks at the shared state. It adds up to about this much to a name lookup,
// and so to the connect time that is reported.
constexpr auto kResolutionPoll = std::chrono::milliseconds(5);

// The host's addresses: an address literal as it is, a name through the
// system resolver.
asio::awaitable<tl::expected<std::vector<tcp::endpoint>, std::string>> resolve(std::string host,
                                                                               std::uint16_t port) {
    // A literal needs neither a thread nor the polling loop.
    std::error_code literal_error;
    const auto literal = asio::ip::make_address(host, literal_error);
    if (!literal_error) co_return std::vector<tcp::endpoint>{tcp::endpoint(literal, port)};
    const auto state = start_resolution(std::move(host), port);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        {
            // Held just for this block. Keeping it across the co_await below would leave the mutex
            // locked while the coroutine is suspended and could stall the lookup thread.
            const std::lock_guard lock(state->mutex);
            if (state->done) {
                if (!state->error.empty()) co_return tl::unexpected(state->error);
                co_return state->endpoints;
            }
        }
        timer.expires_after(kResolutionPoll);
        auto [abandoned] =
            co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
        // A cancelled timer ends the polling. The lookup itself cannot be interrupted and runs to
        // its end on its own thread.
        if (abandoned) co_return tl::unexpected(abandoned.message());
    }
}

// Tries every address of the host in turn; the last error counts.
asio::awaitable<tl::expected<tcp::socket, std::string>> connect_stream(std::string host,
                                                                       std::uint16_t port) {
    const auto executor = co_await asio::this_coro::executor;
    auto endpoints = co_await resolve(std::move(host), port);
    if (!endpoints) co_return tl::unexpected(std::move(endpoints.error()));
    // An empty list without an error is possible, since entries of other address families are
    // skipped. Catching it here also ensures that `last` holds a real error after the loop.
    if (endpoints->empty()) {
        co_return tl::unexpected(std::string("could not resolve to any address"));
    }
    std::error_code last;
    for (const auto& endpoint : *endpoints) {
        // Each address gets a new socket: a failed connect leaves the old one open, perhaps for
        // the other address family.
        tcp::socket socket(executor);
        auto [error] = co_await socket.async_connect(
            endpoint, asio::experimental::as_tuple(asio::use_awaitable));
        if (!error) co_return std::move(socket);
        last = error;
    }
    co_return tl::unexpected(connect_error_text(last));
}

// Sixteen random bytes become 32 hex digits, so an id is "live-" plus 32 characters, 37 in all.
std::string new_session_id() {
    uuid_t id;
    uuid_generate_random(id);
    std::string hex;
    hex.reserve(32);
    for (const auto byte : id) hex += fmt::format("{:02x}", byte);
    return "live-" + hex;
}

// Starts the record of one attempt with the connection as its first handshake step. The attempt
// URL goes into the draft as it is, so it must already be free of credentials. The time since the
// start serves both as offset and as round trip.
capture::SessionDraft new_draft(const std::string& attempt_url, const Target& target, bool udp,
                                std::string_view user_agent, double connect_ms) {
    capture::SessionDraft draft;
    draft.session_id = new_session_id();
    draft.source = model::ProbeSource::LiveRtsp{attempt_url,
                                                udp ? model::Transport::Udp : model::Transport::Tcp,
                                                std::string(user_agent), target.address};
    draft.transport_used = udp ? "RTP/AVP/UDP (unicast)" : "RTP/AVP/TCP (interleaved)";
    draft.metadata["remote"] = target.address;
    draft.handshake.push_back(model::HandshakeStep{
        .id = "hs-connect",
        .stage_label = "TCP Connect",
        .direction = std::string(model::kClientToServer),
        .summary = fmt::format("{} connected", target.address),
        .status_code = std::nullopt,
        .offset_ms = connect_ms,
        .rtt_ms = connect_ms,
        .severity = model::Severity::Ok,
        .detail = fmt::format("Connected in {} ms", text::format_fixed(connect_ms, 0)),
        .message_id = std::nullopt,
    });
    return draft;
}

// Words a stopped handshake for the user. The Auth boundary selects the advice about credentials;
// each other boundary gets the general text, and the detail carries the exact failure.
model::DiagnosticFinding handshake_finding(const HandshakeFailed& failure) {
    const bool auth = failure.boundary == model::Boundary::Auth;
    return model::DiagnosticFinding{
        .id = "live-handshake-failure",
        .boundary = failure.boundary,
        .severity = model::Severity::Error,
        .confidence = 95,
        .title = auth ? "RTSP authentication failed" : "RTSP handshake stopped before media",
        .detail = failure.message,
        .root_cause = auth ? "Camera rejected credentials (401/403). Check username, password, "
                             "and Digest/Basic settings."
                           : "Server rejected a control step or timed out during negotiation.",
        .fix_action = auth ? "Verify camera RTSP credentials or enable Digest authentication in "
                             "camera web UI."
                           : "Inspect the Wire & RTP transcript for the first non-200 status code.",
        .evidence_refs = {},
    };
}

// Used when the last allowed attempt is answered with a redirect as well. The hop count is written
// out in the text, so a change to kMaxConnectAttempts has to be carried over here. The target is
// sanitized because a server may put credentials into it.
model::DiagnosticFinding redirect_loop_finding(std::string_view target) {
    return model::DiagnosticFinding{
        .id = "live-redirect-loop",
        .boundary = model::Boundary::Control,
        .severity = model::Severity::Error,
        .confidence = 95,
        .title = "Too many RTSP redirects",
        .detail = fmt::format("Server redirected to {} after 2 hops.", rtsp::sanitize_url(target)),
        .root_cause = "Redirect loop or invalid redirect target on RTSP server.",
        .fix_action = "Connect directly to the final media URL.",
        .evidence_refs = {},
    };
}

// The address this machine uses towards the server, to which the UDP sockets are later bound. If
// it cannot be read, the IPv4 wildcard address is used.
asio::ip::address local_address(const tcp::socket& stream) {
    std::error_code error;
    const auto endpoint = stream.local_endpoint(error);
    if (error) return asio::ip::address_v4::any();
    return endpoint.address();
}

}  // namespace

// Runs the attempts for one transport. The config is taken by value and lives in the coroutine
// frame, so the views into it below stay valid across each co_await.
asio::awaitable<RunResult> probe_run(ProbeConfig config, CancelToken cancel, ProbeProgress progress,
                                     bool udp, StunCheck stun) {
    // Form fields win over the URL, and each field is decided by itself: a form user "admin" with
    // an empty form password takes the password from the URL. Spaces around the user name are
    // dropped, while the password is kept exactly as typed.
    const auto credentials = rtsp::extract_url_credentials(text::trim(config.url));
    const std::string_view form_user = text::trim(config.username);
    const std::string username =
        !form_user.empty() ? std::string(form_user) : credentials.username.value_or(std::string());
    const std::string password =
        !config.password.empty() ? config.password : credentials.password.value_or(std::string());
    // Raises a zero or very small setting to the minimum. The same limit later applies to each
    // RTSP response.
    const auto timeout =
        std::chrono::milliseconds(std::max(config.connect_timeout_ms, kMinTimeoutMs));
    const auto started_at = Clock::now();
    const std::string_view user_agent = user_agent_text(config.user_agent);

    // Credentials are taken out before the URL reaches the draft or a progress message.
    std::string attempt_url = credentials.sanitized_url;
    std::optional<url::Url> given_url;
    for (int attempt = 0; attempt < kMaxConnectAttempts; ++attempt) {
        auto target = check_url(attempt_url);
        if (!target) co_return tl::unexpected(std::move(target.error()));
        // Set by the first attempt and then kept, so that a chain of redirects is compared with
        // the URL the user gave and not with the previous hop.
        if (!given_url) given_url = target->url;

        report(progress, fmt::format("Connecting TCP {}...", target->address), 0, 0.1F,
               ProbePhase::Connecting);
        auto connected =
            co_await async::within(connect_stream(target->host, target->port), timeout);
        // The outer result belongs to the deadline, the inner one to the connection. The limit
        // covers the name lookup and all the addresses tried together, not each address by itself.
        if (!connected) {
            co_return tl::unexpected(fmt::format("TCP connect to {} timed out after {} ms",
                                                 target->address, timeout.count()));
        }
        if (!*connected) {
            co_return tl::unexpected(
                fmt::format("TCP connect to {} failed: {}", target->address, connected->error()));
        }
        // Counted from the start of the run, so after a redirect it includes the earlier attempts.
        const double connect_ms = detail::milliseconds_between(started_at, Clock::now());
        // Has to be read before the socket is moved into the client.
        const auto local_ip = local_address(**connected);

        ProbeClient client(std::move(**connected), target->url);
        client.live.started_at = started_at;
        client.live.draft = new_draft(attempt_url, *target, udp, user_agent, connect_ms);
        // A redirect elsewhere must not collect what was meant for this camera.
        if (keeps_credentials_across_redirect(*given_url, target->url)) {
            client.username = username;
            client.password = password;
        }
        client.user_agent = std::string(user_agent);
        client.response_timeout = timeout;
        client.cancel = CancelView(cancel);
        client.stun = stun;
        report(progress, "Running RTSP OPTIONS / DESCRIBE / SETUP / PLAY...", 0, 0.25F,
               ProbePhase::Handshake);

        auto outcome = co_await probe_handshake(client, local_ip, udp);
        // The server was reached, so the caller gets a session with the exchange so far and a
        // finding, not an error.
        if (const auto* failure = std::get_if<HandshakeFailed>(&outcome)) {
            client.live.draft.push_finding(handshake_finding(*failure));
            co_return capture::build_session(std::move(client.live.draft));
        }
        if (const auto* redirect = std::get_if<HandshakeRedirect>(&outcome)) {
            // Leaving this pass destroys the client with its connection and draft. The session
            // returned in the end therefore holds the steps of the last attempt alone.
            if (attempt + 1 < kMaxConnectAttempts) {
                attempt_url = rtsp::sanitize_url(redirect->target);
                continue;
            }
            client.live.draft.push_finding(redirect_loop_finding(redirect->target));
            co_return capture::build_session(std::move(client.live.draft));
        }
        // Media is read before the teardown ends the stream, and the capture is finished after
        // both, so that the built session takes in the teardown exchange too.
        co_await capture_media(client, config.probe_duration_secs, progress, udp);
        co_await send_teardown(client);
        capture::finish_live_capture(client.live, udp);
        co_return capture::build_session(std::move(client.live.draft));
    }
    // Each pass returns or continues, and it continues only while another attempt is left, so the
    // loop does not run out as long as kMaxConnectAttempts is at least one.
    co_return tl::unexpected(std::string("unreachable"));
}

}  // namespace ondrel::probe
