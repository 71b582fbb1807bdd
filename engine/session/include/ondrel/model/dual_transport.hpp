#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::model {

// Outcome of a probe that tried RTP interleaved on TCP and RTP over UDP.
struct DualTransportSummary {
    bool tcp_probed = false;
    bool tcp_ok = false;
    std::optional<double> tcp_handshake_ms;
    std::uint64_t tcp_rtp_packets = 0;
    std::optional<double> tcp_ttff_ms;
    std::string tcp_status;
    bool udp_probed = false;
    bool udp_ok = false;
    std::optional<double> udp_handshake_ms;
    std::uint64_t udp_rtp_packets = 0;
    std::optional<double> udp_ttff_ms;
    std::string udp_status;
    bool stun_nat_detected = false;
    std::optional<std::string> stun_detail;
    std::string winner;
    std::string recommendation;

    friend bool operator==(const DualTransportSummary&, const DualTransportSummary&) = default;
};

}  // namespace ondrel::model
