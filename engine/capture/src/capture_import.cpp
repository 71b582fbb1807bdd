/*
 * Replays a packet capture into a draft and builds the diagnosed session from it. Packets are read
 * in file order: UDP datagrams are matched to learnt media flows, while TCP segments are put in
 * order and cut into RTSP messages and interleaved media. RTSP replies teach the flows, channels
 * and tracks by which later media is recognised, so the order of replay decides what is recorded.
 * All of this lives in one CaptureReplayState, passed through every step. TCP data still held at
 * the end is replayed before the choice of a second, signalling-free pass is made, and the
 * recording is finished last.
 */
#include "ondrel/capture/capture_import.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include <fmt/format.h>
#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/media/rtp_header.hpp>
#include <ondrel/pcap/capture_stream.hpp>
#include <ondrel/rtsp/frames.hpp>
#include <ondrel/rtsp/message.hpp>
#include <ondrel/rtsp/raw_message.hpp>
#include <ondrel/rtsp/sdp.hpp>
#include <ondrel/text/ascii.hpp>
#include <ondrel/text/utf8.hpp>
#include <ondrel/text/white_space.hpp>

#include "capture_replay.hpp"
#include "ondrel/capture/session_build.hpp"
#include "packet_recorder.hpp"
#include "tcp_reassembly.hpp"

namespace ondrel::capture {
namespace {

// Base for the control URLs of an SDP when no OPTIONS or DESCRIBE request with a URL was seen
// before it.
constexpr std::string_view kPlaceholderBaseUrl = "rtsp://capture.invalid/";
constexpr std::string_view kCaptureTransport = "PCAP Capture Replay";
constexpr std::string_view kNoSignallingTransport = "UDP RTP (No RTSP Signaling in PCAP)";

std::uint32_t wire_order(std::uint32_t address) {
    // The value holds the header bytes as stored; compare them first octet first.
    std::uint8_t octets[4];
    std::memcpy(octets, &address, 4);
    return bytes::load_be32(octets);
}

// `found` tells an empty body from a message without a blank line, as both give an empty span. In
// "A: 1\r\n\r\nv=0" the blank line is found at 4 and the body starts at 8. The result points into
// `message` and lives no longer than it does.
std::span<const std::uint8_t> message_body(std::span<const std::uint8_t> message, bool& found) {
    const std::string_view chars(reinterpret_cast<const char*>(message.data()), message.size());
    found = true;
    if (const std::size_t at = chars.find("\r\n\r\n"); at != std::string_view::npos) {
        return message.subspan(at + 4);
    }
    if (const std::size_t at = chars.find("\n\n"); at != std::string_view::npos) {
        return message.subspan(at + 2);
    }
    found = false;
    return {};
}

// 401 is tested before the 4xx range because a challenge is a normal step of authentication. A
// missing status and codes outside the listed ranges, such as 100 or 303, end as Info.
model::Severity capture_step_severity(std::optional<std::uint16_t> status) {
    if (!status) return model::Severity::Info;
    if (*status == 301 || *status == 302 || *status == 401) return model::Severity::Info;
    if (*status >= 200 && *status <= 299) return model::Severity::Ok;
    if (*status >= 400 && *status <= 599) return model::Severity::Error;
    return model::Severity::Info;
}

// "{prefix}{number}" of the item just counted.
std::string item_id(std::string_view prefix, const DecimalCounter& counter) {
    // Prefix and digits are copied without a bounds check and must fit the 48 bytes together. The
    // prefixes used here have five characters.
    const std::string_view number = counter.text();
    char buffer[48];
    std::memcpy(buffer, prefix.data(), prefix.size());
    std::memcpy(buffer + prefix.size(), number.data(), number.size());
    return std::string(buffer, prefix.size() + number.size());
}

struct PacketTimes {
    double offset_ms = 0.0;
    std::chrono::microseconds arrival{0};  // the capture's own time, for the jitter
    std::uint64_t offset_us = 0;           // the offset, exact
};

PacketTimes packet_times(CaptureReplayState& state, std::uint64_t timestamp_us) {
    // The first packet to ask for its times sets the origin, unless the caller has set it already.
    if (!state.first_capture_us) state.first_capture_us = timestamp_us;
    // Capture timestamps can run backwards, and the unsigned difference would then wrap to a huge
    // offset. With an origin of 5,000,000 us, a packet at 5,001,500 gets 1,500 us or 1.5 ms, and
    // one at 4,999,000 gets 0.
    const std::uint64_t since_first =
        timestamp_us >= *state.first_capture_us ? timestamp_us - *state.first_capture_us : 0;
    // The reader's times hold 32-bit seconds, far inside the signed range.
    return {static_cast<double>(since_first) / 1000.0,
            std::chrono::microseconds(static_cast<std::int64_t>(timestamp_us)), since_first};
}

// Records an RTP packet under the next item id.
void record_replayed_rtp(CaptureReplayState& state, std::uint8_t channel,
                         std::span<const std::uint8_t> packet, double offset_ms,
                         std::chrono::microseconds arrival, std::string_view received_at) {
    // RTP, RTCP and RTSP items draw on the same counter, so numbers are unique across the three
    // and follow replay order: after rtsp-7 an RTP packet becomes rtp-8. It is advanced before its
    // text is read.
    state.next_capture_id.advance();
    const std::string_view number = state.next_capture_id.text();
    // The id is put together on the stack and handed on as a view, which saves a string per packet
    // but is valid only during the call below.
    char id[32] = {'r', 't', 'p', '-'};
    std::memcpy(id + 4, number.data(), number.size());
    record_rtp_packet(state, channel, packet,
                      RtpArrival{
                          .id = std::string_view(id, 4 + number.size()),
                          .offset_ms = offset_ms,
                          .arrival = arrival,
                          .received_at = received_at,
                      });
}

void replay_rtp_packet_at(CaptureReplayState& state, std::uint8_t channel,
                          std::span<const std::uint8_t> packet, const PacketTimes& times) {
    // The text is made from the exact microseconds, so it does not depend on how the offset rounds
    // as a double.
    record_replayed_rtp(state, channel, packet, times.offset_ms, times.arrival,
                        state.offset_text.of_micros(times.offset_us));
}

void replay_rtcp_packet(CaptureReplayState& state, std::uint8_t channel,
                        std::span<const std::uint8_t> data, double offset_ms) {
    state.next_capture_id.advance();
    record_rtcp_packet(state, item_id("rtcp-", state.next_capture_id), channel, data, offset_ms);
}

void index_client_port(UdpFlowIndex& index, const UdpMediaFlow& flow, std::uint16_t client_port,
                       std::uint16_t server_port, std::size_t position) {
    // emplace keeps the earlier flow: the first flow that matches wins.
    if (server_port == 0) {
        // A server port of 0 stands for a reply that named none. Such a flow goes into the map
        // whose key leaves out the source port, so it takes datagrams from whatever port the
        // server sends.
        index.from_any_port.emplace(std::tuple{flow.server_ip, flow.client_ip, client_port},
                                    position);
    } else {
        index.from_port.emplace(
            std::tuple{flow.server_ip, flow.client_ip, client_port, server_port}, position);
    }
}

void learn_udp_flow(CaptureReplayState& state, const UdpMediaFlow& flow) {
    // Taken before the push, so it is the new flow's own index. The maps hold positions rather
    // than pointers because a growing vector moves its elements.
    const std::size_t position = state.udp_flows.size();
    state.udp_flows.push_back(flow);
    index_client_port(state.udp_flow_index, flow, flow.client_rtp_port, flow.server_rtp_port,
                      position);
    index_client_port(state.udp_flow_index, flow, flow.client_rtcp_port, flow.server_rtcp_port,
                      position);
}

// The first learnt flow that takes this datagram as RTP or RTCP, if any.
const UdpMediaFlow* find_udp_flow(CaptureReplayState& state, const pcap::CapturedPacket& packet) {
    auto& index = state.udp_flow_index;
    auto& last = index.last;
    // The last answer holds while addresses and ports are the same and no flow was added. The flow
    // count serves as a version: a new flow could turn a remembered miss into a match.
    if (last.flows != state.udp_flows.size() || last.src_ip != packet.src_ip ||
        last.dst_ip != packet.dst_ip || last.src_port != packet.src_port ||
        last.dst_port != packet.dst_port) {
        // A position equal to the number of flows means that none was found, and also loses every
        // std::min below.
        std::size_t first = state.udp_flows.size();
        // Flows are described from the client's side, but the datagram comes from the server: its
        // source is the server address and its destination port the client port. Datagrams sent by
        // the client therefore do not match, unless a flow describes that direction.
        if (const auto it = index.from_port.find(
                std::tuple{packet.src_ip, packet.dst_ip, packet.dst_port, packet.src_port});
            it != index.from_port.end()) {
            first = std::min(first, it->second);
        }
        // Both maps are asked even after an exact match, and the lower position wins. If flow 0
        // named no server port and flow 2 names this one, flow 0 takes the datagram because it was
        // learnt first.
        if (const auto it =
                index.from_any_port.find(std::tuple{packet.src_ip, packet.dst_ip, packet.dst_port});
            it != index.from_any_port.end()) {
            first = std::min(first, it->second);
        }
        // Misses are remembered too, so a long run of unrelated datagrams does not repeat the two
        // lookups.
        last = {packet.src_ip,   packet.dst_ip, packet.src_port,
                packet.dst_port, first,         state.udp_flows.size()};
    }
    return last.found < state.udp_flows.size() ? &state.udp_flows[last.found] : nullptr;
}

void replay_udp_packet(CaptureReplayState& state, const pcap::CapturedPacket& packet,
                       const PacketTimes& times) {
    const UdpMediaFlow* found = find_udp_flow(state, packet);
    // A datagram that no SETUP reply has announced is dropped here. It can still be recorded by
    // the fallback pass, should the capture prove to have no signalling.
    if (!found) return;
    const UdpMediaFlow& flow = *found;
    const bool rtp = packet.dst_port == flow.client_rtp_port &&
                     (flow.server_rtp_port == 0 || flow.server_rtp_port == packet.src_port);
    // A flow whose two client ports coincide takes an RTCP match as RTP too.
    if (rtp || packet.dst_port == flow.client_rtp_port) {
        replay_rtp_packet_at(state, flow.rtp_channel, packet.payload, times);
    } else {
        replay_rtcp_packet(state, flow.rtcp_channel, packet.payload, times.offset_ms);
    }
}

void handle_rtsp_message(CaptureReplayState& state, std::span<const std::uint8_t> message,
                         const TcpDirection& direction, double offset_ms) {
    // Both directions are marked, so one message from either side makes the whole connection
    // known. The set's growth also outdates the answer kept in the connection memo.
    state.rtsp_flows.insert(direction);
    state.rtsp_flows.insert(direction.reversed());

    // A response starts with the protocol version, as in "RTSP/1.0 200 OK", while a request starts
    // with its method.
    const bool is_response = message.size() >= 5 && std::memcmp(message.data(), "RTSP/", 5) == 0;
    const auto cseq = rtsp::raw_header_value(message, "CSeq");
    std::optional<std::string> related_method;
    if (!is_response) {
        related_method = rtsp::request_line_method(message);
        if (cseq && related_method) {
            // Kept for the reply, which names no method itself. A later request with the same CSeq
            // replaces the entry.
            state.pending_methods[*cseq] = *related_method;
            state.request_offsets[*cseq] = offset_ms;
            if (*related_method == "OPTIONS" || *related_method == "DESCRIBE") {
                // This URL later serves as the base for the SDP's control URLs. A request line
                // that yields none leaves the earlier URL in place.
                if (auto url = rtsp::request_line_url(message)) state.request_url = std::move(url);
            } else if (*related_method == "SETUP") {
                // The URL waits under the request's CSeq until the reply names a channel or ports;
                // map_capture_tracks then uses it to find the track being set up.
                if (auto url = rtsp::request_line_url(message))
                    state.setup_urls[*cseq] = std::move(*url);
            }
        }
    } else if (cseq) {
        // The entry is read but not removed, so a repeated reply still finds its method.
        if (const auto found = state.pending_methods.find(*cseq);
            found != state.pending_methods.end()) {
            related_method = found->second;
        }
    }

    state.next_capture_id.advance();
    rtsp::RtspExchangeRecord record = rtsp::build_captured_exchange_record(
        item_id("rtsp-", state.next_capture_id),
        std::string(is_response ? model::kServerToClient : model::kClientToServer), message,
        related_method);

    std::optional<std::uint16_t> status;
    if (is_response) {
        const auto words = text::split_white_space(record.method_or_status);
        // The status is the first word of the text, such as 200 in "200 OK". If that is not a
        // number it stays empty, and the reply teaches no transport below.
        if (!words.empty()) status = text::parse_u16(words.front());
        std::optional<double> rtt_ms;
        if (cseq) {
            if (const auto found = state.request_offsets.find(*cseq);
                found != state.request_offsets.end()) {
                // Clamped because a run can carry an earlier time than the request it answers.
                // Without a recorded request the round trip stays empty rather than 0.
                rtt_ms = std::max(0.0, offset_ms - found->second);
            }
        }
        // Steps are made from replies alone, since just these have a status and a round trip. The
        // id is the size before the push plus one, so the first step is hs-1.
        state.draft.handshake.push_back(model::HandshakeStep{
            .id = fmt::format("hs-{}", state.draft.handshake.size() + 1),
            .stage_label = related_method.value_or("RTSP"),
            .direction = std::string(model::kServerToClient),
            .summary = record.method_or_status,
            .status_code = status,
            .offset_ms = offset_ms,
            .rtt_ms = rtt_ms,
            .severity = capture_step_severity(status),
            .detail = record.transport.value_or(record.method_or_status),
            .message_id = record.id,
        });
    }
    state.draft.record_exchange(record, offset_ms);
    // Requests end here, already recorded and remembered. What follows learns tracks and
    // transports, which are taken from replies.
    if (!is_response) return;

    // A search rather than a comparison, so that a value with parameters, such as
    // "application/sdp; charset=utf-8", still counts.
    if (record.content_type &&
        text::to_ascii_lower(*record.content_type).find("application/sdp") != std::string::npos) {
        bool has_body = false;
        const auto body = message_body(message, has_body);
        if (has_body) {
            const auto content_base = rtsp::find_header(record.headers, "Content-Base");
            const auto content_location = rtsp::find_header(record.headers, "Content-Location");
            auto tracks = rtsp::parse_sdp_tracks(
                std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                state.request_url ? std::string_view(*state.request_url) : kPlaceholderBaseUrl,
                content_base, content_location);
            // An SDP that does not parse leaves the draft, the depacketisers and the known tracks
            // as they were.
            if (tracks) {
                state.draft.ingest_sdp_tracks(*tracks);
                media::configure(state.h264, *tracks);
                media::configure(state.h265, *tracks);
                for (const rtsp::SdpMediaTrack& track : *tracks) {
                    // A track is stored under its resolved URL, by which a SETUP request finds it,
                    // and under its id, which also serves tracks without a URL. One track can thus
                    // stand in the map twice, and map_capture_tracks tells tracks apart by id.
                    if (track.resolved_control)
                        state.capture_tracks[*track.resolved_control] = track;
                    state.capture_tracks[track.id] = track;
                }
            }
        }
    }

    // Comes after the SDP step, so tracks taken from this same reply could already be mapped. A
    // failed reply opens no channel or flow, even if it repeats a transport.
    if (status && *status >= 200 && *status <= 299 && record.transport) {
        if (const auto channels = rtsp::parse_interleaved_channels(*record.transport)) {
            // "interleaved=2-3" marks channel 2 as RTP and 3 as RTCP. The track is bound to the
            // RTP channel alone.
            state.rtp_channels.set(channels->first);
            state.rtcp_channels.set(channels->second);
            map_capture_tracks(state, cseq, channels->first);
        } else if (const auto ports = rtsp::parse_udp_transport_ports(*record.transport)) {
            // Channel numbers wrap past 255 flows on purpose: they only name flows.
            const std::size_t n = state.udp_flows.size();
            // Each flow gets an even channel for RTP and the next odd one for RTCP: flow 3 gets 6
            // and 7, and flow 128 starts again at 0 and 1.
            const auto rtp_channel = static_cast<std::uint8_t>((2 * n) % 256);
            // The reply travels from server to client, so its source is the server. Server ports
            // it leaves out become 0, which the flow index reads as any port.
            learn_udp_flow(state, UdpMediaFlow{
                                      .server_ip = direction.src_ip,
                                      .client_ip = direction.dst_ip,
                                      .server_rtp_port = ports->server_rtp_port.value_or(0),
                                      .server_rtcp_port = ports->server_rtcp_port.value_or(0),
                                      .client_rtp_port = ports->client_rtp_port,
                                      .client_rtcp_port = ports->client_rtcp_port,
                                      .rtp_channel = rtp_channel,
                                      .rtcp_channel = static_cast<std::uint8_t>((2 * n + 1) % 256),
                                  });
            map_capture_tracks(state, cseq, rtp_channel);
        }
    }
}

// Looks up whether the connection of `direction` is known to carry RTSP, and
// keeps the answer in the memo when that is the memo's connection.
bool look_up_rtsp_connection(const CaptureReplayState& state, TcpConnectionMemo& memo,
                             const TcpDirection& direction, bool remembered) {
    const bool known =
        state.rtsp_flows.contains(direction) || state.rtsp_flows.contains(direction.reversed());
    // An answer about another connection is not kept, as the memo's other fields would not belong
    // to it. The flow count stored beside it shows when the set has grown and the lookup must be
    // repeated.
    if (remembered) {
        memo.known = known;
        memo.flows = state.rtsp_flows.size();
    }
    return known;
}

// Whether the connection of `direction` is known to carry RTSP, from the memo
// when it is of that connection and no RTSP flow was learnt since.
inline bool is_rtsp_connection(const CaptureReplayState& state, TcpConnectionMemo& memo,
                               const TcpDirection& direction) {
    // Known applies to a connection as a whole, so a match in either direction will do. A memo
    // without a buffer has not been pointed at a connection yet.
    const bool remembered = memo.buffer != nullptr &&
                            (direction == memo.direction || direction == memo.direction.reversed());
    if (remembered && memo.flows == state.rtsp_flows.size()) return memo.known;
    return look_up_rtsp_connection(state, memo, direction, remembered);
}

// Cuts the units of one run of a direction's stream and replays them.
void replay_tcp_run(CaptureReplayState& state, const TcpDirection& direction,
                    TcpStreamBuffer& buffer, const TcpRun& run, TcpReplayScratch& scratch) {
    const PacketTimes times = packet_times(state, run.timestamp_us);
    // Asked once for the whole run, before it is cut. A message inside this run that first reveals
    // RTSP therefore affects the cutting from the next run on.
    const bool known = is_rtsp_connection(state, scratch.last, direction);
    std::vector<CaptureItem>& items = scratch.items;
    items.clear();
    cut_capture_items(buffer, run.bytes, known, items);
    for (const CaptureItem& item : items) {
        // An offset counts either from the run's bytes or from the buffer that holds earlier
        // leftovers, and `in_payload` tells which. Mixing them up would replay unrelated bytes.
        const auto source =
            item.in_payload ? run.bytes : std::span<const std::uint8_t>(buffer.bytes);
        const auto bytes = source.subspan(item.offset, item.length);
        if (!item.interleaved) {
            // The channels named by SETUP replies come first, then the custom of even channels for
            // RTP. With no SETUP seen, a frame on channel 2 is replayed as RTP and one on channel
            // 3 is dropped.
            handle_rtsp_message(state, bytes, direction, times.offset_ms);
        } else if (state.rtcp_channels.test(item.channel)) {
            replay_rtcp_packet(state, item.channel, bytes, times.offset_ms);
        } else if (state.rtp_channels.test(item.channel) || item.channel % 2 == 0) {
            replay_rtp_packet_at(state, item.channel, bytes, times);
        }
    }
    // Must wait until the last item is replayed, since items refer to the buffer's bytes by
    // offset.
    compact_tcp_buffer(buffer);
}

void replay_tcp_runs(CaptureReplayState& state, const TcpDirection& direction,
                     TcpStreamBuffer& buffer, TcpReplayScratch& scratch) {
    for (const TcpRun& run : scratch.runs) replay_tcp_run(state, direction, buffer, run, scratch);
    // The same run list serves both directions of a connection, so it is emptied before the other
    // side's runs are put in.
    scratch.runs.clear();
}

// Points the memo at the segment's connection, with `direction` its own.
// Creating the direction's buffer before the reverse's acknowledgement is
// handled changes nothing that direction's replay could see.
void remember_connection(CaptureReplayState& state, TcpConnectionMemo& memo,
                         const TcpDirection& direction) {
    // The number of buffers serves as a version: a new one may be the reverse buffer that the memo
    // lacked.
    if (memo.buffer != nullptr && memo.buffers == state.tcp_buffers.size()) {
        if (direction == memo.direction) return;
        if (memo.reverse != nullptr && direction == memo.direction.reversed()) {
            memo.direction = direction;
            // Data and acknowledgements alternate between the two sides, so the change of
            // direction costs a swap instead of two lookups. The known answer stays, as it covers
            // both directions.
            std::swap(memo.buffer, memo.reverse);
            return;
        }
    }
    memo.direction = direction;
    // Creates the buffer on a direction's first segment. The count is stored further down, after
    // this, so that it includes the new buffer and the memo is not outdated at once.
    memo.buffer = &state.tcp_buffers[direction];
    const auto reverse = state.tcp_buffers.find(direction.reversed());
    // Null while the other side has sent nothing. Its first segment adds a buffer, which changes
    // the count and has the memo rebuilt.
    memo.reverse = reverse == state.tcp_buffers.end() ? nullptr : &reverse->second;
    memo.buffers = state.tcp_buffers.size();
    // No set reaches this size, so the next question about this connection is looked up afresh
    // instead of being answered for the previous one.
    memo.flows = SIZE_MAX;
}

void replay_tcp_packet(CaptureReplayState& state, const pcap::CapturedPacket& packet,
                       TcpReplayScratch& scratch) {
    const TcpDirection direction{packet.src_ip, packet.src_port, packet.dst_ip, packet.dst_port};
    scratch.runs.clear();
    TcpConnectionMemo& memo = scratch.last;
    remember_connection(state, memo, direction);
    // Replaying the reverse's runs adds no buffer, so the memo stays good.
    TcpStreamBuffer& buffer = *memo.buffer;
    // Handled before this segment's own data. The other side's bytes that the acknowledgement
    // releases were sent earlier, so a request is replayed before the reply that is matched to it
    // by CSeq.
    if ((packet.tcp_flags & pcap::kTcpAck) != 0 && memo.reverse != nullptr) {
        // What this side acknowledges tells whether the other side's gaps
        // were lost by the capture rather than by the network.
        note_peer_ack(*memo.reverse, packet.tcp_ack, packet.timestamp_us, scratch.runs);
        replay_tcp_runs(state, direction.reversed(), *memo.reverse, scratch);
    }
    // Asked after the reverse's runs, because a request replayed just now may have revealed that
    // this connection carries RTSP.
    const bool known = is_rtsp_connection(state, memo, direction);
    order_tcp_segment(buffer, packet, known, scratch.runs);
    replay_tcp_runs(state, direction, buffer, scratch);
}

// The end of the capture: data still held behind a gap is replayed, and the
// session says how much the capture lacked.
void finish_tcp_streams(CaptureReplayState& state, TcpReplayScratch& scratch) {
    std::uint64_t gaps = 0;
    std::uint64_t missing = 0;
    std::uint64_t skipped = 0;
    for (auto& [direction, buffer] : state.tcp_buffers) {
        // Releasing can itself settle further gaps, so the counters are summed after it. Replay
        // adds no buffers, which keeps this loop over them valid.
        release_held_segments(buffer, scratch.runs);
        replay_tcp_runs(state, direction, buffer, scratch);
        gaps += buffer.sequence.gaps;
        missing += buffer.sequence.missing_bytes;
        skipped += buffer.sequence.skipped_bytes;
    }
    // Without gaps none of the three entries is written, so their presence alone tells that TCP
    // data was lacking.
    if (gaps == 0) return;
    state.draft.metadata["capture.tcp_gaps"] = fmt::format("{}", gaps);
    state.draft.metadata["capture.tcp_missing_bytes"] = fmt::format("{}", missing);
    state.draft.metadata["capture.tcp_skipped_bytes"] = fmt::format("{}", skipped);
}

// Payload types the fallback takes for RTP: the static audio/video ones and the
// dynamic range.
bool looks_like_rtp(std::span<const std::uint8_t> payload) {
    // Twelve bytes are the fixed RTP header. First bytes 0x80 to 0xBF have version 2 in their top
    // two bits, with padding, extension and CSRC count left open.
    if (payload.size() < 12 || payload[0] < 0x80 || payload[0] > 0xBF) return false;
    // The mask drops the marker bit, so 0xE0 still gives 96. An RTCP sender report, type 200 or
    // 0xC8, gives 72 and is turned away below.
    const std::uint8_t pt = payload[1] & 0x7F;
    return pt == 0 || pt == 8 || pt == 26 || pt == 33 || pt >= 96;
}

// The dynamic payload type of a datagram that carries an H.264 SPS, alone or
// first in a STAP-A, if it is one.
std::optional<std::uint8_t> in_band_sps_payload_type(std::span<const std::uint8_t> packet) {
    if (!looks_like_rtp(packet)) return std::nullopt;
    const std::uint8_t pt = packet[1] & 0x7F;
    if (pt < 96) return std::nullopt;
    const auto payload = media::peek_rtp_payload(packet);
    if (!payload || payload->empty()) return std::nullopt;
    // The low five bits of the first byte are the H.264 NAL type: 0x67 gives 7, an SPS.
    const std::uint8_t type = (*payload)[0] & 0x1F;
    bool sps = type == 7;
    // In a STAP-A, type 24, byte 0 is its own header, bytes 1 and 2 hold the first unit's size,
    // and byte 3 is that unit's header. Hence the four bytes needed before it is read.
    if (type == 24 && payload->size() >= 4) sps = ((*payload)[3] & 0x1F) == 7;
    if (!sps) return std::nullopt;
    return pt;
}

// Without signalling no payload type is known to carry H.264, so the
// depacketiser would see nothing while the Annex B writer already takes the
// stream for H.264. The payload type of the first in-band H.264 SPS is taken
// as the evidence that registers it, before the fallback replays anything:
// the packets ahead of that SPS, of its own frame included, are video too.
void register_in_band_sps_payload_type(CaptureReplayState& state) {
    if (!state.in_band_sps_payload_type) return;
    // Payload types known from an SDP take precedence over this guess, for either codec.
    if (state.h264.payload_types.any() || state.h265.payload_types.any()) return;
    const std::uint8_t pt = *state.in_band_sps_payload_type;
    // A stand-alone track with just what the depacketiser's setup needs; it is not added to the
    // draft's SDP tracks. Payload type 96 gives the id m0-pt96.
    rtsp::SdpMediaTrack track;
    track.id = fmt::format("m0-pt{}", pt);
    track.media = "video";
    track.codec = "H264";
    track.payload_type = pt;
    media::configure(state.h264, {track});
}

}  // namespace

// Orders by source address and port, then destination address and port, and gives equal only when
// all four agree. The two directions of a connection are thus separate keys, each with its own
// stream buffer.
std::strong_ordering operator<=>(const TcpDirection& a, const TcpDirection& b) {
    if (auto c = wire_order(a.src_ip) <=> wire_order(b.src_ip); c != 0) return c;
    if (auto c = a.src_port <=> b.src_port; c != 0) return c;
    if (auto c = wire_order(a.dst_ip) <=> wire_order(b.dst_ip); c != 0) return c;
    return a.dst_port <=> b.dst_port;
}

// Folds a file name into a lower-case id: "Cam 1.pcap" becomes "pcap-cam-1-pcap". Runs of other
// characters inside the name keep one dash each, while those at the ends are trimmed.
std::string capture_session_id(std::string_view file_name) {
    std::string folded;
    folded.reserve(file_name.size());
    for (const char c : file_name) {
        // std::isalnum is undefined for negative values, which plain char can hold for bytes above
        // 0x7F.
        const auto byte = static_cast<unsigned char>(c);
        // Skipping these leaves one dash per character, from its lead byte, however many bytes it
        // takes.
        if ((byte & 0xC0) == 0x80) continue;  // inside a multi-byte character
        // The ASCII test keeps a locale in which high bytes count as letters from changing the id.
        if (std::isalnum(byte) && byte < 0x80) {
            folded += text::to_ascii_lower(c);
        } else {
            folded += '-';
        }
    }
    const std::size_t first = folded.find_first_not_of('-');
    // Reached when the name has no ASCII letter or digit, the empty name included.
    if (first == std::string::npos) return "pcap-";
    const std::size_t last = folded.find_last_not_of('-');
    return "pcap-" + folded.substr(first, last - first + 1);
}

void map_capture_tracks(CaptureReplayState& state, const std::optional<std::string>& cseq,
                        std::uint8_t channel) {
    const rtsp::SdpMediaTrack* track = nullptr;
    if (cseq) {
        // The reply's CSeq leads to the SETUP URL and that to the track. The URL must equal the
        // resolved control URL exactly, or the search below decides.
        if (const auto url = state.setup_urls.find(*cseq); url != state.setup_urls.end()) {
            if (const auto found = state.capture_tracks.find(url->second);
                found != state.capture_tracks.end()) {
                track = &found->second;
            }
        }
    }
    if (!track) {
        if (state.capture_tracks.empty()) return;
        // Without a match by URL, the first track in the map's order that has no channel is taken,
        // so successive SETUP replies are spread over the tracks.
        for (const auto& [key, candidate] : state.capture_tracks) {
            if (state.track_channels.empty() || !state.track_channels.contains(candidate.id)) {
                track = &candidate;
                break;
            }
        }
        // Each track already has a channel, and an unmatched reply takes none of them over.
        if (!track) return;
    }
    // A repeated SETUP moves the track to its new channel.
    state.track_channels[track->id] = channel;

    // The whole list is rebuilt on each change, with the bindings made earlier. A track stored
    // under both URL and id appears twice, both times with the same channel.
    std::vector<std::pair<std::uint8_t, rtsp::SdpMediaTrack>> pairs;
    for (const auto& [key, candidate] : state.capture_tracks) {
        if (const auto bound = state.track_channels.find(candidate.id);
            bound != state.track_channels.end()) {
            pairs.emplace_back(bound->second, candidate);
        }
    }
    media::set_tracks(state.analyzer, std::move(pairs));
}

void replay_rtp_packet(CaptureReplayState& state, std::uint8_t channel,
                       std::span<const std::uint8_t> packet, double offset_ms,
                       std::chrono::microseconds arrival) {
    // This entry point is given milliseconds only, so the time text is made from the double
    // instead of the exact microseconds.
    record_replayed_rtp(state, channel, packet, offset_ms, arrival,
                        state.offset_text.of(offset_ms));
}

namespace {

model::ProbeSource::PacketCapture capture_source(std::string file_name, pcap::CaptureFormat format,
                                                 std::uint64_t frame_count) {
    return {
        .file_name = std::move(file_name),
        .format = pcap::capture_format_name(format),
        .capture_packets = frame_count,
    };
}

void describe_capture(CaptureReplayState& state, pcap::CaptureFormat format,
                      std::uint64_t frame_count) {
    state.draft.metadata["capture.format"] = pcap::capture_format_name(format);
    state.draft.metadata["capture.packet_count"] = fmt::format("{}", frame_count);
}

// Captures without signalling: datagrams that look like RTP go to channel 0.
bool needs_signalling_fallback(const CaptureReplayState& state) {
    // A learnt flow rules the fallback out even if no media followed: the capture then has
    // signalling, and guessing at datagrams would contradict it.
    return state.draft.rtp_packet_count == 0 && state.udp_flows.empty();
}

// One packet of the capture, in file order.
void replay_captured_packet(CaptureReplayState& state, const pcap::CapturedPacket& packet,
                            TcpReplayScratch& scratch) {
    if (packet.is_udp) {
        // An empty datagram carries nothing, not even the time origin.
        if (packet.payload.empty()) return;
        // Kept for the fallback, should the capture turn out to have no signalling.
        if (!state.in_band_sps_payload_type && needs_signalling_fallback(state))
            state.in_band_sps_payload_type = in_band_sps_payload_type(packet.payload);
        // The times are taken even if no flow wants the datagram, so any UDP packet with data can
        // set the origin for all offsets.
        replay_udp_packet(state, packet, packet_times(state, packet.timestamp_us));
        return;
    }
    // Offsets count from the first packet that carried data.
    if (!state.first_capture_us && !packet.payload.empty())
        state.first_capture_us = packet.timestamp_us;
    replay_tcp_packet(state, packet, scratch);
}

void replay_fallback_packet(CaptureReplayState& state, const pcap::CapturedPacket& packet) {
    if (!packet.is_udp || !looks_like_rtp(packet.payload)) return;
    // The origin remains from the first pass, so offsets count from the first packet with data and
    // not from the first that looks like RTP.
    const PacketTimes times = packet_times(state, packet.timestamp_us);
    replay_rtp_packet_at(state, 0, packet.payload, times);
}

void finish_capture_replay(CaptureReplayState& state, bool fell_back) {
    // The transport text changes only if the second pass found media; otherwise the session keeps
    // its ordinary replay text.
    if (fell_back && state.draft.rtp_packet_count != 0)
        state.draft.transport_used = std::string(kNoSignallingTransport);
    finish_recording(state, state.draft.latest_offset_ms);
}

CaptureReplayState fresh_replay_state(const std::string& file_name) {
    CaptureReplayState state;
    state.draft.session_id = capture_session_id(file_name);
    state.draft.transport_used = std::string(kCaptureTransport);
    return state;
}

// Reads every packet of a stream, handing each to `replay`.
template <class Replay>
tl::expected<void, std::string> for_each_packet(pcap::CaptureStream& stream, Replay&& replay) {
    for (;;) {
        // The reader has three answers: an error, an empty optional at the end of the capture, or
        // a packet. The packet lives for one turn, so `replay` must copy what it keeps.
        auto packet = stream.next();
        if (!packet) return tl::make_unexpected(std::move(packet.error()));
        if (!*packet) return {};
        replay(**packet);
    }
}

tl::expected<model::StreamSession, std::string> build_from(std::string file_name,
                                                           const CaptureOpener& open) {
    auto replayed = replay_capture(std::move(file_name), open);
    if (!replayed) return tl::make_unexpected(std::move(replayed.error()));
    return build_session(std::move(replayed->draft));
}

}  // namespace

// The import proper: the capture is read as a stream of packets, each
// replayed as it is read, so memory does not grow with the file. Only a
// capture without signalling is read a second time, for its fallback.
tl::expected<CaptureReplayState, std::string> replay_capture(std::string file_name,
                                                             const CaptureOpener& open) {
    auto stream = open(std::nullopt);
    if (!stream) return tl::make_unexpected(std::move(stream.error()));
    CaptureReplayState state = fresh_replay_state(file_name);
    // Done before the first packet, as the room is meant to spare the import from moving the
    // buffers while they fill.
    state.draft.reserve_for_capture(stream->file_size());
    TcpReplayScratch scratch;
    const auto read = for_each_packet(*stream, [&](const pcap::CapturedPacket& packet) {
        replay_captured_packet(state, packet, scratch);
    });
    // A read error fails the whole import, and what was replayed up to then is discarded.
    if (!read) return tl::make_unexpected(read.error());
    // Filled in after the loop, when the frame count covers the whole capture. The file name can
    // be moved now, since the session id was made from it earlier.
    state.draft.source =
        capture_source(std::move(file_name), stream->format(), stream->frame_count());
    describe_capture(state, stream->format(), stream->frame_count());
    // Must come before the fallback is decided: segments still held behind a gap may contain the
    // SETUP reply or the media that makes it unnecessary.
    finish_tcp_streams(state, scratch);
    const bool fall_back = needs_signalling_fallback(state);
    if (fall_back) {
        register_in_band_sps_payload_type(state);
        // A file may have grown since it was first opened, so the second pass is given the size
        // seen by the first.
        auto again = open(stream->file_size());
        if (!again) return tl::make_unexpected(std::move(again.error()));
        const auto reread = for_each_packet(*again, [&](const pcap::CapturedPacket& packet) {
            replay_fallback_packet(state, packet);
        });
        if (!reread) return tl::make_unexpected(reread.error());
    }
    finish_capture_replay(state, fall_back);
    return state;
}

tl::expected<CaptureReplayState, std::string> replay_capture_bytes(
    std::string file_name, std::vector<std::uint8_t> bytes) {
    // Shared ownership lets both passes read the same bytes, with no copy for the second.
    auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return replay_capture(std::move(file_name), [&](std::optional<std::uint64_t>) {
        return pcap::CaptureStream::open_bytes(held);
    });
}

tl::expected<model::StreamSession, std::string> build_capture_session(
    std::string file_name, std::vector<std::uint8_t> bytes) {
    auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // Covers the replay and the building of the session, so running out of memory in either is
    // reported like other import errors.
    try {
        // Bytes in memory do not grow: every pass reads them whole.
        return build_from(std::move(file_name), [&](std::optional<std::uint64_t>) {
            return pcap::CaptureStream::open_bytes(held);
        });
    } catch (const std::bad_alloc&) {
        return tl::make_unexpected(std::string("capture file: out of memory"));
    }
}

tl::expected<model::StreamSession, std::string> import_capture_file(std::string_view path) {
    const std::filesystem::path fs_path(path);
    std::string file_name = fs_path.filename().string();
    // The name is shown and goes into the session id, so one that is empty, a dot entry or not
    // UTF-8 is replaced, which gives "pcap-capture-pcap". The file itself is still opened by its
    // full path.
    if (file_name.empty() || file_name == "." || file_name == ".." ||
        !text::is_valid_utf8(file_name)) {
        file_name = "capture.pcap";
    }
    try {
        // The length is empty on the first pass and the earlier file size on the second.
        return build_from(std::move(file_name), [&](std::optional<std::uint64_t> length) {
            return pcap::CaptureStream::open(fs_path, length);
        });
    } catch (const std::bad_alloc&) {
        return tl::make_unexpected(fmt::format("failed to read {}: out of memory", path));
    }
}

}  // namespace ondrel::capture
