#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <ondrel/media/fragment_tracker.hpp>
#include <ondrel/media/nal_event.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/rtsp/sdp_track.hpp>

namespace ondrel::media {

// Classifies and checks H.264 RTP payloads (single NAL unit, STAP-A, FU-A).
struct H264Depacketizer {
    bool sps_seen = false;
    bool pps_seen = false;
    std::bitset<256> payload_types;
    FragmentTracker fu_in_progress;
};

// Registers the payload types of H.264 tracks and notes parameter sets in the SDP.
void configure(H264Depacketizer& depacketizer, const std::vector<rtsp::SdpMediaTrack>& tracks);

std::vector<NalEvent> push(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
                           std::span<const std::uint8_t> payload);
// The same, appending to `events`.
void push(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, std::vector<NalEvent>& events);

// The same, handing each note to `sink` as it is found: nothing is copied
// unless the sink keeps it.
void push(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, NalSink& sink);

// One "incomplete-fu-a" fault per unfinished fragment; the fragments stay.
std::vector<NalEvent> finish(const H264Depacketizer& depacketizer);

}  // namespace ondrel::media
