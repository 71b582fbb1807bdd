/*
 * Turns session and frame data into the strings, status and frame choice that the cards show,
 * without drawing anything. The fixed-size arrays are a contract with the cards, which pair each
 * entry with a label by its index. Missing values mostly become a dash, so the cards need no
 * checks of their own. The functions keep no state, and inspected_frame returns a pointer into the
 * caller's list, valid only as long as that list is left alone.
 */
#include "gop_texts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ondrel/i18n/keys.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::gop {
namespace {

constexpr std::string_view kMissing = "\u2014";
constexpr std::size_t kShownPacketIds = 6;
constexpr std::size_t kShownWarnings = 2;

std::string kilobytes(double bytes) {
    return text::format_fixed(bytes / 1024.0, 1);
}

template <class T>
std::string or_missing(const std::optional<T>& value) {
    return value ? fmt::format("{}", *value) : std::string(kMissing);
}

}  // namespace

// Zero bytes count as no stream at all and give the dash. Otherwise 1000 gives "1000 B" and 1536
// gives "1.5 KB".
std::string annex_b_size_text(std::size_t bytes) {
    if (bytes == 0) return std::string(kMissing);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    return fmt::format("{} KB", kilobytes(static_cast<double>(bytes)));
}

std::array<std::string, 8> codec_spec_values(const model::StreamSession& session) {
    const model::VideoStreamSpec& v = session.video_spec;
    const std::string fps = v.fps_estimate
                                ? fmt::format("{} fps", text::format_fixed(*v.fps_estimate, 2))
                                : std::string(kMissing);
    const std::string sets = v.parameter_sets.empty()
                                 ? std::string(kMissing)
                                 : fmt::format("{}", fmt::join(v.parameter_sets, " + "));
    // Here the dash means no rather than unknown, as both flags are plain booleans.
    const auto mark = [](bool yes) { return yes ? std::string_view("\u2713") : kMissing; };
    // The frame count decides whether a cadence is shown: 30 frames over 1000 ms give "30f /
    // 1.00s". Without a count the duration is dropped too, and a count without a duration shows
    // zero seconds.
    const std::string cadence =
        v.gop_frames ? fmt::format("{}f / {}s", *v.gop_frames,
                                   text::format_fixed(v.gop_ms.value_or(0.0) / 1000.0, 2))
                     : std::string(kMissing);
    return {
        v.codec,
        model::resolution_text(session).value_or(std::string(kMissing)),
        fmt::format("{} / {}", or_missing(v.profile), or_missing(v.level)),
        fmt::format("{} \u00b7 {}-bit", or_missing(v.chroma_format), v.bit_depth.value_or(8)),
        fmt::format("{} \u00b7 {} ref", fps, or_missing(v.ref_frames)),
        fmt::format("{} (SDP: {}, In-Band: {})", sets, mark(v.sps_in_sdp), mark(v.sps_in_band)),
        fmt::format("{} ({} IDRs \u00b7 {}/{})", cadence, v.idr_count, v.corrupted_frames,
                    v.total_frames),
        annex_b_size_text(session.annex_b.size()),
    };
}

const model::AccessUnitFrame* inspected_frame(std::span<const model::AccessUnitFrame> frames,
                                              std::optional<std::uint64_t> selected) {
    // This is the only case that returns null; an unknown selection ends at the first frame
    // instead.
    if (frames.empty()) return nullptr;
    if (!selected) return &frames.front();
    // A built session numbers its frames by position; one read from a file
    // may leave gaps.
    if (*selected < frames.size() && frames[*selected].index == *selected)
        return &frames[*selected];
    // With indices 0, 1, 3 a selection of 3 lies past the last position, and this search finds it
    // at position 2. A selection of 2 fails the position test, is not found here either and gives
    // the first frame.
    const auto found = std::find_if(frames.begin(), frames.end(),
                                    [&](const auto& frame) { return frame.index == *selected; });
    return found == frames.end() ? &frames.front() : &*found;
}

std::array<std::string, 5> frame_values(const model::AccessUnitFrame& f) {
    // Capping the count keeps the end iterator below within the list when there are fewer than six
    // ids; with none the joined text is empty.
    const std::size_t ids = std::min(f.packet_ids.size(), kShownPacketIds);
    return {
        fmt::format("+{} ms \u00b7 {}", text::format_fixed(f.offset_ms, 1), f.rtp_timestamp),
        fmt::format("{} B ({} KB \u00b7 {} RTP)", f.total_bytes,
                    kilobytes(static_cast<double>(f.total_bytes)), f.packet_count),
        f.nal_summary,
        f.has_parameter_set ? "SPS + PPS" : "Inherited",
        fmt::format("{}", fmt::join(f.packet_ids.begin(),
                                    f.packet_ids.begin() + static_cast<std::ptrdiff_t>(ids), ", ")),
    };
}

FrameStatus frame_status(const model::AccessUnitFrame& f) {
    // The order sets the priority: a frame that has both flags is reported as a loss.
    if (f.local_loss) return {i18n::keys::gop_badge_loss, ecomp::Tone::Danger};
    if (f.gop_corrupted) return {i18n::keys::gop_badge_cascade, ecomp::Tone::Warning};
    return {i18n::keys::gop_badge_clean, ecomp::Tone::Success};
}

std::vector<std::string> frame_warning_lines(const model::AccessUnitFrame& f) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::min(f.warnings.size(), kShownWarnings); ++i) {
        lines.push_back(fmt::format("! {}", f.warnings[i]));
    }
    return lines;
}

}  // namespace ondrel::gop
