#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::model {

// Kind of a video access unit.
enum class FrameKind { KeyframeIdr, ParameterSet, PredictedP, BidirectionalB, AudioOrOther };

// "keyframe-idr", "parameter-set", "predicted-p", "bidirectional-b", "audio-or-other".
std::string_view json_text(FrameKind value);
[[nodiscard]] std::optional<FrameKind> frame_kind_from_json_text(std::string_view text);

// One video access unit: all NAL units that share one RTP timestamp.
struct AccessUnitFrame {
    std::uint64_t index = 0;
    std::uint32_t rtp_timestamp = 0;
    double offset_ms = 0.0;
    FrameKind kind = FrameKind::PredictedP;
    std::uint64_t total_bytes = 0;
    std::uint64_t packet_count = 0;
    std::string nal_summary;
    bool has_parameter_set = false;
    bool local_loss = false;
    bool gop_corrupted = false;
    bool fragment_incomplete = false;
    std::vector<std::string> packet_ids;
    std::vector<std::string> warnings;

    friend bool operator==(const AccessUnitFrame&, const AccessUnitFrame&) = default;
};

// Video parameters of a whole session. The default value is the empty spec.
struct VideoStreamSpec {
    std::string codec;
    std::optional<std::string> profile;
    std::optional<std::string> level;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<std::string> chroma_format;
    std::optional<std::uint8_t> bit_depth;
    std::optional<double> fps_estimate;
    std::optional<std::uint32_t> ref_frames;
    std::vector<std::string> parameter_sets;  // "VPS", "SPS", "PPS" in order first seen
    bool sps_in_sdp = false;
    bool sps_in_band = false;
    std::uint64_t idr_count = 0;
    std::optional<std::uint64_t> gop_frames;
    std::optional<double> gop_ms;
    std::optional<double> time_to_first_rtp_ms;
    std::optional<double> time_to_first_idr_ms;
    std::uint64_t corrupted_frames = 0;
    std::uint64_t total_frames = 0;

    friend bool operator==(const VideoStreamSpec&, const VideoStreamSpec&) = default;
};

}  // namespace ondrel::model
