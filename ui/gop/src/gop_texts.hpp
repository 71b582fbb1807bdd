#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/model/video.hpp"

namespace ondrel::gop {

// The sequence-parameters card's values, top to bottom: codec, resolution,
// profile / level, chroma / depth, frame rate / refs, parameter sets, GOP
// cadence, Annex B size. "—" stands for what is not known.
[[nodiscard]] std::array<std::string, 8> codec_spec_values(const model::StreamSession& session);

// "—" when empty, "{} B" below 1024 bytes, else "{:.1} KB".
[[nodiscard]] std::string annex_b_size_text(std::size_t bytes);

// The access unit whose index is `selected` when the list has one, else the
// first one; none for an empty list.
[[nodiscard]] const model::AccessUnitFrame* inspected_frame(
    std::span<const model::AccessUnitFrame> frames, std::optional<std::uint64_t> selected);

// The inspector's values, top to bottom: offset / RTP timestamp, size, NAL
// structure, parameter sets, the first six packet ids.
[[nodiscard]] std::array<std::string, 5> frame_values(const model::AccessUnitFrame& frame);

// The status badge: its catalog key and tone (loss over cascade over clean).
struct FrameStatus {
    std::string_view key;
    ecomp::Tone tone = ecomp::Tone::Success;
    bool operator==(const FrameStatus&) const = default;
};
[[nodiscard]] FrameStatus frame_status(const model::AccessUnitFrame& frame);

// "! {}" of the first two warnings.
[[nodiscard]] std::vector<std::string> frame_warning_lines(const model::AccessUnitFrame& frame);

}  // namespace ondrel::gop
