#pragma once

#include <bitset>
#include <chrono>
#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <ondrel/pcap/capture.hpp>
#include <ondrel/pcap/capture_stream.hpp>
#include <ondrel/rtsp/frames.hpp>
#include <ondrel/rtsp/sdp_track.hpp>
#include <tl/expected.hpp>

#include "decimal_counter.hpp"
#include "offset_text.hpp"
#include "ondrel/capture/packet_recorder.hpp"

namespace ondrel::capture {

// One direction of a TCP connection. Addresses hold the header bytes in wire
// order; ordering compares them octet by octet.
struct TcpDirection {
    std::uint32_t src_ip = 0;
    std::uint16_t src_port = 0;
    std::uint32_t dst_ip = 0;
    std::uint16_t dst_port = 0;

    TcpDirection reversed() const { return {dst_ip, dst_port, src_ip, src_port}; }
    friend bool operator==(const TcpDirection&, const TcpDirection&) = default;
    friend std::strong_ordering operator<=>(const TcpDirection& a, const TcpDirection& b);
};

// A TCP segment that arrived ahead of the bytes still missing before it.
struct HeldTcpSegment {
    std::vector<std::uint8_t> bytes;
    std::uint64_t timestamp_us = 0;
};

// An acknowledgement of bytes the capture had not shown: how far it reached,
// when it was captured and how many bytes the direction had carried by then.
struct TcpAckMark {
    std::uint64_t reach = 0;
    std::uint64_t timestamp_us = 0;
    std::uint64_t carried_bytes = 0;
};

// Where a TCP direction stands in its sequence space. Numbers are unwrapped to
// 64 bits (starting at 2^32, so that a segment a little before the first one
// stays positive), which makes the wrap-around at 2^32 no special case.
struct TcpSequenceState {
    bool started = false;
    bool saw_syn = false;
    std::uint32_t isn = 0;                          // of the SYN that began the stream
    std::uint64_t next = 0;                         // the next byte to deliver
    std::uint64_t acked = 0;                        // the highest byte the peer acknowledged
    std::uint64_t carried_bytes = 0;                // payload bytes captured in this direction
    std::map<std::uint64_t, HeldTcpSegment> ahead;  // by first byte
    std::size_t held_bytes = 0;
    // The peer's acknowledgements of bytes not delivered yet, oldest first.
    std::deque<TcpAckMark> ack_marks;
    // Segments released by the last step, kept while the runs that view them are used.
    std::vector<std::vector<std::uint8_t>> released;
    // Bytes the capture never had, in how many gaps, and bytes passed over to
    // find the next unit after a gap.
    std::uint64_t gaps = 0;
    std::uint64_t missing_bytes = 0;
    std::uint64_t skipped_bytes = 0;
};

// Payload bytes of one TCP direction not consumed yet, with how far the
// header search has already looked and the frame already decided for the
// unit at the front, so that a unit that grows over many segments is not
// scanned again from its start each time.
struct TcpStreamBuffer {
    std::vector<std::uint8_t> bytes;  // pending bytes start at `head`
    std::size_t head = 0;
    // Below these offsets (from head) the searches found nothing.
    std::size_t start_scanned = 0;
    bool start_scanned_known = false;  // whether "$" counted in that search
    std::size_t header_scanned = 0;
    std::optional<rtsp::RtspFrame> frame;  // decided for the unit at head
    // After a gap the bytes at head may start anywhere: only a unit start that
    // looks real is taken until the next unit has been cut.
    bool resync = false;
    TcpSequenceState sequence;

    std::span<const std::uint8_t> pending() const {
        return std::span<const std::uint8_t>(bytes).subspan(head);
    }
};

// A UDP media flow learned from a SETUP response.
struct UdpMediaFlow {
    std::uint32_t server_ip = 0;
    std::uint32_t client_ip = 0;
    std::uint16_t server_rtp_port = 0;  // 0 matches any source port
    std::uint16_t server_rtcp_port = 0;
    std::uint16_t client_rtp_port = 0;
    std::uint16_t client_rtcp_port = 0;
    std::uint8_t rtp_channel = 0;
    std::uint8_t rtcp_channel = 0;

    friend bool operator==(const UdpMediaFlow&, const UdpMediaFlow&) = default;
};

// Finds a datagram's flow without walking every flow: the first flow, in the
// order flows were learnt, that takes a client port from one server port, or
// from any server port. A capture with thousands of SETUP replies would
// otherwise cost a walk over all of them for every datagram.
struct UdpFlowIndex {
    // (server ip, client ip, client port, server port) -> first flow
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t>, std::size_t>
        from_port;
    // (server ip, client ip, client port) -> first flow that names no server port
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>, std::size_t> from_any_port;
    // The last datagram's addresses and ports and the flow found for them (the
    // flow count when none): a camera sends long runs of one flow. Good while
    // `flows` is still the number of flows learnt.
    struct Last {
        std::uint32_t src_ip = 0;
        std::uint32_t dst_ip = 0;
        std::uint16_t src_port = 0;
        std::uint16_t dst_port = 0;
        std::size_t found = 0;
        std::size_t flows = SIZE_MAX;
    } last;
};

// The state of one capture replay: the recorder the media packets go into and
// what the replay learns from the RTSP dialogue.
struct CaptureReplayState : PacketRecorder {
    std::optional<std::uint64_t> first_capture_us;
    std::vector<UdpMediaFlow> udp_flows;
    UdpFlowIndex udp_flow_index;
    DecimalCounter next_capture_id;
    OffsetText offset_text;  // the received-at text of the RTP packet being replayed
    std::optional<std::string> request_url;
    std::map<std::string, std::string> pending_methods;
    std::map<std::string, double> request_offsets;
    std::map<std::string, std::string> setup_urls;
    // Raw control URLs as the capture has them: used only to match SETUP
    // requests, never stored in the session.
    std::map<std::string, rtsp::SdpMediaTrack> capture_tracks;
    std::map<std::string, std::uint8_t> track_channels;
    std::map<TcpDirection, TcpStreamBuffer> tcp_buffers;
    std::set<TcpDirection> rtsp_flows;
    std::bitset<256> rtp_channels;
    std::bitset<256> rtcp_channels;
    // The payload type of the first datagram carrying an H.264 SPS, for a
    // capture without signalling.
    std::optional<std::uint8_t> in_band_sps_payload_type;
};

// Opens the capture: first with no length, then, for a capture without
// signalling, a second time for the length the first stream read, so that
// both passes read the same records of a capture still being written.
using CaptureOpener = std::function<tl::expected<pcap::CaptureStream, std::string>(
    std::optional<std::uint64_t> length)>;

// Replays every packet of the capture in order: the one road of every import.
// Fails only when the capture cannot be read.
[[nodiscard]] tl::expected<CaptureReplayState, std::string> replay_capture(
    std::string file_name, const CaptureOpener& open);

// The same over a capture held in memory.
[[nodiscard]] tl::expected<CaptureReplayState, std::string> replay_capture_bytes(
    std::string file_name, std::vector<std::uint8_t> bytes);

void replay_rtp_packet(CaptureReplayState& state, std::uint8_t channel,
                       std::span<const std::uint8_t> packet, double offset_ms,
                       std::chrono::microseconds arrival);

// Binds the track of a SETUP (or the next unbound one) to an RTP channel.
void map_capture_tracks(CaptureReplayState& state, const std::optional<std::string>& cseq,
                        std::uint8_t channel);

}  // namespace ondrel::capture
