// Arbitrary packets through the analyzer, the RTCP reader and both
// depacketisers. The input is a sequence of records: one byte of channel and
// flags, two bytes of length, then the packet.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/media/rtp_header.hpp>

namespace {

// Replays the records through one analyzer and two depacketisers that live for the whole run, so
// earlier packets can affect later ones. The tracks are set first: H264 on channel 0 with payload
// type 96, H265 on channel 2 with 97. Odd channels go to the RTCP reader. On even channels
// peek_rtp_payload and analyze_packet must agree on whether the packet is RTP and on its payload
// size, and then both depacketisers get it. Snapshots and the finish calls come last.
ondrel::rtsp::SdpMediaTrack track(const char* id, const char* codec, std::uint8_t pt) {
    ondrel::rtsp::SdpMediaTrack t;
    t.id = id;
    t.media = "video";
    t.codec = codec;
    t.payload_type = pt;
    t.clock_rate = 90000;
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrel::media;
    const std::span<const std::uint8_t> input(data, size);
    const auto h264_track = track("m0-pt96", "H264", 96);
    const auto h265_track = track("m1-pt97", "H265", 97);
    RtpAnalyzer analyzer;
    set_tracks(analyzer, {{0, h264_track}, {2, h265_track}});
    H264Depacketizer h264;
    H265Depacketizer h265;
    configure(h264, {h264_track});
    configure(h265, {h265_track});

    std::size_t at = 0;
    std::chrono::microseconds clock{0};
    // at never passes size, so the subtraction cannot wrap; one or two leftover bytes are ignored.
    while (size - at >= 3) {
        const std::uint8_t flags = input[at];
        // The length is big-endian, so 0x01 0x02 asks for 258 bytes. It is clipped to what is
        // left, which makes an overlong record the last one.
        const std::size_t length =
            std::min<std::size_t>((input[at + 1] << 8) | input[at + 2], size - at - 3);
        const auto packet = input.subspan(at + 3, length);
        at += 3 + length;
        const std::uint8_t channel = flags & 0x03;
        // The high four bits move the clock on by 0 to 3750 microseconds, never back: flags 0x32
        // means channel 2 and a step of 750.
        clock += std::chrono::microseconds((flags >> 4) * 250);
        if (channel & 1) {
            (void)analyze_rtcp_packet("rtcp", channel, packet);
            continue;
        }
        auto payload = peek_rtp_payload(packet);
        auto obs = analyze_packet(analyzer, "rtp", channel, packet, clock, "t");
        if (obs.has_value() != payload.has_value()) __builtin_trap();
        if (!obs) {
            // Still exercise the depacketisers on the raw bytes.
            RtpPacketObservation raw;
            // There is no observation to take the payload type from, so bit 2 of the flags picks
            // one of the two configured types.
            raw.payload_type = (flags & 0x04) ? 97 : 96;
            (void)push(h264, raw, packet);
            (void)push(h265, raw, packet);
            continue;
        }
        if (obs->payload_size != payload->size()) __builtin_trap();
        (void)push(h264, *obs, *payload);
        (void)push(h265, *obs, *payload);
    }
    (void)stream_snapshots(analyzer);
    (void)finish(h264);
    (void)finish(h265);
    return 0;
}
