/*
 * Takes one client through a whole handshake and flattens the end state into plain values that
 * tests can compare. run_handshake connects, awaits probe_handshake in a coroutine and copies what
 * it needs while the client and its sockets still exist. describe_outcome then turns the outcome
 * into one line of text, so a test can check kind and detail with a single string comparison.
 */
#pragma once

// Runs one probe handshake against a server on loopback and keeps what the
// client ended with for the checks.

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>

#include "ondrel/probe/handshake.hpp"

namespace ondrel::probe::probe_testing {

using namespace std::chrono_literals;

struct Result {
    // Empty when the handshake did not return, through the time cap or an exception.
    std::optional<HandshakeOutcome> outcome;
    std::optional<std::string> session_id;
    std::set<std::uint8_t> rtp_channels;
    std::set<std::uint8_t> rtcp_channels;
    // RTP ports alone, since the matching RTCP port is checked while they are gathered.
    std::vector<std::uint16_t> udp_rtp_ports;
    std::size_t draft_tracks = 0;
};

inline Result run_handshake(std::uint16_t port, const std::string& url, bool udp = false,
                            std::string username = {}, std::string password = {}) {
    asio::io_context io;
    Result result;
    auto body = [&]() -> asio::awaitable<void> {
        asio::ip::tcp::socket socket(io);
        co_await socket.async_connect(
            asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port), asio::use_awaitable);
        ProbeClient client(std::move(socket), url::parse(url).value());
        client.username = std::move(username);
        client.password = std::move(password);
        client.user_agent = "Ondrel/2.0";
        client.response_timeout = 3000ms;
        result.outcome = co_await probe_handshake(client, asio::ip::address_v4::loopback(), udp);
        result.session_id = client.session_id;
        result.rtp_channels = client.rtp_channels;
        result.rtcp_channels = client.rtcp_channels;
        // The ports are read here because the sockets belong to the client and close with it when
        // the coroutine ends.
        for (const auto& track : client.udp_tracks) {
            const auto rtp = track.rtp_socket.local_endpoint().port();
            const auto rtcp = track.rtcp_socket.local_endpoint().port();
            // RTCP must sit on the port right above RTP. An EXPECT is needed, as the ASSERT macros
            // use a plain return, which a coroutine does not allow.
            EXPECT_EQ(rtcp, rtp + 1);
            result.udp_rtp_ports.push_back(rtp);
        }
        result.draft_tracks = client.live.draft.sdp_tracks.size();
    };
    asio::co_spawn(io, body, asio::detached);
    // Returns as soon as the coroutine is done; the 20 seconds bound a handshake that hangs.
    io.run_for(20s);
    return result;
}

inline std::string describe_outcome(const std::optional<HandshakeOutcome>& outcome) {
    if (!outcome) return "(unfinished)";
    if (std::holds_alternative<HandshakePlaying>(*outcome)) return "playing";
    if (const auto* redirect = std::get_if<HandshakeRedirect>(&*outcome)) {
        return "redirect " + redirect->target;
    }
    const auto& failure = std::get<HandshakeFailed>(*outcome);
    // Indexed by the numeric value of boundary, so the names must stay in the order of that
    // enumeration: value 2 gives "control: " and the message. A value above 6 would need a new
    // entry here.
    const char* names[] = {"healthy", "auth", "control", "transport", "network", "codec", "?"};
    return std::string(names[static_cast<int>(failure.boundary)]) + ": " + failure.message;
}

}  // namespace ondrel::probe::probe_testing
