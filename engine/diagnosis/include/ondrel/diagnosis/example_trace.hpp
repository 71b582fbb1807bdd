#pragma once

#include <vector>

#include <ondrel/model/session.hpp>

namespace ondrel::diagnosis {

// The media lists of the built-in example: 64 frames of one H.264 stream.
struct ExampleMedia {
    std::vector<model::AccessUnitFrame> access_units;
    std::vector<model::RtpPacketRecord> rtp_packets;
    std::vector<model::TelemetryPoint> telemetry;
};

// `with_loss` gives the burst of six lost packets that corrupts frames 14 to
// 24; without it the series is clean.
ExampleMedia generate_example_media(bool with_loss);

// The built-in field capture: UDP blocked, TCP interleaved working, a burst
// of RTP loss. Diagnosed; identical on every call.
model::StreamSession build_example_session();

// The healthy reference derived from the example, meant as Baseline A.
model::StreamSession build_sample_baseline();

}  // namespace ondrel::diagnosis
