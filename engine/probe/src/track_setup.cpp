/*
 * Negotiates a transport for each media track with SETUP and records in the client where its
 * packets will arrive. Over UDP each track first gets a bound pair of neighbouring ports; over TCP
 * it gets a pair of interleaved channels. Requests go through send_with_auth one after another,
 * because the session id from one reply has to go into the next request. The returned list pairs
 * the tracks that were accepted with their RTP channel, in the order given.
 */
#include "ondrel/probe/track_setup.hpp"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <ondrel/async/deadline.hpp>
#include <ondrel/rtsp/frames.hpp>
#include <ondrel/rtsp/message.hpp>
#include <ondrel/text/ascii.hpp>
#include <ondrel/text/white_space.hpp>

#include "ondrel/probe/auth_retry.hpp"

namespace ondrel::probe {

namespace {

using model::Boundary;

// Owns both bound sockets. Destroying the pair releases the two ports.
struct PortPair {
    asio::ip::udp::socket rtp;
    asio::ip::udp::socket rtcp;
};

// Lets the system pick the RTP port and tries the next one up for RTCP; the
// RTP port may be odd.
tl::expected<PortPair, HandshakeFailed> allocate_port_pair(asio::any_io_executor executor,
                                                           const asio::ip::address& local_ip) {
    // An attempt is used up when the port above is missing or cannot be bound: if the system picks
    // 40001 for RTP, 40002 must be available. A failure of the RTP socket itself ends the search
    // at once, since another try would hardly change it.
    for (int attempt = 1; attempt <= kUdpPortPairAttempts; ++attempt) {
        std::error_code error;
        asio::ip::udp::socket rtp(executor);
        const asio::ip::udp::endpoint any_port(local_ip, 0);
        rtp.open(any_port.protocol(), error);
        if (!error) rtp.bind(any_port, error);
        if (error) {
            return tl::unexpected(HandshakeFailed{
                Boundary::Transport, fmt::format("UDP RTP bind failed: {}", error.message())});
        }
        const auto local = rtp.local_endpoint(error);
        if (error) {
            return tl::unexpected(
                HandshakeFailed{Boundary::Transport,
                                fmt::format("UDP RTP local addr failed: {}", error.message())});
        }
        // One more would wrap to 0, which asks the system for an arbitrary port and not for the
        // neighbour.
        if (local.port() == 65535) continue;
        asio::ip::udp::socket rtcp(executor);
        const asio::ip::udp::endpoint next_port(local_ip,
                                                static_cast<std::uint16_t>(local.port() + 1));
        rtcp.open(next_port.protocol(), error);
        if (!error) rtcp.bind(next_port, error);
        // Both sockets are closed here, and the next pass asks the system for a new RTP port.
        if (error) continue;
        return PortPair{std::move(rtp), std::move(rtcp)};
    }
    return tl::unexpected(HandshakeFailed{
        Boundary::Transport, "could not allocate consecutive UDP RTP/RTCP client ports"});
}

tl::expected<std::uint16_t, HandshakeFailed> local_port(const asio::ip::udp::socket& socket) {
    std::error_code error;
    const auto endpoint = socket.local_endpoint(error);
    if (error) return tl::unexpected(HandshakeFailed{Boundary::Transport, error.message()});
    return endpoint.port();
}

bool is_video(const rtsp::SdpMediaTrack& track) {
    return text::equals_ignore_ascii_case(track.media, "video");
}

// IPv6 addresses get brackets so that their colons stay apart from the one before the port.
std::string endpoint_text(const asio::ip::udp::endpoint& endpoint) {
    const auto& address = endpoint.address();
    if (address.is_v6()) return fmt::format("[{}]:{}", address.to_string(), endpoint.port());
    return fmt::format("{}:{}", address.to_string(), endpoint.port());
}

// Records how a public STUN service sees the RTP port; a failed or late answer
// leaves no trace.
asio::awaitable<void> check_mapped_address(ProbeClient& client, asio::ip::udp::socket& rtp_socket,
                                           const asio::ip::address& local_ip,
                                           std::uint16_t rtp_port) {
    // The query goes out through the RTP socket itself, because a NAT maps each local port
    // separately and another socket would show a different mapping.
    auto mapped = co_await async::within(
        network::query_stun_mapped_address(rtp_socket, client.stun.query), client.stun.limit);
    if (!mapped || !*mapped) co_return;
    const asio::ip::udp::endpoint seen = **mapped;
    auto& metadata = client.live.draft.metadata;
    metadata["udp.stun"] =
        fmt::format("{}:{} -> {}", local_ip.to_string(), rtp_port, endpoint_text(seen));
    // A difference in address or in port counts as translation. The key is absent, not "false",
    // when both match.
    if (seen != asio::ip::udp::endpoint(local_ip, rtp_port)) metadata["udp.nat"] = "true";
}

// Picks the area the user is pointed to: 401 and 403 concern credentials, and 461 is RTSP's
// "Unsupported Transport". The other refusals count as control failures.
Boundary setup_failure_boundary(std::uint16_t status) {
    if (status == 401 || status == 403) return Boundary::Auth;
    if (status == 461) return Boundary::Transport;
    return Boundary::Control;
}

}  // namespace

// g++ 12 reports a mismatched operator delete for this coroutine frame; the
// frame's own operator new and delete do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Sets up the tracks in order and stops at the first failure that counts. Each track's
// resolved_control must be set, since it is dereferenced without a check.
asio::awaitable<tl::expected<std::vector<ChannelTrack>, HandshakeFailed>> setup_tracks(
    ProbeClient& client, const std::vector<rtsp::SdpMediaTrack>& tracks, bool udp,
    asio::ip::address local_ip) {
    std::vector<ChannelTrack> pairs;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        // Proposals follow the track's index, so the third track asks for 4-5 even if the second
        // was refused. Numbers of a skipped track are not reused.
        const auto proposed_rtp = static_cast<std::uint8_t>(2 * i);
        const auto proposed_rtcp = static_cast<std::uint8_t>(2 * i + 1);

        // Filled for UDP alone. Until the sockets move into the client, leaving this pass by any
        // path closes them.
        std::optional<PortPair> ports;
        std::string transport;
        if (udp) {
            auto allocated = allocate_port_pair(client.connection.stream.get_executor(), local_ip);
            if (!allocated) co_return tl::unexpected(std::move(allocated.error()));
            ports.emplace(std::move(*allocated));
            const auto rtp_port = local_port(ports->rtp);
            if (!rtp_port) co_return tl::unexpected(rtp_port.error());
            const auto rtcp_port = local_port(ports->rtcp);
            if (!rtcp_port) co_return tl::unexpected(rtcp_port.error());
            // The flag is set before the wait, so a failed check is not repeated for the next
            // track. An empty is_public turns the check off.
            if (!client.stun_checked && client.stun.is_public &&
                client.stun.is_public(client.server_ip)) {
                client.stun_checked = true;
                co_await check_mapped_address(client, ports->rtp, local_ip, *rtp_port);
            }
            transport = fmt::format("RTP/AVP;unicast;client_port={}-{}", *rtp_port, *rtcp_port);
        } else {
            transport =
                fmt::format("RTP/AVP/TCP;unicast;interleaved={}-{}", proposed_rtp, proposed_rtcp);
        }

        rtsp::RtspHeaders headers;
        headers.emplace_back("Transport", std::move(transport));
        // Absent on the first SETUP; later ones send the id the server gave, which joins the
        // tracks into one session.
        if (client.session_id) headers.emplace_back("Session", *client.session_id);
        auto reply =
            co_await send_with_auth(client, "SETUP", *track.resolved_control, std::move(headers));
        if (!reply) co_return tl::unexpected(HandshakeFailed{Boundary::Control, reply.error()});

        if (reply->status_code >= 400) {
            // An extra track the server refuses is left out; the first track
            // and every video track must be set up.
            if (pairs.empty() || is_video(track)) {
                co_return tl::unexpected(HandshakeFailed{
                    setup_failure_boundary(reply->status_code),
                    fmt::format("SETUP failed ({}) on {}", reply->status_code, track.id)});
            }
            continue;  // dropping `ports` frees them
        }

        if (const auto session = rtsp::find_header(reply->headers, "Session")) {
            const std::string_view value = *session;
            // Drops parameters after the id: "abc123;timeout=60" gives "abc123". Without a
            // semicolon, find returns npos and substr takes the whole value. An empty id leaves
            // the earlier one in place.
            const auto id = text::trim(value.substr(0, value.find(';')));
            if (!id.empty()) client.session_id = std::string(id);
        }
        // The server has the last word. If 2-3 was proposed and the reply grants 6-7, the track is
        // recorded under 6; without a readable grant the proposal stands.
        std::uint8_t channel = proposed_rtp;
        std::uint8_t rtcp_channel = proposed_rtcp;
        if (const auto reply_transport = rtsp::find_header(reply->headers, "Transport")) {
            if (const auto granted = rtsp::parse_interleaved_channels(*reply_transport)) {
                channel = granted->first;
                rtcp_channel = granted->second;
            }
        }
        client.rtp_channels.insert(channel);
        client.rtcp_channels.insert(rtcp_channel);
        if (ports) {
            // Moving the sockets keeps both ports bound after this pass. The channel number still
            // labels the track, although no interleaving takes place over UDP.
            client.udp_tracks.push_back(UdpTrack{std::move(ports->rtp), std::move(ports->rtcp),
                                                 channel, static_cast<std::uint8_t>(channel + 1)});
        }
        pairs.emplace_back(channel, track);
    }
    co_return pairs;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace ondrel::probe
