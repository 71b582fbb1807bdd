#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <ondrel/capture/live_capture.hpp>
#include <ondrel/rtsp/auth.hpp>
#include <ondrel/rtsp/connection.hpp>
#include <ondrel/url/url.hpp>

#include "ondrel/probe/cancel_token.hpp"
#include "ondrel/probe/stun_check.hpp"

namespace ondrel::probe {

// Largest RTSP message body a probe accepts.
inline constexpr std::uint64_t kProbeBodyLimit = 16777216;

// The two sockets of one media track in UDP mode, on consecutive local ports
// (RTP on the lower one); their datagrams are recorded under these channels.
struct UdpTrack {
    asio::ip::udp::socket rtp_socket;
    asio::ip::udp::socket rtcp_socket;
    std::uint8_t rtp_channel = 0;
    std::uint8_t rtcp_channel = 1;
};

// Everything one connected probe attempt knows about its connection. Dropping
// it closes the TCP connection and every UDP socket it holds.
struct ProbeClient {
    // The stream with its framing state: received bytes not yet cut into
    // items and the frame being read survive an abandoned wait.
    rtsp::RtspConnection connection;
    // The session draft, depacketisers, analyzer and the run's start, the
    // base of every offset.
    capture::LiveCaptureState live;
    std::optional<rtsp::AuthChallenge> challenge;  // answered in every request once held
    url::Url request_url;                          // its text is the Request-URI
    std::string username;
    std::string password;
    std::string user_agent;
    std::vector<UdpTrack> udp_tracks;
    std::optional<std::string> session_id;  // granted by SETUP
    std::chrono::steady_clock::duration response_timeout = std::chrono::milliseconds(1000);
    CancelView cancel;  // read before each request and each capture turn
    std::set<std::uint8_t> rtp_channels;
    std::set<std::uint8_t> rtcp_channels;
    std::uint32_t nonce_count = 0;  // raised before each Authorization, saturating
    std::uint32_t cseq = 1;         // of the next request; wraps
    std::uint64_t message_count = 0;
    asio::ip::address server_ip;  // decides whether the STUN check runs
    StunCheck stun;
    bool stun_checked = false;  // at most one query per handshake

    // Takes the connected stream; server_ip is its remote address, or
    // 127.0.0.1 when that cannot be read.
    ProbeClient(asio::ip::tcp::socket stream, url::Url url);
};

}  // namespace ondrel::probe
