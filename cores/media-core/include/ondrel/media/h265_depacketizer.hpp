#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ondrel/media/fragment_tracker.hpp>
#include <ondrel/media/nal_event.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/rtsp/sdp_track.hpp>

namespace ondrel::media {

// Classifies and checks H.265 RTP payloads (single NAL unit, AP, FU).
struct H265Depacketizer {
    std::bitset<256> payload_types;
    FragmentTracker fu_in_progress;
};

void configure(H265Depacketizer& depacketizer, const std::vector<rtsp::SdpMediaTrack>& tracks);

std::vector<NalEvent> push(H265Depacketizer& depacketizer, const RtpPacketObservation& observation,
                           std::span<const std::uint8_t> payload);
// The same, appending to `events`.
void push(H265Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, std::vector<NalEvent>& events);

// The same, handing each note to `sink` as it is found: nothing is copied
// unless the sink keeps it.
void push(H265Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, NalSink& sink);

// One "incomplete-fu" fault per unfinished fragment; the fragments stay.
std::vector<NalEvent> finish(const H265Depacketizer& depacketizer);

// Name of an H.265 NAL unit type ("trail", "idr/cra", "vps", ...).
const char* h265_nal_type_name(std::uint8_t type);

// Whether a track codec names H.265: "h265" or "hevc", ASCII case ignored.
bool is_h265_codec(std::string_view codec);

}  // namespace ondrel::media
