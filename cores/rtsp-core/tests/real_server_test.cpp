// Talks to a real RTSP server (GStreamer's, started from a script) on
// 127.0.0.1: Digest challenge and answer, DESCRIBE, interleaved SETUP and
// PLAY, then RTP over the same connection.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>
#include <string>

#include "ondrel/rtsp/auth.hpp"
#include "ondrel/rtsp/connection.hpp"
#include "ondrel/rtsp/message.hpp"
#include "ondrel/rtsp_testing/gstreamer_server.hpp"

namespace ondrel::rtsp {
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

struct Exchange {
    RtspResponse response;
    RtspExchangeRecord request_record;
    RtspExchangeRecord response_record;
    std::string error;
};

// What the session saw; checked once the I/O is over (g++ 12 cannot compile
// the test assertions inside a coroutine).
struct Observed {
    Exchange challenge, described, setup, play;
    std::optional<AuthChallenge> auth;
    int rtp_packets = 0;
    bool finished = false;
};

// g++ 12 reports a mismatched operator delete for these coroutine frames; the
// frames' own operator new and delete do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
asio::awaitable<Exchange> request(RtspConnection& connection, std::string method, std::string url,
                                  RtspHeaders headers, int cseq) {
    headers.insert(headers.begin(), HeaderLine{std::string("CSeq"), std::to_string(cseq)});
    const std::string wire = encode_rtsp_request(method, url, headers);
    Exchange exchange;
    exchange.request_record =
        build_exchange_record("rtsp-req", "client -> server", wire, method, std::nullopt);
    const auto written = co_await write_rtsp_message(connection.stream, bytes_of(wire));
    if (!written) exchange.error = written.error();
    while (exchange.error.empty()) {
        auto item = co_await read_rtsp_frame_for(connection, 10s);
        if (!item) {
            exchange.error = method + ": no response";
            break;
        }
        if (std::holds_alternative<RtspItemInterleaved>(*item)) continue;
        const auto* message = std::get_if<RtspItemMessage>(&*item);
        if (!message) {
            exchange.error = method + ": stream ended or failed";
            break;
        }
        exchange.response_record = build_exchange_record(
            "rtsp-resp", "server -> client", message->bytes, method, std::to_string(cseq));
        auto parsed = parse_rtsp_response(message->bytes);
        if (parsed) {
            exchange.response = std::move(*parsed);
        } else {
            exchange.error = parsed.error();
        }
        break;
    }
    co_return exchange;
}

const std::string kDescribe = "DESCRIBE";
const std::string kSetup = "SETUP";
const std::string kPlay = "PLAY";

// Plain helpers for the session below: g++ 12 refuses braced lists inside a
// coroutine body ("array used as initializer").
RtspHeaders headers_of(HeaderLine first) {
    return RtspHeaders{std::move(first)};
}
RtspHeaders headers_of(HeaderLine first, HeaderLine second) {
    return RtspHeaders{std::move(first), std::move(second)};
}
HeaderLine accept_sdp() {
    return {"Accept", "application/sdp"};
}
HeaderLine interleaved_transport() {
    return {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"};
}
HeaderLine session_line(const RtspHeaders& setup_reply) {
    const std::string value = find_header(setup_reply, "Session").value_or("");
    return {"Session", value.substr(0, value.find(';'))};
}
HeaderLine authorization(const AuthChallenge& challenge, std::uint32_t& nonce_count,
                         const std::string& method, const std::string& uri) {
    return {
        "Authorization",
        build_authorization(challenge, method, uri, "user", "pa ss", ++nonce_count).value_or("")};
}
std::optional<AuthChallenge> first_challenge(const RtspHeaders& headers) {
    for (const auto value : find_header_values(headers, "WWW-Authenticate")) {
        if (auto challenge = parse_auth_challenge(value)) return challenge;
    }
    return std::nullopt;
}
std::string content_base(const RtspHeaders& headers, const std::string& url) {
    return find_header(headers, "Content-Base").value_or(url + "/");
}
std::string track_url(const std::string& base) {
    return base + "stream=0";
}

asio::awaitable<void> run_session(asio::io_context& io, int port, std::string url, Observed& seen) {
    tcp::socket socket(io);
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(),
                                 static_cast<std::uint16_t>(port));
    co_await socket.async_connect(endpoint, asio::use_awaitable);
    RtspConnection connection(std::move(socket));
    seen.challenge = co_await request(connection, kDescribe, url, headers_of(accept_sdp()), 1);
    seen.auth = first_challenge(seen.challenge.response.headers);
    if (!seen.auth) co_return;

    std::uint32_t nonce_count = 0;
    RtspHeaders headers =
        headers_of(accept_sdp(), authorization(*seen.auth, nonce_count, kDescribe, url));
    seen.described = co_await request(connection, kDescribe, url, headers, 2);

    const std::string base = content_base(seen.described.response.headers, url);
    const std::string track = track_url(base);
    headers =
        headers_of(interleaved_transport(), authorization(*seen.auth, nonce_count, kSetup, track));
    seen.setup = co_await request(connection, kSetup, track, headers, 3);

    headers = headers_of(session_line(seen.setup.response.headers),
                         authorization(*seen.auth, nonce_count, kPlay, base));
    seen.play = co_await request(connection, kPlay, base, headers, 4);

    while (seen.rtp_packets < 5) {
        auto item = co_await read_rtsp_frame_for(connection, 10s);
        if (!item) break;
        if (const auto* frame = std::get_if<RtspItemInterleaved>(&*item)) {
            if (frame->channel == 0 && !frame->payload.empty() && (frame->payload[0] >> 6) == 2)
                ++seen.rtp_packets;
        } else if (!std::holds_alternative<RtspItemMessage>(*item)) {
            break;
        }
    }
    seen.finished = true;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(RealServerTest, DigestDescribeSetupPlayAndInterleavedRtp) {
    rtsp_testing::GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    const std::string url = server.url();

    asio::io_context io;
    Observed seen;
    asio::co_spawn(io, run_session(io, server.port(), url, seen), asio::detached);
    io.run_for(60s);

    for (const auto* exchange : {&seen.challenge, &seen.described, &seen.setup, &seen.play}) {
        EXPECT_EQ(exchange->error, "");
        EXPECT_TRUE(exchange->response_record.warnings.empty());
    }
    EXPECT_EQ(seen.challenge.response.status_code, 401);
    ASSERT_TRUE(seen.auth && std::holds_alternative<DigestChallenge>(*seen.auth));

    EXPECT_EQ(seen.described.response.status_code, 200);
    EXPECT_EQ(find_header(seen.described.response.headers, "Content-Type"), "application/sdp");
    EXPECT_EQ(std::to_string(seen.described.response.body.size()),
              find_header(seen.described.response.headers, "Content-Length").value_or("?"));
    EXPECT_EQ(seen.described.response_record.body_length, seen.described.response.body.size());
    EXPECT_EQ(find_header(seen.described.request_record.headers, "Authorization"), "<redacted>");

    EXPECT_EQ(seen.setup.response.status_code, 200);
    const auto transport = find_header(seen.setup.response.headers, "Transport").value_or("");
    EXPECT_EQ(parse_interleaved_channels(transport), (std::pair<std::uint8_t, std::uint8_t>{0, 1}))
        << transport;
    EXPECT_FALSE(parse_udp_transport_ports(transport));

    EXPECT_EQ(seen.play.response.status_code, 200);
    EXPECT_EQ(seen.rtp_packets, 5);
    EXPECT_TRUE(seen.finished);
}

}  // namespace
}  // namespace ondrel::rtsp
