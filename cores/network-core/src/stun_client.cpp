/*
 * Asks STUN servers, one after another, which address and port a UDP socket appears to have from
 * outside. All server names are resolved first, each under its own time limit, into one flat
 * candidate list; the literal fallback joins in only when that list is empty. Each candidate then
 * gets one Binding exchange over the caller's socket, and the first valid answer ends the query.
 * Failures at any step are not reported separately: they just move the query on to the next server
 * or candidate.
 */
#include "ondrel/network/stun_client.hpp"

#include <array>
#include <asio/ip/address.hpp>
#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <charconv>

#include "limited_wait.hpp"
#include "ondrel/async/deadline.hpp"
#include "ondrel/network/stun_message.hpp"

namespace ondrel::network {
namespace {

using asio::ip::udp;

constexpr std::array<std::string_view, 4> kServers = {
    "stun.l.google.com:19302",
    "stun1.l.google.com:19302",
    "stun2.l.google.com:19302",
    "stun.cloudflare.com:3478",
};
constexpr std::string_view kFallback = "74.125.250.129:19302";
// A longer STUN message is cut to this size on receipt; its length field then disagrees with the
// bytes received and decode_stun_message rejects it.
constexpr std::size_t kReceiveBufferBytes = 1024;

struct HostPort {
    std::string host;
    std::string port;
};

// "host:port" or "[v6]:port"; absent when there is no port.
std::optional<HostPort> split_host_port(std::string_view text) {
    // The last colon is the separator, so "[2001:db8::1]:3478" splits into host "2001:db8::1" and
    // port "3478". The port text is not checked here; that is left to the resolver or to the
    // fallback parsing.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return HostPort{std::string(host), std::string(text.substr(colon + 1))};
}

asio::awaitable<std::vector<udp::endpoint>> resolve(std::string_view text,
                                                    std::chrono::steady_clock::duration limit) {
    const auto parts = split_host_port(text);
    if (!parts) co_return std::vector<udp::endpoint>{};
    udp::resolver resolver(co_await asio::this_coro::executor);
    // The completion handler holds its own copy of `done`, which keeps the shared result alive, so
    // it may still run after this coroutine has given up and destroyed the resolver. It must not
    // capture locals of this frame.
    auto endpoints = co_await detail::wait_at_most<std::vector<udp::endpoint>>(
        [&](auto done) {
            resolver.async_resolve(
                parts->host, parts->port, udp::resolver::numeric_service,
                [done](const std::error_code& error, const udp::resolver::results_type& results) {
                    std::vector<udp::endpoint> found;
                    if (!error) {
                        for (const auto& entry : results) found.push_back(entry.endpoint());
                    }
                    done(std::move(found));
                });
        },
        limit);
    // A timeout leaves the optional empty and a failed lookup yields an empty vector; both come
    // out as no endpoints.
    co_return std::move(endpoints).value_or(std::vector<udp::endpoint>{});
}

udp::endpoint to_endpoint(const StunAddress& mapped) {
    if (const auto* v4 = std::get_if<std::array<std::uint8_t, 4>>(&mapped.address)) {
        return {asio::ip::address_v4(*v4), mapped.port};
    }
    return {asio::ip::address_v6(std::get<std::array<std::uint8_t, 16>>(mapped.address)),
            mapped.port};
}

// g++ 12 reports a mismatched operator delete for this coroutine frame; the
// frame's own operator new and delete do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// One Binding exchange with one candidate; absent on any failure.
asio::awaitable<std::optional<udp::endpoint>> exchange(udp::socket& socket,
                                                       udp::endpoint candidate) {
    // Each exchange draws a new transaction id, so a late reply to an earlier exchange cannot be
    // taken for the answer to this one.
    const StunMessage request = build_stun_binding_request();
    const auto bytes = encode_stun_message(request);
    if (!bytes) co_return std::nullopt;
    std::error_code error;
    co_await socket.async_send_to(asio::buffer(*bytes), candidate,
                                  asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return std::nullopt;
    std::array<std::uint8_t, kReceiveBufferBytes> buffer{};
    for (;;) {
        udp::endpoint sender;
        const std::size_t size = co_await socket.async_receive_from(
            asio::buffer(buffer), sender, asio::redirect_error(asio::use_awaitable, error));
        if (error) co_return std::nullopt;
        // The socket is not connected, so datagrams from other peers can arrive here, including
        // late replies from earlier candidates. They are dropped and the wait goes on. A datagram
        // from the right sender that does not parse is dropped too, which leaves the caller's time
        // limit to end a loop that gets no usable answer.
        if (sender != candidate) continue;
        if (const auto mapped = parse_stun_binding_response(std::span(buffer).first(size),
                                                            request.transaction_id)) {
            co_return to_endpoint(*mapped);
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

std::span<const std::string_view> stun_servers() {
    return kServers;
}
std::string_view stun_fallback_address() {
    return kFallback;
}

StunQueryOptions StunQueryOptions::defaults() {
    StunQueryOptions options;
    options.servers.assign(kServers.begin(), kServers.end());
    options.fallback_address = std::string(kFallback);
    return options;
}

asio::awaitable<std::optional<udp::endpoint>> query_stun_mapped_address(udp::socket& socket,
                                                                        StunQueryOptions options) {
    std::vector<udp::endpoint> candidates;
    for (const auto& server : options.servers) {
        const auto resolved = co_await resolve(server, options.step_timeout);
        candidates.insert(candidates.end(), resolved.begin(), resolved.end());
    }
    // Reached when no name gave an address, not when servers resolved but stayed silent.
    if (candidates.empty()) {
        // Only a literal address: parsing it never asks a name server.
        if (const auto parts = split_host_port(options.fallback_address)) {
            std::error_code error;
            const auto address = asio::ip::make_address_v4(parts->host, error);
            std::uint16_t port = 0;
            const char* end = parts->port.data() + parts->port.size();
            const auto [stop, status] = std::from_chars(parts->port.data(), end, port);
            // Both tests are needed: "70000" fails as out of range for 16 bits, while "80x" parses
            // as 80 but stops before the end.
            const bool port_ok = status == std::errc{} && stop == end;
            if (!error && port_ok) candidates.emplace_back(address, port);
        }
    }
    for (const auto& candidate : candidates) {
        // The outer optional comes from the time limit and the inner one from the exchange, so
        // both must hold a value. Exchanges run strictly in turn because they all receive on the
        // same socket.
        if (auto answer = co_await async::within(exchange(socket, candidate), options.step_timeout);
            answer && *answer) {
            co_return **answer;
        }
    }
    co_return std::nullopt;
}

}  // namespace ondrel::network
