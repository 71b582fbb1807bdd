/*
 * Copies a parsed SDP track into the summary that a session stores.
 */
#include "ondrel/model/sdp_track.hpp"

#include <utility>

namespace ondrel::model {

// The VPS comes as its own argument and not from the track; it is taken by value and moved in, so
// a caller can hand over its string without a copy.
SdpTrackSummary to_track_summary(const rtsp::SdpMediaTrack& track,
                                 std::optional<std::string> vps_b64) {
    SdpTrackSummary out;
    out.id = track.id;
    out.media = track.media;
    out.codec = track.codec;
    out.payload_type = track.payload_type;
    out.clock_rate = track.clock_rate;
    out.control = track.control;
    out.resolved_control = track.resolved_control;
    out.fmtp = track.fmtp;
    out.sps_b64 = track.sps_b64;
    out.pps_b64 = track.pps_b64;
    out.vps_b64 = std::move(vps_b64);
    out.profile_level_id = track.profile_level_id;
    out.packetization_mode = track.packetization_mode;
    out.warnings = track.warnings;
    return out;
}

}  // namespace ondrel::model
