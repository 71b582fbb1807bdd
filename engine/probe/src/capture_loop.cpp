/*
 * Receives media for a limited window after PLAY and feeds it into the client's live state; a
 * separate call sends the TEARDOWN. capture_media runs turns until the deadline, a cancel or the
 * end of the TCP stream, and a turn either reads one item from the RTSP connection or drains the
 * UDP sockets. RTP goes to the live ingest and RTCP to the session draft, both marked from one
 * running packet index that the tracks share. Results stay in the client, so nothing is returned.
 */
#include "ondrel/probe/capture_loop.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <asio/experimental/as_tuple.hpp>
#include <asio/socket_base.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <ondrel/async/deadline.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/rtsp/connection.hpp>
#include <ondrel/rtsp/message.hpp>

#include "exchange_parts.hpp"

namespace ondrel::probe {

namespace {

using Clock = std::chrono::steady_clock;

// The UDP length field cannot express more than this, so no datagram is cut short.
constexpr std::size_t kDatagramBufferBytes = 65535;
// Room for bursts between two passes at high packet rates; the system may
// grant less.
constexpr int kUdpReceiveBufferBytes = 4 * 1024 * 1024;

// RTCP carries no packet number of its own: it takes the count of RTP
// packets seen so far.
void record_rtcp(ProbeClient& client, std::uint64_t packet_index, std::uint8_t channel,
                 std::span<const std::uint8_t> bytes) {
    const auto observation =
        media::analyze_rtcp_packet(fmt::format("rtcp-{}", packet_index), channel, bytes);
    client.live.draft.push_rtcp_packet(observation, capture::elapsed_offset_ms(client.live));
}

// Takes what `socket` holds, up to `limit` datagrams, without waiting; a
// receive error counts as an empty socket.
template <typename Take>
int drain(asio::ip::udp::socket& socket, int limit, std::span<std::uint8_t> buffer, Take&& take) {
    int taken = 0;
    while (taken < limit) {
        std::error_code error;
        asio::ip::udp::endpoint sender;
        const std::size_t size =
            socket.receive_from(asio::buffer(buffer.data(), buffer.size()), sender, 0, error);
        if (error) break;
        // The span points into the shared buffer and the next receive overwrites it, so `take`
        // must finish with the bytes or copy them.
        take(std::span<const std::uint8_t>(buffer.first(size)));
        ++taken;
    }
    return taken;
}

// Must run before the first drain: on a blocking socket its receive_from would hold the thread as
// soon as the socket is empty. A refused buffer size does not stop the capture.
void prepare_udp_sockets(ProbeClient& client) {
    for (auto& track : client.udp_tracks) {
        for (auto* socket : {&track.rtp_socket, &track.rtcp_socket}) {
            std::error_code ignored;
            socket->non_blocking(true, ignored);
            socket->set_option(asio::socket_base::receive_buffer_size(kUdpReceiveBufferBytes),
                               ignored);
        }
    }
}

// Waiting only for readability leaves every datagram in the socket.
asio::awaitable<std::tuple<std::error_code>> readable(asio::ip::udp::socket& socket) {
    co_return co_await socket.async_wait(asio::socket_base::wait_read,
                                         asio::experimental::as_tuple(asio::use_awaitable));
}

asio::awaitable<void> sleep_for(Clock::duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
}

// Lives for one whole capture, not for one turn, so the packet index keeps rising across turns,
// tracks and channels.
struct CaptureTurn {
    ProbeClient& client;
    std::uint64_t packet_index = 0;

    void take_rtp(std::uint8_t channel, std::span<const std::uint8_t> packet) {
        // Raised first, so the first RTP packet is number 1 and RTCP that comes before any RTP is
        // recorded under 0.
        ++packet_index;
        capture::ingest_live_rtp_packet(client.live, packet_index, channel, packet);
    }
};

// One wait of at most 120 ms for the next item of the connection; bytes that
// arrived meanwhile stay in its buffer. False when the stream is over.
asio::awaitable<bool> tcp_turn(CaptureTurn& turn) {
    auto& client = turn.client;
    auto item = co_await rtsp::read_rtsp_frame_for(client.connection, kTcpFrameWait);
    // Silence is not the end of the stream; returning true lets capture_media look at the deadline
    // and the cancel flag again.
    if (!item) co_return true;
    if (std::holds_alternative<rtsp::RtspItemClosed>(*item) ||
        std::holds_alternative<rtsp::RtspItemFailed>(*item)) {
        co_return false;
    }
    // A request or late answer from the server is neither answered nor kept.
    auto* frame = std::get_if<rtsp::RtspItemInterleaved>(&*item);
    if (!frame) co_return true;
    // The channel sets decide what a frame is; a frame on a channel in neither set is dropped.
    if (client.rtp_channels.contains(frame->channel)) {
        turn.take_rtp(frame->channel, frame->payload);
    } else if (client.rtcp_channels.contains(frame->channel)) {
        record_rtcp(client, turn.packet_index, frame->channel, frame->payload);
    }
    co_return true;
}

asio::awaitable<void> udp_turn(CaptureTurn& turn, std::span<std::uint8_t> buffer) {
    auto& client = turn.client;
    int received = 0;
    for (auto& track : client.udp_tracks) {
        // The limit per pass keeps one busy socket from starving the others; what is left over
        // waits in the socket for the next pass.
        received += drain(track.rtp_socket, kRtpDatagramsPerPass, buffer,
                          [&](std::span<const std::uint8_t> packet) {
                              turn.take_rtp(track.rtp_channel, packet);
                          });
        received += drain(track.rtcp_socket, kRtcpDatagramsPerPass, buffer,
                          [&](std::span<const std::uint8_t> packet) {
                              record_rtcp(client, turn.packet_index, track.rtcp_channel, packet);
                          });
    }
    // Data came in, so more may be waiting: go straight to the next pass and wait only after an
    // empty one.
    if (received != 0) co_return;
    // With no socket to watch, a plain sleep keeps the loop from spinning. Otherwise RTP on the
    // first track ends the wait early, while data on other sockets is picked up after kUdpIdleWait
    // at the latest.
    if (client.udp_tracks.empty()) {
        co_await sleep_for(kUdpIdleWait);
    } else {
        (void)co_await async::within(readable(client.udp_tracks.front().rtp_socket), kUdpIdleWait);
    }
}

}  // namespace

// Maps the capture onto 0.30 to 0.95 of the job's progress. With 4 s left of a 10 s window the
// share is 0.6, which gives 0.30 + 0.39 = 0.69. A deadline already passed counts as nothing
// remaining and gives 0.95.
float capture_fraction(Clock::duration remaining, Clock::duration window) {
    const double remaining_s = std::chrono::duration<double>(std::max(remaining, {})).count();
    // The floor of 0.1 s keeps a zero window from dividing by zero.
    const double window_s = std::max(std::chrono::duration<double>(window).count(), 0.1);
    const double share = std::clamp(1.0 - remaining_s / window_s, 0.0, 1.0);
    return 0.30F + 0.65F * static_cast<float>(share);
}

asio::awaitable<void> capture_media(ProbeClient& client, std::uint16_t duration_secs,
                                    ProbeProgress progress, bool udp) {
    const auto started = Clock::now();
    const auto window = std::chrono::seconds(capture_window_seconds(duration_secs));
    const auto deadline = started + window;
    auto last_report = started;
    std::vector<std::uint8_t> buffer(kDatagramBufferBytes);
    CaptureTurn turn{client};
    if (udp) prepare_udp_sockets(client);

    // Both conditions are read only between turns, so a turn that is waiting can carry the capture
    // slightly past the deadline.
    while (Clock::now() < deadline && !client.cancel.is_cancelled()) {
        if (udp) {
            co_await udp_turn(turn, buffer);
        } else if (!co_await tcp_turn(turn)) {
            // The server ended the stream; what was captured so far stays in the client.
            break;
        }
        const auto now = Clock::now();
        if (now - last_report < kProgressInterval) continue;
        last_report = now;
        if (!progress) continue;
        const std::uint64_t packets = client.live.draft.rtp_packet_count;
        progress(fmt::format("Capturing media ({} RTP pkts)...", packets), packets,
                 capture_fraction(deadline - now, window), udp ? ProbePhase::Udp : ProbePhase::Tcp);
    }
}

// Goes around rtsp_exchange on purpose of effect: it does not look at the cancel flag, so a
// cancelled probe can still close its session, and it neither records the request nor waits for an
// answer. Without a granted session there is nothing to close.
asio::awaitable<void> send_teardown(ProbeClient& client) {
    if (!client.session_id) co_return;
    const std::uint32_t cseq = client.cseq;
    ++client.cseq;
    // The same text must go into the headers and the request line, because a digest answer covers
    // the URI.
    const std::string url = url::href(client.request_url);
    rtsp::RtspHeaders session;
    session.emplace_back("Session", *client.session_id);
    const auto headers = detail::request_headers(client, "TEARDOWN", url, cseq, std::move(session));
    const std::string request = rtsp::encode_rtsp_request("TEARDOWN", url, headers);
    // A server that stopped reading must not hold the probe.
    (void)co_await async::within(
        rtsp::write_rtsp_message(client.connection.stream, detail::bytes_of(request)),
        client.response_timeout);
}

}  // namespace ondrel::probe
