#include "tcp_reassembly.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/rtsp/frames.hpp>

namespace ondrel::capture {
namespace {

constexpr std::size_t kUnknownBufferLimit = 8192;
// Bodies above the limit a live connection allows count as none.
constexpr std::uint64_t kCaptureBodyLimit = rtsp::kDefaultMaxBodyBytes;
constexpr std::array<std::string_view, 10> kStartTokens{
    "RTSP/",  "OPTIONS ",  "DESCRIBE ",      "SETUP ",         "PLAY ",
    "PAUSE ", "TEARDOWN ", "GET_PARAMETER ", "SET_PARAMETER ", "ANNOUNCE ",
};
constexpr std::size_t kLongestToken = 14;

std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool may_start_token(char c) {
    switch (c) {
        case 'R':
        case 'O':
        case 'D':
        case 'S':
        case 'P':
        case 'T':
        case 'G':
        case 'A':
            return true;
        default:
            return false;
    }
}

enum class Plausible { yes, no, undecided };

// After a gap, a "$" byte is taken for a frame only when what follows looks
// like one: a length that holds an RTP or RTCP header, a version-2 first byte,
// and another unit starting right after the frame.
Plausible plausible_frame(std::string_view view, std::size_t at) {
    if (view.size() - at < 5) return Plausible::undecided;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(view[at + i]); };
    const std::size_t length = (std::size_t{byte(2)} << 8) | byte(3);
    if (length < 8 || (byte(4) & 0xC0) != 0x80) return Plausible::no;
    const std::size_t end = at + 4 + length;
    if (end >= view.size()) return Plausible::undecided;
    return view[end] == '$' || may_start_token(view[end]) ? Plausible::yes : Plausible::no;
}

// Smallest position at or after `from` where a unit starts (or, after a gap,
// may start once more bytes are in).
std::optional<std::size_t> find_unit_start(std::string_view view, std::size_t from, bool known,
                                           bool resync) {
    for (std::size_t p = from; p < view.size(); ++p) {
        const char c = view[p];
        if (c == '$') {
            if (known && (!resync || plausible_frame(view, p) != Plausible::no)) return p;
            continue;
        }
        if (!may_start_token(c)) continue;
        const std::string_view rest = view.substr(p);
        for (std::string_view token : kStartTokens) {
            if (rest.starts_with(token)) return p;
        }
    }
    return std::nullopt;
}

void restart_scans(TcpStreamBuffer& buffer) {
    buffer.start_scanned = 0;
    buffer.header_scanned = 0;
    buffer.frame.reset();
}

// Whether a header block may have ended within `view`, or grown past the
// limit. Only bytes not searched before are looked at, so a header block that
// arrives in small pieces is not scanned again from its start for each piece.
bool header_may_end(TcpStreamBuffer& buffer, std::string_view view) {
    const std::size_t from = buffer.header_scanned >= 3 ? buffer.header_scanned - 3 : 0;
    const std::string_view fresh = view.substr(std::min(from, view.size()));
    if (fresh.find("\n\n") != std::string_view::npos ||
        fresh.find("\r\n\r\n") != std::string_view::npos) {
        return true;
    }
    buffer.header_scanned = view.size();
    return view.size() >= rtsp::kMaxHeaderBlockBytes;
}

// Cuts every whole unit from `view`, whose search state `scans` keeps; items
// are offsets into `view` plus `base`. Returns how many bytes of the view were
// consumed (cut or dropped).
std::size_t cut_units(TcpStreamBuffer& scans, std::span<const std::uint8_t> view, std::size_t base,
                      bool in_payload, bool& known, std::vector<CaptureItem>& items) {
    std::size_t consumed = 0;
    while (true) {
        const std::span<const std::uint8_t> rest = view.subspan(consumed);
        if (scans.start_scanned_known != known) {
            scans.start_scanned = 0;
            scans.start_scanned_known = known;
        }
        // A whole interleaved frame at the front of a connection known to carry
        // RTSP, most units of a capture, is cut at once: the searches below
        // would find it at the front and its length is in its header.
        if (known && !scans.resync && !scans.frame && scans.start_scanned == 0 &&
            rest.size() >= 4 && rest[0] == '$') {
            const std::size_t length = 4 + std::size_t{bytes::load_be16(&rest[2])};
            if (rest.size() >= length) {
                items.push_back({true, rest[1], in_payload, base + consumed + 4, length - 4});
                consumed += length;
                restart_scans(scans);
                continue;
            }
        }
        const auto start =
            find_unit_start(as_chars(rest), scans.start_scanned, known, scans.resync);
        if (!start) {
            if (rest.size() > kUnknownBufferLimit) {
                if (scans.resync) scans.sequence.skipped_bytes += rest.size();
                restart_scans(scans);
                return view.size();
            }
            scans.start_scanned =
                rest.size() >= kLongestToken ? rest.size() - (kLongestToken - 1) : 0;
            return consumed;
        }
        if (*start > 0) {
            if (scans.resync) scans.sequence.skipped_bytes += *start;
            consumed += *start;
            restart_scans(scans);
            continue;
        }
        scans.start_scanned = 0;
        if (scans.resync && rest[0] == '$' &&
            plausible_frame(as_chars(rest), 0) == Plausible::undecided) {
            return consumed;
        }

        // The unit at the front is decided once, by the same framing as a
        // live connection, with the lenient Content-Length rule.
        if (!scans.frame) {
            if (rest[0] != '$' && !header_may_end(scans, as_chars(rest))) return consumed;
            const auto frame =
                rtsp::decode_rtsp_frame(rest, kCaptureBodyLimit, rtsp::ContentLengthRule::Lenient);
            if (!frame) {
                // A header block that does not end within the limit: no message
                // starts here, so search on past this start.
                if (scans.resync) scans.sequence.skipped_bytes += 1;
                consumed += 1;
                restart_scans(scans);
                continue;
            }
            if (std::holds_alternative<rtsp::RtspFrameIncomplete>(*frame)) return consumed;
            scans.frame = *frame;
        }
        const std::uint64_t total = rtsp::rtsp_frame_length(*scans.frame);
        if (rest.size() < total) return consumed;
        const auto length = static_cast<std::size_t>(total);
        if (const auto* frame = std::get_if<rtsp::RtspFrameInterleaved>(&*scans.frame)) {
            items.push_back({true, frame->channel, in_payload, base + consumed + 4, length - 4});
        } else {
            items.push_back({false, 0, in_payload, base + consumed, length});
            known = true;
            scans.start_scanned_known = true;
        }
        consumed += length;
        restart_scans(scans);
        scans.resync = false;
    }
}

// Bytes still missing from the unit at the front of the buffer, once its
// length is decided.
std::optional<std::size_t> unit_remainder(const TcpStreamBuffer& buffer) {
    if (!buffer.frame) return std::nullopt;
    const std::uint64_t total = rtsp::rtsp_frame_length(*buffer.frame);
    const std::uint64_t held = buffer.pending().size();
    return static_cast<std::size_t>(total - std::min(total, held));
}

}  // namespace

void cut_capture_items(TcpStreamBuffer& buffer, std::span<const std::uint8_t> payload, bool known,
                       std::vector<CaptureItem>& items) {
    std::size_t used = 0;
    if (!buffer.pending().empty()) {
        // Most segments continue a unit begun in the previous one: copy only
        // what completes it and cut the rest of the segment where it lies.
        const auto missing = unit_remainder(buffer);
        if (!missing || *missing > payload.size()) {
            buffer.bytes.insert(buffer.bytes.end(), payload.begin(), payload.end());
            buffer.head += cut_units(buffer, buffer.pending(), buffer.head, false, known, items);
            return;
        }
        buffer.bytes.insert(buffer.bytes.end(), payload.begin(),
                            payload.begin() + static_cast<std::ptrdiff_t>(*missing));
        used = *missing;
        buffer.head += cut_units(buffer, buffer.pending(), buffer.head, false, known, items);
        if (!buffer.pending().empty()) {
            buffer.bytes.insert(buffer.bytes.end(),
                                payload.begin() + static_cast<std::ptrdiff_t>(used), payload.end());
            buffer.head += cut_units(buffer, buffer.pending(), buffer.head, false, known, items);
            return;
        }
    }
    // The buffer holds nothing pending: cut in place, keep only the tail.
    const auto rest = payload.subspan(used);
    const std::size_t consumed = cut_units(buffer, rest, used, true, known, items);
    buffer.bytes.insert(buffer.bytes.end(), rest.begin() + static_cast<std::ptrdiff_t>(consumed),
                        rest.end());
}

void compact_tcp_buffer(TcpStreamBuffer& buffer) {
    if (buffer.head == 0) return;
    if (buffer.head == buffer.bytes.size()) {
        buffer.bytes.clear();
        buffer.head = 0;
        return;
    }
    // Moving the rest costs no more than the bytes already consumed.
    if (buffer.head >= buffer.bytes.size() - buffer.head) {
        buffer.bytes.erase(buffer.bytes.begin(),
                           buffer.bytes.begin() + static_cast<std::ptrdiff_t>(buffer.head));
        buffer.head = 0;
    }
}

namespace {

constexpr std::uint64_t kUnwrappedBase = std::uint64_t{1} << 32;

// The unwrapped number of `seq`: the one nearest to `near`.
std::uint64_t unwrap(std::uint64_t near, std::uint32_t seq) {
    const auto delta = static_cast<std::int32_t>(seq - static_cast<std::uint32_t>(near));
    return near + static_cast<std::uint64_t>(static_cast<std::int64_t>(delta));
}

// Forgets the unit begun before a break in the stream.
void drop_pending(TcpStreamBuffer& buffer) {
    buffer.sequence.skipped_bytes += buffer.pending().size();
    buffer.bytes.clear();
    buffer.head = 0;
    restart_scans(buffer);
}

// Releases the held segments that now continue the stream. Released data
// counts from `timestamp_us` when given (the segment that filled the gap
// arrived then), else from when it was captured.
void release_contiguous(TcpSequenceState& s, std::optional<std::uint64_t> timestamp_us,
                        std::vector<TcpRun>& runs) {
    while (!s.ahead.empty() && s.ahead.begin()->first <= s.next) {
        const auto first = s.ahead.begin();
        const std::uint64_t start = first->first;
        HeldTcpSegment segment = std::move(first->second);
        s.ahead.erase(first);
        s.held_bytes -= segment.bytes.size();
        const std::uint64_t end = start + segment.bytes.size();
        if (end <= s.next) continue;
        const auto skip = static_cast<std::size_t>(s.next - start);
        s.released.push_back(std::move(segment.bytes));
        runs.push_back({std::span<const std::uint8_t>(s.released.back()).subspan(skip),
                        timestamp_us.value_or(segment.timestamp_us)});
        s.next = end;
    }
}

// The bytes before the first held segment will not come: count them, drop
// the unit they cut short and go on at the held data.
void give_up_gap(TcpStreamBuffer& buffer, std::vector<TcpRun>& runs) {
    TcpSequenceState& s = buffer.sequence;
    if (s.ahead.empty()) return;
    const std::uint64_t resume = s.ahead.begin()->first;
    if (resume > s.next) {
        ++s.gaps;
        s.missing_bytes += resume - s.next;
        drop_pending(buffer);
        buffer.resync = true;
        s.next = resume;
    }
    release_contiguous(s, std::nullopt, runs);
}

// Acknowledgements of bytes delivered since no longer mark a gap.
void forget_passed_marks(TcpSequenceState& s) {
    while (!s.ack_marks.empty() && s.ack_marks.front().reach <= s.next) s.ack_marks.pop_front();
}

// Whether the gap at the front was acknowledged longer ago than a segment
// captured late may still come.
bool acked_gap_overdue(TcpSequenceState& s, std::uint64_t now_us) {
    forget_passed_marks(s);
    if (s.ack_marks.empty()) return false;
    const TcpAckMark& mark = s.ack_marks.front();
    return (now_us > mark.timestamp_us &&
            now_us - mark.timestamp_us > kLateTcpSegmentBound.microseconds) ||
           s.carried_bytes - mark.carried_bytes > kLateTcpSegmentBound.bytes;
}

// Gives up gaps while too much waits behind them or the peer acknowledged
// them too long ago.
void give_up_hopeless_gaps(TcpStreamBuffer& buffer, std::vector<TcpRun>& runs, std::uint64_t now_us,
                           std::size_t held_limit = kMaxHeldTcpBytes) {
    TcpSequenceState& s = buffer.sequence;
    while (!s.ahead.empty() && (s.held_bytes > held_limit || s.ahead.size() > kMaxHeldTcpSegments ||
                                acked_gap_overdue(s, now_us))) {
        give_up_gap(buffer, runs);
    }
}

// Acknowledgements kept apart per direction; past this many, a new one
// widens the newest, whose gaps then count from that older one.
constexpr std::size_t kMaxAckMarks = 64;

}  // namespace

void order_tcp_segment(TcpStreamBuffer& buffer, const pcap::CapturedPacket& packet, bool known,
                       std::vector<TcpRun>& runs) {
    const std::size_t held_limit = known ? kMaxHeldTcpBytes : kMaxHeldOtherTcpBytes;
    TcpSequenceState& s = buffer.sequence;
    s.released.clear();
    std::uint32_t data_seq = packet.tcp_seq;
    if ((packet.tcp_flags & pcap::kTcpSyn) != 0) {
        // A repeated SYN changes nothing; one with a new initial number is a
        // new connection on the same addresses.
        if (!s.saw_syn || packet.tcp_seq != s.isn) {
            if (s.started) drop_pending(buffer);
            buffer.resync = false;
            s.ahead.clear();
            s.held_bytes = 0;
            s.acked = 0;
            s.ack_marks.clear();
            s.saw_syn = true;
            s.isn = packet.tcp_seq;
            s.started = true;
            s.next = kUnwrappedBase + static_cast<std::uint32_t>(packet.tcp_seq + 1);
        }
        ++data_seq;
    }
    if (packet.payload.empty()) return;
    if (!s.started) {
        s.started = true;
        s.next = kUnwrappedBase + data_seq;
    }
    const std::uint64_t start = unwrap(s.next, data_seq);
    const std::uint64_t end = start + packet.payload.size();
    s.carried_bytes += packet.payload.size();
    if (end <= s.next) return;  // delivered already: a retransmission or duplicate
    if (start > s.next) {
        auto [slot, fresh] = s.ahead.try_emplace(start);
        if (fresh || slot->second.bytes.size() < packet.payload.size()) {
            s.held_bytes += packet.payload.size() - slot->second.bytes.size();
            slot->second.bytes.assign(packet.payload.begin(), packet.payload.end());
            slot->second.timestamp_us = packet.timestamp_us;
        }
        give_up_hopeless_gaps(buffer, runs, packet.timestamp_us, held_limit);
        return;
    }
    runs.push_back(
        {packet.payload.subspan(static_cast<std::size_t>(s.next - start)), packet.timestamp_us});
    s.next = end;
    release_contiguous(s, packet.timestamp_us, runs);
    give_up_hopeless_gaps(buffer, runs, packet.timestamp_us, held_limit);
}

void note_peer_ack(TcpStreamBuffer& buffer, std::uint32_t ack, std::uint64_t timestamp_us,
                   std::vector<TcpRun>& runs) {
    TcpSequenceState& s = buffer.sequence;
    s.released.clear();
    if (!s.started) return;
    const std::uint64_t reach = unwrap(s.next, ack);
    if (reach > s.acked) {
        s.acked = reach;
        if (reach > s.next) {
            forget_passed_marks(s);
            if (s.ack_marks.size() < kMaxAckMarks) {
                s.ack_marks.push_back({reach, timestamp_us, s.carried_bytes});
            } else {
                s.ack_marks.back().reach = reach;
            }
        }
    }
    give_up_hopeless_gaps(buffer, runs, timestamp_us);
}

void release_held_segments(TcpStreamBuffer& buffer, std::vector<TcpRun>& runs) {
    buffer.sequence.released.clear();
    while (!buffer.sequence.ahead.empty()) give_up_gap(buffer, runs);
}

}  // namespace ondrel::capture
