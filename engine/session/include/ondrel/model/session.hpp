#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/model/dual_transport.hpp"
#include "ondrel/model/finding.hpp"
#include "ondrel/model/handshake.hpp"
#include "ondrel/model/packets.hpp"
#include "ondrel/model/sdp_track.hpp"
#include "ondrel/model/source.hpp"
#include "ondrel/model/video.hpp"

namespace ondrel::model {

// std::less<std::string> compares by char_traits<char>, i.e. as unsigned
// bytes, so keys stay in ascending byte order of their UTF-8 text.
using Metadata = std::map<std::string, std::string>;

// The one record every source of evidence ends in. Fields in JSON order;
// annex_b is kept out of the JSON form.
struct StreamSession {
    std::string session_id;
    std::string created_at;
    double duration_ms = 0.0;
    ProbeSource source;
    std::string transport_used;
    bool auth_used = false;
    std::vector<HandshakeStep> handshake;
    std::vector<RtspExchangeRecord> messages;
    std::vector<SdpTrackSummary> sdp_tracks;
    std::vector<RtpPacketRecord> rtp_packets;
    std::vector<RtcpPacketRecord> rtcp_packets;
    std::vector<RtpStreamMetrics> rtp_metrics;
    std::vector<TelemetryPoint> telemetry;
    std::vector<AccessUnitFrame> access_units;
    VideoStreamSpec video_spec;
    std::optional<DualTransportSummary> dual_transport;
    std::vector<DiagnosticFinding> findings;
    Metadata metadata;
    std::vector<std::uint8_t> annex_b;

    // The idle session shown before anything was probed: every field empty,
    // session_id "ready".
    static StreamSession empty();

    friend bool operator==(const StreamSession&, const StreamSession&) = default;
};

}  // namespace ondrel::model
