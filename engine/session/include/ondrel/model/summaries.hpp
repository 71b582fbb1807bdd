#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/model/session.hpp"
#include "ondrel/model/source.hpp"

namespace ondrel::model {

// The figures every view shows of a session, defined once so that they agree.
// All are pure and cannot fail.

// Title of the source: "Live Camera Monitor" for the empty source, else the
// scenario name, sanitised URL or file name.
std::string display_name(const ProbeSource& source);
// Target as a URL-like text: "", the example camera URL, the sanitised URL,
// "capture://{file}" or "session://{file}".
std::string target_url(const ProbeSource& source);

// Largest positive jitter of the streams: their peak_jitter_ms and jitter_ms,
// and the telemetry's when a stream has no peak_jitter_ms (a session saved
// before it was kept); +0.0 when none.
double max_jitter_ms(const StreamSession& session);
// lost * 100 / (packets + lost) over the stream metrics; 0.0 without them.
double loss_ratio_pct(const StreamSession& session);
// "h265" for a codec spelling h265 or hevc in any case, else "h264".
std::string_view codec_family(const StreamSession& session);
// Sum of packet_count over the metrics, else the number of RTP records.
std::uint64_t total_rtp_packets(const StreamSession& session);
std::uint64_t total_lost_packets(const StreamSession& session);
// Sum of the positive bitrate_kbps of the metrics.
double total_bitrate_kbps(const StreamSession& session);
// "H264 · 1920×1080 · High@4.0 · 25.0 fps", or "No video metadata".
std::string video_summary(const StreamSession& session);
// "{width}×{height}" when both are known.
[[nodiscard]] std::optional<std::string> resolution_text(const StreamSession& session);

}  // namespace ondrel::model
