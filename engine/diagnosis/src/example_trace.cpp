/*
 * Builds a complete, fixed example session and a healthy baseline derived from it. Frames, packets
 * and telemetry are computed from their index with plain arithmetic, so there is no randomness or
 * clock and repeated calls agree. The handshake, messages, tracks and totals are written out by
 * hand and share numbers with the generated media, so a change in one place often needs the same
 * change in another. The baseline starts as a full example, swaps in loss-free media and figures,
 * and is diagnosed again.
 */
#include <ondrel/diagnosis/example_trace.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <ondrel/base64/base64.hpp>
#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/media/sps.hpp>

#include "example_constants.hpp"

namespace ondrel::diagnosis {
namespace {

using model::Severity;

// Also appears as literal text in the First RTP step and in the Transport header of the SETUP
// reply.
constexpr std::uint32_t kSsrc = 0x12345678;
constexpr int kFrameCount = 64;
// The first sequence number and timestamp are repeated as text in the PLAY step and its RTP-Info
// header. Change them together, or the signalling will no longer match the first packet.
constexpr std::uint16_t kFirstSequence = 4101;
constexpr std::uint32_t kFirstTimestamp = 90000;

// Encodes the same bytes that example_sps_facts parses and example_annex_b writes, so the SDP, the
// video spec and the raw stream describe one picture format.
std::string sps_text() {
    return base64::encode(std::span<const std::uint8_t>(kExampleSps));
}
std::string pps_text() {
    return base64::encode(std::span<const std::uint8_t>(kExamplePps));
}

// Returned with CRLF line ends, as SDP requires. The exact length matters, because the DESCRIBE
// reply states it in Content-Length.
std::string example_sdp() {
    constexpr std::string_view kLines[] = {
        "v=0",
        "o=- 2251938844 2251938844 IN IP4 192.168.1.64",
        "s=Media Presentation",
        "t=0 0",
        "a=control:*",
        "m=video 0 RTP/AVP 96",
        "a=rtpmap:96 H264/90000",
    };
    std::string sdp;
    for (std::string_view line : kLines) sdp += fmt::format("{}\r\n", line);
    sdp += fmt::format(
        "a=fmtp:96 packetization-mode=1; profile-level-id=640028; sprop-parameter-sets={},{}\r\n",
        sps_text(), pps_text());
    // An SDP attribute belongs to the media line before it, so the video control line must come
    // ahead of m=audio.
    sdp +=
        "a=control:trackID=1\r\nm=audio 0 RTP/AVP 8\r\na=rtpmap:8 "
        "PCMA/8000\r\na=control:trackID=2\r\n";
    return sdp;
}

// The offset comes first and the round trip second; both are doubles, so the compiler will not
// notice a swap.
model::HandshakeStep step(std::string id, std::string stage, std::string direction,
                          std::string summary, std::optional<std::uint16_t> status, double offset,
                          double rtt, Severity severity, std::string detail,
                          std::optional<std::string> message_id) {
    model::HandshakeStep s;
    s.id = std::move(id);
    s.stage_label = std::move(stage);
    s.direction = std::move(direction);
    s.summary = std::move(summary);
    s.status_code = status;
    s.offset_ms = offset;
    s.rtt_ms = rtt;
    s.severity = severity;
    s.detail = std::move(detail);
    s.message_id = std::move(message_id);
    return s;
}

// Each offset is the previous one plus the step's own duration: 14, then 14 + 9 = 23, 23 + 11 =
// 34, and so on up to 89 + 53 = 142. The replies also share their offset and id with
// example_messages, so edit both lists together.
std::vector<model::HandshakeStep> example_handshake() {
    constexpr std::string_view kC2S = model::kClientToServer;
    constexpr std::string_view kS2C = model::kServerToClient;
    std::vector<model::HandshakeStep> steps;
    steps.push_back(step("hs-1", "TCP Connect", std::string(kC2S), "192.168.1.64:554 established",
                         std::nullopt, 14, 14, Severity::Ok, "TCP handshake succeeded in 14 ms",
                         std::nullopt));
    steps.push_back(step("hs-2", "OPTIONS", std::string(kS2C),
                         "200 OK · DESCRIBE, SETUP, PLAY, TEARDOWN", 200, 23, 9, Severity::Ok,
                         "Public methods advertised cleanly", "rtsp-2"));
    steps.push_back(step(
        "hs-3", "DESCRIBE", std::string(kS2C), "401 Unauthorized · Digest challenge", 401, 34, 11,
        Severity::Info,
        "Realm=\"IP Camera\" Digest auth retried automatically (credentials redacted)", "rtsp-4"));
    steps.push_back(step("hs-4", "DESCRIBE (Auth)", std::string(kS2C),
                         "200 OK · SDP 2 tracks (H264 90kHz + PCMA 8kHz)", 200, 52, 18,
                         Severity::Ok, "sprop-parameter-sets decoded: 1920x1080 High@L4.0 25fps",
                         "rtsp-6"));
    steps.push_back(step("hs-5", "SETUP (TCP)", std::string(kS2C),
                         "200 OK · interleaved=0-1 · Session=7842A91F", 200, 64, 12, Severity::Ok,
                         "Video track bound to TCP interleaved channels 0 (RTP) / 1 (RTCP)",
                         "rtsp-8"));
    steps.push_back(step("hs-6", "PLAY", std::string(kS2C),
                         "200 OK · RTP-Info seq=4101 rtptime=90000", 200, 79, 15, Severity::Ok,
                         "Stream playback active", "rtsp-10"));
    steps.push_back(step("hs-7", "First RTP", std::string(kS2C),
                         "SSRC 0x12345678 · PT 96 · seq 4101", std::nullopt, 89, 10, Severity::Ok,
                         "First media packet arrived 10 ms after PLAY", std::nullopt));
    steps.push_back(step("hs-8", "First IDR", std::string(kS2C),
                         "SPS + PPS + IDR Keyframe (1920x1080 decodable)", std::nullopt, 142, 53,
                         Severity::Ok, "Decoder ready in 142 ms total startup latency",
                         std::nullopt));
    return steps;
}

// The views must point at text that outlives the layout, which string literals do. Headers are
// owned strings because some of their values are built at run time.
struct ExampleMessage {
    std::string_view id;
    double offset_ms;
    bool request;
    // Holds the full request line for a request, but just the code and reason for a reply;
    // message() adds the protocol version to the latter.
    std::string_view method_or_status;
    std::string_view related_method;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Returns the first header whose name matches exactly, including case, which suits the spelling
// used in the layouts.
std::optional<std::string> header_value(
    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// Fills the single fields and the raw text from the same header list, so the two views of a
// message cannot disagree.
model::RtspExchangeRecord message(const ExampleMessage& layout, const std::string& body) {
    model::RtspExchangeRecord m;
    m.id = std::string(layout.id);
    m.offset_ms = layout.offset_ms;
    m.direction = std::string(layout.request ? model::kClientToServer : model::kServerToClient);
    m.method_or_status = std::string(layout.method_or_status);
    m.related_method = std::string(layout.related_method);
    m.cseq = header_value(layout.headers, "CSeq");
    m.session = header_value(layout.headers, "Session");
    m.transport = header_value(layout.headers, "Transport");
    m.content_type = header_value(layout.headers, "Content-Type");
    m.body_length = body.size();
    m.headers = layout.headers;
    std::string raw = layout.request ? std::string(layout.method_or_status)
                                     : fmt::format("RTSP/1.0 {}", layout.method_or_status);
    raw += "\r\n";
    for (const auto& [name, value] : layout.headers) raw += fmt::format("{}: {}\r\n", name, value);
    // The blank line ends the headers and is needed even when no body follows.
    raw += "\r\n";
    raw += body;
    m.raw_redacted = std::move(raw);
    return m;
}

// Holds the OPTIONS request and five replies. The handshake steps refer to the replies by id, so
// an id changed here must be changed there too.
std::vector<model::RtspExchangeRecord> example_messages(const std::string& sdp) {
    const std::string challenge = "Digest realm=\"IP Camera\", nonce=\"[REDACTED]\"";
    const std::vector<ExampleMessage> layouts = {
        {"rtsp-1",
         15,
         true,
         "OPTIONS rtsp://192.168.1.64:554/Streaming/Channels/101 RTSP/1.0",
         "OPTIONS",
         {{"CSeq", "1"}, {"User-Agent", "Ondrel/2.0"}}},
        {"rtsp-2",
         23,
         false,
         "200 OK",
         "OPTIONS",
         {{"CSeq", "1"},
          {"Public", "OPTIONS, DESCRIBE, PLAY, PAUSE, SETUP, TEARDOWN, GET_PARAMETER"}}},
        {"rtsp-4",
         34,
         false,
         "401 Unauthorized",
         "DESCRIBE",
         {{"CSeq", "2"}, {"WWW-Authenticate", challenge}}},
        {"rtsp-6",
         52,
         false,
         "200 OK",
         "DESCRIBE",
         {{"CSeq", "3"},
          {"Content-Type", "application/sdp"},
          {"Content-Length", fmt::format("{}", sdp.size())}}},
        {"rtsp-8",
         64,
         false,
         "200 OK",
         "SETUP",
         {{"CSeq", "4"},
          {"Session", "7842A91F;timeout=60"},
          {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1;ssrc=12345678"}}},
        {"rtsp-10",
         79,
         false,
         "200 OK",
         "PLAY",
         {{"CSeq", "5"},
          {"Session", "7842A91F"},
          {"RTP-Info", "url=trackID=1;seq=4101;rtptime=90000"}}},
    };
    std::vector<model::RtspExchangeRecord> messages;
    for (const auto& layout : layouts) {
        // The SDP goes to the one reply whose headers announce it; its Content-Length was computed
        // from this same string. The other messages have an empty body.
        messages.push_back(message(layout, layout.id == "rtsp-6" ? sdp : std::string()));
    }
    return messages;
}

// Restates by hand what the SDP text says. Payload types, clock rates and control names must
// follow any change in example_sdp, while the parameter sets come from the same helpers.
std::vector<model::SdpTrackSummary> example_sdp_tracks() {
    constexpr std::string_view kBase = "rtsp://192.168.1.64:554/Streaming/Channels/101/";
    model::SdpTrackSummary video;
    video.id = "trackID=1";
    video.media = "video";
    video.codec = "H264";
    video.payload_type = 96;
    video.clock_rate = 90000;
    video.control = "trackID=1";
    video.resolved_control = fmt::format("{}trackID=1", kBase);
    video.fmtp =
        fmt::format("packetization-mode=1; profile-level-id=640028; sprop-parameter-sets={},{}",
                    sps_text(), pps_text());
    video.sps_b64 = sps_text();
    video.pps_b64 = pps_text();
    video.profile_level_id = "640028";
    video.packetization_mode = "1";

    model::SdpTrackSummary audio;
    audio.id = "trackID=2";
    audio.media = "audio";
    audio.codec = "PCMA";
    audio.payload_type = 8;
    audio.clock_rate = 8000;
    audio.control = "trackID=2";
    audio.resolved_control = fmt::format("{}trackID=2", kBase);
    return {video, audio};
}

std::vector<model::RtcpPacketRecord> example_rtcp() {
    std::vector<model::RtcpPacketRecord> records;
    // One report per second, starting at 520 ms.
    const std::pair<std::string_view, double> kArrivals[] = {
        {"rtcp-1", 520}, {"rtcp-2", 1520}, {"rtcp-3", 2520}};
    for (const auto& [id, offset] : kArrivals) {
        model::RtcpPacketRecord r;
        r.id = std::string(id);
        r.offset_ms = offset;
        // The RTCP half of the interleaved pair 0-1; the media packets use channel 0.
        r.channel = 1;
        r.packet_type = 200;
        r.packet_type_name = "SR (Sender Report)";
        r.ssrc = kSsrc;
        r.length_words = 12;
        records.push_back(std::move(r));
    }
    return records;
}

// Takes three counts followed by four doubles: loss percentage, jitter, bitrate and peak bitrate.
// Their order is easy to mix up at the call, and the compiler would not object.
model::RtpStreamMetrics example_metrics(std::uint64_t packets, std::uint64_t lost,
                                        std::uint64_t reordered, double loss_pct, double jitter,
                                        double bitrate, double peak) {
    model::RtpStreamMetrics m;
    // The default format is decimal, so the id reads ssrc-305419896 and not the hexadecimal form
    // used in the handshake text.
    m.stream_id = fmt::format("ssrc-{}", kSsrc);
    m.track_id = "trackID=1";
    m.ssrc = kSsrc;
    m.payload_type = 96;
    m.packet_count = packets;
    m.lost_packets = lost;
    m.duplicated_packets = 0;
    m.reordered_packets = reordered;
    m.loss_ratio_pct = loss_pct;
    m.jitter_ms = jitter;
    m.bitrate_kbps = bitrate;
    m.peak_bitrate_kbps = peak;
    return m;
}

// Video parameters read from the example's SPS, with the stated fallbacks
// for whatever the parser cannot give.
struct SpsFacts {
    std::string profile = "High";
    std::string level = "L4.0";
    std::uint32_t width = 1920;
    std::uint32_t height = 1080;
    std::string chroma = "4:2:0";
    std::uint8_t bit_depth = 8;
    double fps = 25.0;
    std::uint32_t ref_frames = 2;
};

SpsFacts example_sps_facts() {
    SpsFacts facts;
    const std::optional<media::SpsInfo> sps = media::parse_h264_sps(kExampleSps);
    // A failed parse leaves all the defaults in place, so the example still has a full video spec.
    if (!sps) return facts;
    facts.width = sps->width;
    facts.height = sps->height;
    facts.bit_depth = sps->bit_depth;
    // Empty texts and absent estimates keep their default, whereas size and bit depth are taken as
    // parsed.
    if (!sps->profile.empty()) facts.profile = sps->profile;
    if (!sps->level.empty()) facts.level = sps->level;
    if (!sps->chroma_format.empty()) facts.chroma = sps->chroma_format;
    facts.fps = sps->fps_estimate.value_or(facts.fps);
    facts.ref_frames = sps->ref_frames.value_or(facts.ref_frames);
    return facts;
}

// Needs the finished frame list, since the frame totals are counted from it. The other timing and
// GOP values are fixed here.
model::VideoStreamSpec example_video_spec(const std::vector<model::AccessUnitFrame>& frames) {
    const SpsFacts facts = example_sps_facts();
    model::VideoStreamSpec v;
    v.codec = "H264";
    v.profile = facts.profile;
    v.level = facts.level;
    v.width = facts.width;
    v.height = facts.height;
    v.chroma_format = facts.chroma;
    v.bit_depth = facts.bit_depth;
    v.fps_estimate = facts.fps;
    v.ref_frames = facts.ref_frames;
    v.parameter_sets = {"SPS", "PPS"};
    v.sps_in_sdp = true;
    v.sps_in_band = true;
    // Frames 0, 25 and 50 of the 64 are keyframes. At 40 ms a frame, 25 frames make the 1000 ms
    // GOP set below.
    v.idr_count = 3;
    v.gop_frames = 25;
    v.gop_ms = 1000.0;
    // These equal the offsets of the First RTP and First IDR steps; 142 ms is also the offset of
    // frame 0.
    v.time_to_first_rtp_ms = 89.0;
    v.time_to_first_idr_ms = 142.0;
    v.corrupted_frames = 0;
    for (const auto& f : frames) {
        // With loss this counts frames 14 to 24, which makes 11. A frame with both flags set is
        // still counted once.
        if (f.local_loss || f.gop_corrupted) ++v.corrupted_frames;
    }
    v.total_frames = frames.size();
    return v;
}

// Builds three short rounds of SPS, PPS, IDR and slice, each unit behind a four-byte start code.
// It is a small stand-alone stream and does not contain the 64 generated frames.
std::vector<std::uint8_t> example_annex_b() {
    constexpr std::array<std::uint8_t, 4> kStart = {0, 0, 0, 1};
    std::vector<std::uint8_t> out;
    auto append = [&](std::span<const std::uint8_t> nal) {
        out.insert(out.end(), kStart.begin(), kStart.end());
        out.insert(out.end(), nal.begin(), nal.end());
    };
    for (std::uint8_t r = 0; r < 3; ++r) {
        append(kExampleSps);
        append(kExamplePps);
        // The round number makes the three keyframes differ. The filler has no zero bytes, so the
        // payload cannot contain a start code that would split the unit.
        std::vector<std::uint8_t> idr = {0x65, 0x88, 0x84, r, 0x10};
        idr.insert(idr.end(), 380, 0xA5);
        append(idr);
        std::vector<std::uint8_t> slice = {0x41, 0x9A, 0x24, r};
        slice.insert(slice.end(), 120, 0x5A);
        append(slice);
    }
    return out;
}

// Agrees with the rest of the example: 79 ms is the PLAY offset, 89 ms the first RTP packet and
// 612 the packet count in the metrics. Working TCP beside failed UDP is what triggers the finding
// for blocked UDP.
model::DualTransportSummary example_dual_transport() {
    return {
        .tcp_probed = true,
        .tcp_ok = true,
        .tcp_handshake_ms = 79.0,
        .tcp_rtp_packets = 612,
        .tcp_ttff_ms = 89.0,
        .tcp_status = "200 OK · 612 RTP pkts",
        .udp_probed = true,
        .udp_ok = false,
        .udp_handshake_ms = 84.0,
        .udp_rtp_packets = 0,
        .udp_ttff_ms = std::nullopt,
        .udp_status = "SETUP 200 (server_port=50012-50013) · 0 RTP pkts (timeout)",
        .stun_nat_detected = true,
        .stun_detail = "NAT mapped 192.168.1.40:54100 -> 203.0.113.18:49201",
        .winner = "TCP Interleaved",
        .recommendation =
            "Force TCP interleaved (-rtsp_transport tcp) in VMS, FFmpeg, OpenCV, and go2rtc.",
    };
}

// Both transports work here, so the rule for blocked UDP stays silent. The 618 packets and 62 ms
// match the figures that build_sample_baseline sets.
model::DualTransportSummary baseline_dual_transport() {
    return {
        .tcp_probed = true,
        .tcp_ok = true,
        .tcp_handshake_ms = 54.0,
        .tcp_rtp_packets = 618,
        .tcp_ttff_ms = 62.0,
        .tcp_status = "200 OK · 618 RTP pkts",
        .udp_probed = true,
        .udp_ok = true,
        .udp_handshake_ms = 58.0,
        .udp_rtp_packets = 616,
        .udp_ttff_ms = 65.0,
        .udp_status = "200 OK · 616 RTP pkts",
        .stun_nat_detected = false,
        .stun_detail = std::nullopt,
        .winner = "TCP Interleaved (0% loss)",
        .recommendation =
            "Both TCP and UDP work on wired PoE; TCP recommended for firewall resilience.",
    };
}

// Replaces the stored findings by those of a fresh diagnosis.
void rediagnose(model::StreamSession& session) {
    // diagnose_session keeps stored findings, so without this the baseline would inherit the
    // example's transport and loss faults.
    session.findings.clear();
    session.findings = diagnose_session(session).findings;
}

// Kind, size and summary of frame l of the example stream.
struct FrameShape {
    model::FrameKind kind;
    std::uint64_t bytes;
    std::string_view summary;
};

FrameShape frame_shape(int l) {
    // Keyframe sizes vary with l % 3: frame 0 has 68400 bytes, frame 25 has 72600 and frame 50 has
    // 76800.
    if (l % 25 == 0) {
        return {model::FrameKind::KeyframeIdr, 68400u + 4200u * static_cast<std::uint64_t>(l % 3),
                "SPS + PPS + IDR Slice (FU-A)"};
    }
    // Otherwise one frame in three is a B-frame. Frame 14 would be one of them, as 14 % 3 is 2,
    // but it is forced to P because its loss has to damage a reference that later frames depend
    // on.
    if (l == 14 || l == 15 || l % 3 != 2) {
        // The product is formed before the remainder is taken. Frame 14 gives 17038 % 6200 = 4638
        // and so 21438 bytes.
        return {model::FrameKind::PredictedP, 16800u + static_cast<std::uint64_t>(1217 * l % 6200),
                "Non-IDR P-Slice (FU-A)"};
    }
    return {model::FrameKind::BidirectionalB, 7400u + static_cast<std::uint64_t>(733 * l % 2600),
            "Non-IDR B-Slice"};
}

model::TelemetryPoint telemetry_point(int k, bool with_loss) {
    // At 50 ms a point these are 100, 1100 and 2100 ms, the intervals that contain the keyframes
    // at 142, 1142 and 2142 ms.
    const bool spike = k == 2 || k == 22 || k == 42;
    // Covers 600 to 750 ms. It shares no point with the spikes, so the order of the bitrate tests
    // below does not affect the result.
    const bool burst = with_loss && k >= 12 && k <= 15;
    model::TelemetryPoint t;
    t.offset_ms = k * 50.0;
    if (spike) {
        t.bitrate_kbps = 4950.0 + (97 * k % 240);
    } else if (burst) {
        t.bitrate_kbps = 2420.0 + (53 * k % 310);
    } else {
        t.bitrate_kbps = 3420.0 + (131 * k % 480);
    }
    if (!with_loss) {
        t.jitter_ms = (11 * k % 5) * 0.25 + 2.1;
    } else if (burst) {
        // Climbs from 21.0 ms at k = 12 to 28.2 ms at k = 15. Outside the burst the lossy series
        // stays between 4.2 and 8.6 ms, and the clean series between 2.1 and 3.1 ms.
        t.jitter_ms = (k - 12) * 2.4 + 21.0;
    } else {
        t.jitter_ms = (17 * k % 9) * 0.55 + 4.2;
    }
    // Two points with three packets each give the six lost packets stated in the metrics.
    t.lost_packets = with_loss && (k == 13 || k == 14) ? 3 : 0;
    t.packet_count = spike ? 18 : 11;
    return t;
}

}  // namespace

ExampleMedia generate_example_media(bool with_loss) {
    ExampleMedia media;
    // Both counters run on across frames. The packet number n has no gaps, while the sequence
    // number jumps at each loss, so the two drift apart by six in the lossy series.
    std::uint64_t n = 1;
    std::uint16_t sequence = kFirstSequence;
    for (int l = 0; l < kFrameCount; ++l) {
        const FrameShape shape = frame_shape(l);
        const bool lossy_frame = with_loss && (l == 14 || l == 15);
        // The damage lasts until frame 25, the next keyframe, which can be decoded without the
        // broken references.
        const bool cascade = with_loss && l >= 16 && l <= 24;

        model::AccessUnitFrame frame;
        frame.index = static_cast<std::uint64_t>(l);
        // 3600 ticks of a 90 kHz clock are 40 ms, the same step as the offset on the next line.
        frame.rtp_timestamp = kFirstTimestamp + 3600u * static_cast<std::uint32_t>(l);
        frame.offset_ms = l * 40.0 + 142.0;
        frame.kind = shape.kind;
        frame.total_bytes = shape.bytes;
        // Estimated from the frame size: 68400 / 1360 gives 50. The packet list holds just three
        // or one records per frame, so this number is not the length of packet_ids.
        frame.packet_count = shape.bytes / 1360;
        frame.nal_summary = std::string(shape.summary);
        frame.has_parameter_set = shape.kind == model::FrameKind::KeyframeIdr;
        frame.local_loss = lossy_frame;
        frame.gop_corrupted = lossy_frame || cascade;
        frame.fragment_incomplete = lossy_frame;
        if (lossy_frame) {
            frame.warnings = {"RTP sequence gap dropped 3 FU-A fragments on reference P-frame"};
        } else if (cascade) {
            frame.warnings = {"Reference-frame loss cascade until next IDR recovery (#25)"};
        }

        // Gives 28 * 3 + 36 = 120 packet records. The lossy frames must stay in the three-packet
        // range, because the gap is placed at their second packet.
        const int packets = l < 28 ? 3 : 1;
        for (int j = 0; j < packets; ++j, ++n, ++sequence) {
            model::RtpPacketRecord p;
            if (lossy_frame && j == 1) {
                // Skips three numbers before the packet takes its own. In frame 14 the first
                // packet is 4143, so the second expects 4144 and gets 4147; frame 15 then expects
                // 4150 and gets 4153.
                sequence = static_cast<std::uint16_t>(sequence + 3);
                p.warning = fmt::format("sequence gap: expected {}, got {} (3 packets lost)",
                                        static_cast<std::uint16_t>(sequence - 3), sequence);
            }
            const bool last = j == packets - 1;
            p.seq_index = n;
            p.id = fmt::format("rtp-{}", n);
            p.offset_ms = j * 1.4 + frame.offset_ms;
            p.channel = 0;
            p.track_id = "trackID=1";
            p.ssrc = kSsrc;
            p.payload_type = 96;
            p.sequence = sequence;
            p.rtp_timestamp = frame.rtp_timestamp;
            // In RTP video the marker bit closes a frame, so it belongs on the last packet alone.
            p.marker = last;
            p.payload_size = last ? 940 : 1380;
            // The id has to be copied before the packet is moved into the list on the next line.
            frame.packet_ids.push_back(p.id);
            media.rtp_packets.push_back(std::move(p));
        }
        media.access_units.push_back(std::move(frame));
    }
    for (int k = 0; k < 50; ++k) media.telemetry.push_back(telemetry_point(k, with_loss));
    return media;
}

// All values are constants or generated, including the creation time, so the session does not
// depend on when or where it is built.
model::StreamSession build_example_session() {
    model::StreamSession s;
    // Built once and handed to the messages, so the reply body and its stated length come from one
    // string.
    const std::string sdp = example_sdp();
    s.session_id = "sample-field-h264-1080p";
    s.created_at = "2026-11-28T12:00:00Z";
    s.duration_ms = 2560.0;
    s.source = model::ProbeSource::Sample{"Field Sample · 1080p H.264 (UDP Blocked + Burst Loss)"};
    s.transport_used = "RTP/AVP/TCP (interleaved 0-1)";
    s.auth_used = true;
    s.handshake = example_handshake();
    s.messages = example_messages(sdp);
    s.sdp_tracks = example_sdp_tracks();
    ExampleMedia media = generate_example_media(true);
    s.rtp_packets = std::move(media.rtp_packets);
    s.rtcp_packets = example_rtcp();
    // Written by hand rather than counted from the 120 generated packets. The six lost packets
    // must still equal the two gaps of three made in generate_example_media.
    s.rtp_metrics = {example_metrics(612, 6, 1, 0.97, 28.4, 3640.0, 5180.0)};
    s.telemetry = std::move(media.telemetry);
    s.access_units = std::move(media.access_units);
    // Reads the access units, so it has to follow the line that moves them into the session.
    s.video_spec = example_video_spec(s.access_units);
    s.dual_transport = example_dual_transport();
    s.metadata = {{"camera.vendor", "IPCam-4K-PoE (Sample)"}, {"remote", "192.168.1.64:554"}};
    s.annex_b = example_annex_b();
    // Comes last because the rules read the metrics, video spec and dual-transport summary set
    // above. The finding for blocked UDP has confidence 98 and sorts ahead of the loss error at
    // 95, so it supplies the headline.
    rediagnose(s);
    return s;
}

model::StreamSession build_sample_baseline() {
    // Whatever is not replaced below stays as in the example, including the SDP tracks, messages
    // and raw stream.
    model::StreamSession s = build_example_session();
    s.session_id = "sample-baseline-poe-healthy";
    s.source = model::ProbeSource::Sample{"Baseline A · Wired PoE TCP (Healthy 0% Loss)"};
    ExampleMedia media = generate_example_media(false);
    s.access_units = std::move(media.access_units);
    s.rtp_packets = std::move(media.rtp_packets);
    s.telemetry = std::move(media.telemetry);
    // The copied spec was counted from the lossy frames, so its 11 must be reset by hand. The
    // total of 64 remains right, as both series have the same length.
    s.video_spec.corrupted_frames = 0;
    // Far enough from the example to register in a comparison: 89 exceeds 62 + 15, and the
    // example's first IDR at 142 exceeds 96 + 25.
    s.video_spec.time_to_first_rtp_ms = 62.0;
    s.video_spec.time_to_first_idr_ms = 96.0;
    s.rtp_metrics = {example_metrics(618, 0, 0, 0.0, 3.4, 3680.0, 4820.0)};
    s.dual_transport = baseline_dual_transport();
    // Needed after all replacements, because the findings copied from the example describe the
    // faulty media.
    rediagnose(s);
    return s;
}

}  // namespace ondrel::diagnosis
