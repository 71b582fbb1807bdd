/*
 * Computes the names, totals and texts that describe a session. Each function reads the session or
 * source it is given and keeps no state. The packet figures prefer the per-stream metrics, and the
 * loss ratio is built on the two packet totals, so they agree with each other. Odd input, such as
 * huge counts, negative rates or NaN, is absorbed and does not spoil a total.
 */
#include "ondrel/model/summaries.hpp"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "ondrel/text/ascii.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::model {
namespace {

constexpr std::string_view kExampleCameraUrl = "rtsp://camera.example:554/Streaming/Channels/101";

// Unsigned addition wraps, and a wrapped sum is smaller than either operand: UINT64_MAX + 1 gives
// 0, which is below UINT64_MAX, so the maximum is returned.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}

}  // namespace

StreamSession StreamSession::empty() {
    StreamSession session;
    session.session_id = "ready";
    return session;
}

std::string display_name(const ProbeSource& source) {
    // The explicit return type lets the branches yield a literal or a string member. The last
    // branch serves both packet captures and session files, so a new alternative without a
    // file_name stops the build here.
    return std::visit(
        [](const auto& s) -> std::string {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, ProbeSource::Empty>)
                return "Live Camera Monitor";
            else if constexpr (std::is_same_v<T, ProbeSource::Sample>)
                return s.scenario_name;
            else if constexpr (std::is_same_v<T, ProbeSource::LiveRtsp>)
                return s.sanitized_url;
            else
                return s.file_name;
        },
        source.value);
}

std::string target_url(const ProbeSource& source) {
    return std::visit(
        [](const auto& s) -> std::string {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, ProbeSource::Empty>)
                return {};
            else if constexpr (std::is_same_v<T, ProbeSource::Sample>)
                return std::string(kExampleCameraUrl);
            else if constexpr (std::is_same_v<T, ProbeSource::LiveRtsp>)
                return s.sanitized_url;
            else if constexpr (std::is_same_v<T, ProbeSource::PacketCapture>)
                return "capture://" + s.file_name;
            else
                return "session://" + s.file_name;
        },
        source.value);
}

double max_jitter_ms(const StreamSession& session) {
    // A stream's jitter_ms is its estimate at its last packet; its
    // peak_jitter_ms the largest along the way. A session saved before the
    // peak was kept knows a burst in mid-capture only from the telemetry,
    // which holds the highest stream jitter of each window of its first minute.
    const auto& metrics = session.rtp_metrics;
    // all_of is true for an empty list, so emptiness is tested apart; without metrics the
    // telemetry must still be searched. One stream without a peak is enough to bring the telemetry
    // in.
    const bool peaks_kept =
        !metrics.empty() && std::all_of(metrics.begin(), metrics.end(),
                                        [](const auto& m) { return m.peak_jitter_ms.has_value(); });
    double peak = 0.0;
    // A NaN never compares greater, so it is passed over.
    const auto raise = [&peak](double jitter) {
        if (jitter > peak) peak = jitter;
    };
    for (const auto& m : metrics) {
        raise(m.jitter_ms);
        if (m.peak_jitter_ms) raise(*m.peak_jitter_ms);
    }
    if (!peaks_kept) {
        for (const auto& point : session.telemetry) raise(point.jitter_ms);
    }
    return peak > 0.0 ? peak : 0.0;
}

double loss_ratio_pct(const StreamSession& session) {
    // Without metrics the packet total would fall back to the record count, while nothing is known
    // of losses.
    if (session.rtp_metrics.empty()) return 0.0;
    const std::uint64_t packets = total_rtp_packets(session);
    const std::uint64_t lost = total_lost_packets(session);
    // Stops 0 / 0, which would give NaN. With 612 packets and 6 lost the result is 600 / 618,
    // about 0.97.
    if (packets == 0 && lost == 0) return 0.0;
    // Added in f64: the u64 sum of two huge counts could wrap.
    return static_cast<double>(lost) * 100.0 /
           (static_cast<double>(packets) + static_cast<double>(lost));
}

// Any other codec, an empty one included, counts as "h264". The view refers to a literal, so it
// outlives the session.
std::string_view codec_family(const StreamSession& session) {
    const std::string& codec = session.video_spec.codec;
    if (text::equals_ignore_ascii_case(codec, "h265") ||
        text::equals_ignore_ascii_case(codec, "hevc"))
        return "h265";
    return "h264";
}

std::uint64_t total_rtp_packets(const StreamSession& session) {
    // A session with metrics uses their counts even if they add up to 0; the records are counted
    // only when there are no metrics at all.
    if (session.rtp_metrics.empty()) return session.rtp_packets.size();
    std::uint64_t sum = 0;
    for (const auto& m : session.rtp_metrics) sum = saturating_add(sum, m.packet_count);
    return sum;
}

std::uint64_t total_lost_packets(const StreamSession& session) {
    std::uint64_t sum = 0;
    for (const auto& m : session.rtp_metrics) sum = saturating_add(sum, m.lost_packets);
    return sum;
}

double total_bitrate_kbps(const StreamSession& session) {
    double sum = 0.0;
    for (const auto& m : session.rtp_metrics) {
        // The comparison is false for NaN as well as for zero and negatives, so one bad stream
        // cannot turn the sum into NaN.
        if (m.bitrate_kbps > 0.0) sum += m.bitrate_kbps;
    }
    return sum > 0.0 ? sum : 0.0;
}

std::optional<std::string> resolution_text(const StreamSession& session) {
    const auto& spec = session.video_spec;
    if (!spec.width || !spec.height) return std::nullopt;
    return fmt::format("{}\u00d7{}", *spec.width, *spec.height);
}

std::string video_summary(const StreamSession& session) {
    const auto& spec = session.video_spec;
    std::vector<std::string> parts;
    if (!spec.codec.empty() && spec.codec != "unknown") parts.push_back(spec.codec);
    if (auto resolution = resolution_text(session)) parts.push_back(std::move(*resolution));
    if (spec.profile) {
        parts.push_back(spec.level ? fmt::format("{}@{}", *spec.profile, *spec.level)
                                   : *spec.profile);
    }
    if (spec.fps_estimate) parts.push_back(text::format_fixed(*spec.fps_estimate, 1) + " fps");
    if (parts.empty()) return "No video metadata";
    return fmt::format("{}", fmt::join(parts, " \u00b7 "));
}

}  // namespace ondrel::model
