/*
 * Compares a baseline session (side A) with an active one (side B) and returns table rows, counts
 * by outcome and one summary sentence. Each session is first reduced to a Side, which runs a
 * diagnosis and gathers the network figures, while the startup, codec and frame rows read the
 * video specs directly. Small helpers turn each pair of values into a DeltaStatus, mostly on a
 * lower-is-better scale with a tolerance per metric. The counts are taken from the finished rows
 * and the summary from the counts, so these steps must stay in that order.
 */
#include <ondrel/diagnosis/baseline_comparison.hpp>

#include <cmath>

#include <fmt/format.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/text/readable_number.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::diagnosis {
namespace {

constexpr std::string_view kDash = "—";
constexpr std::string_view kNoMedia = "— (no media)";

// Everything a row reads from one session.
struct Side {
    model::Severity severity = model::Severity::Info;
    model::Boundary boundary = model::Boundary::Inconclusive;
    // Tells a measured zero from no measurement. Without packets the loss and jitter rows show a
    // dash instead of a perfect score.
    bool has_media = false;
    std::uint64_t lost = 0;
    double loss_pct = 0.0;
    double peak_jitter = 0.0;
    double bitrate = 0.0;
};

// The severity and boundary come from a new diagnosis, but diagnose_session also takes over the
// findings stored in the session, so those still influence the result.
Side measure(const model::StreamSession& session) {
    const DiagnosisSummary diagnosis = diagnose_session(session);
    return {
        .severity = diagnosis.severity,
        .boundary = diagnosis.boundary,
        .has_media = model::total_rtp_packets(session) > 0,
        .lost = model::total_lost_packets(session),
        .loss_pct = model::loss_ratio_pct(session),
        .peak_jitter = model::max_jitter_ms(session),
        .bitrate = model::total_bitrate_kbps(session),
    };
}

// Higher is healthier: error 0 up to ok 3.
int severity_rank(model::Severity severity) {
    switch (severity) {
        case model::Severity::Error:
            return 0;
        case model::Severity::Warning:
            return 1;
        case model::Severity::Info:
            return 2;
        case model::Severity::Ok:
            return 3;
    }
    // Reached only by a value outside the enumerators; it then ranks as the worst case.
    return 0;
}

// The row displays the boundary, but its status compares severity alone. A transport error against
// a network error is therefore Same, with the two texts showing the difference.
DeltaStatus verdict_status(const Side& a, const Side& b) {
    const int ra = severity_rank(a.severity);
    const int rb = severity_rank(b.severity);
    if (rb > ra) return DeltaStatus::Improved;
    if (rb < ra) return DeltaStatus::Regressed;
    return DeltaStatus::Same;
}

// Lower is better; a value only in B improves, only in A regresses.
DeltaStatus lower_is_better(bool a_present, double a, bool b_present, double b, double tolerance) {
    if (a_present && b_present) {
        // The difference must exceed the tolerance; one exactly equal to it is Same. With a
        // tolerance of 15, A = 89 and B = 62 is Improved because 89 > 77, while A = 75 and B = 62
        // stays Same.
        if (a > b + tolerance) return DeltaStatus::Improved;
        if (b > a + tolerance) return DeltaStatus::Regressed;
        return DeltaStatus::Same;
    }
    if (b_present) return DeltaStatus::Improved;
    if (a_present) return DeltaStatus::Regressed;
    return DeltaStatus::Same;
}

DeltaStatus optional_status(std::optional<double> a, std::optional<double> b, double tolerance) {
    return lower_is_better(a.has_value(), a.value_or(0.0), b.has_value(), b.value_or(0.0),
                           tolerance);
}

// Neither a higher nor a lower bitrate counts as better, so a gap of 50 kbps or more is just
// Changed: 3640 against 3680 is Same. Gaining or losing media altogether does count as better or
// worse.
DeltaStatus bitrate_status(const Side& a, const Side& b) {
    if (a.has_media == b.has_media) {
        return std::fabs(a.bitrate - b.bitrate) < 50.0 ? DeltaStatus::Same : DeltaStatus::Changed;
    }
    return b.has_media ? DeltaStatus::Improved : DeltaStatus::Regressed;
}

// Rounding affects the shown text only. The status is worked out from the unrounded values.
std::string ms_text(std::optional<double> ms) {
    return ms ? text::format_fixed(*ms, 0) + " ms" : std::string(kDash);
}

std::string frames_text(const model::VideoStreamSpec& video) {
    if (video.total_frames == 0) return "— (no frames)";
    return fmt::format("{} / {}", video.corrupted_frames, video.total_frames);
}

// The mixed case has to be tested first, or the regressed branch would hide the improvements. The
// changed count is named only in the mixed sentence or when nothing improved or regressed.
std::string summary_text(const BaselineComparison& c) {
    if (c.regressed > 0 && c.improved > 0) {
        return fmt::format("Mixed delta: {} improved, {} regressed, {} changed.", c.improved,
                           c.regressed, c.changed);
    }
    if (c.regressed > 0) {
        return fmt::format("{} metric(s) regressed compared to Baseline A.", c.regressed);
    }
    if (c.improved > 0) {
        return fmt::format("{} metric(s) improved compared to Baseline A.", c.improved);
    }
    if (c.changed > 0) {
        return fmt::format("{} stream characteristic(s) differ with equal health.", c.changed);
    }
    return "Active session matches Baseline A across all measured stream metrics.";
}

}  // namespace

std::string_view display_text(DeltaStatus status) {
    switch (status) {
        case DeltaStatus::Same:
            return "Same";
        case DeltaStatus::Improved:
            return "Improved";
        case DeltaStatus::Regressed:
            return "Regressed";
        case DeltaStatus::Changed:
            return "Changed";
    }
    return "Same";
}

// Uses whichever of the two values exist. With 25 frames and 1000 ms the text gives 25 f and then
// one second in brackets; with neither it is a dash.
std::string format_gop_interval(std::optional<std::uint64_t> frames, std::optional<double> ms) {
    if (frames && ms)
        return fmt::format("{} f ({} s)", *frames, text::format_fixed(*ms / 1000.0, 2));
    if (frames) return fmt::format("{} f", *frames);
    if (ms) return text::format_fixed(*ms / 1000.0, 2) + " s";
    return std::string(kDash);
}

// Trimming serves only the blank test. Text that has content is returned with its outer spaces
// intact.
std::string text_or_dash(std::string_view text) {
    return text::trim(text).empty() ? std::string(kDash) : std::string(text);
}

BaselineComparison compare_with_baseline(const model::StreamSession& baseline,
                                         const model::StreamSession& active) {
    const Side a = measure(baseline);
    const Side b = measure(active);
    const model::VideoStreamSpec& va = baseline.video_spec;
    const model::VideoStreamSpec& vb = active.video_spec;

    BaselineComparison c;
    c.baseline_title = model::display_name(baseline.source);
    c.active_title = model::display_name(active.source);

    // Takes the two texts by value so that they can be moved into the row. Rows appear in the
    // order of these calls.
    auto add = [&](std::string_view category, std::string_view metric, std::string a_text,
                   std::string b_text, DeltaStatus status) {
        c.rows.push_back({std::string(category), std::string(metric), std::move(a_text),
                          std::move(b_text), status});
    };
    auto loss_text = [](const Side& s) {
        return s.has_media ? fmt::format("{} ({}%)", s.lost, text::format_fixed(s.loss_pct, 2))
                           : std::string(kNoMedia);
    };
    auto jitter_text = [](const Side& s) {
        return s.has_media ? text::format_fixed(s.peak_jitter, 1) + " ms" : std::string(kNoMedia);
    };
    auto frames_present = [](const model::VideoStreamSpec& v) { return v.total_frames > 0; };

    add("Verdict", "Failure Boundary", std::string(model::display_text(a.boundary)),
        std::string(model::display_text(b.boundary)), verdict_status(a, b));
    add("Transport", "Negotiated Mode", text_or_dash(baseline.transport_used),
        text_or_dash(active.transport_used),
        baseline.transport_used == active.transport_used ? DeltaStatus::Same
                                                         : DeltaStatus::Changed);
    add("Startup", "Time to First RTP", ms_text(va.time_to_first_rtp_ms),
        ms_text(vb.time_to_first_rtp_ms),
        optional_status(va.time_to_first_rtp_ms, vb.time_to_first_rtp_ms, 15.0));
    add("Startup", "Time to First IDR", ms_text(va.time_to_first_idr_ms),
        ms_text(vb.time_to_first_idr_ms),
        optional_status(va.time_to_first_idr_ms, vb.time_to_first_idr_ms, 25.0));
    std::string summary_a = model::video_summary(baseline);
    std::string summary_b = model::video_summary(active);
    // Must be computed before the next call moves both strings away.
    const DeltaStatus spec_status =
        summary_a == summary_b ? DeltaStatus::Same : DeltaStatus::Changed;
    add("Codec", "Video Stream Spec", std::move(summary_a), std::move(summary_b), spec_status);
    // The text shows frames and time, but the status looks at the time alone, with 100 ms of
    // tolerance.
    add("Codec", "GOP Interval", format_gop_interval(va.gop_frames, va.gop_ms),
        format_gop_interval(vb.gop_frames, vb.gop_ms),
        optional_status(va.gop_ms, vb.gop_ms, 100.0));
    // Judges the loss percentage rather than the packet count, so captures of different length
    // stay comparable. Differences up to 0.05 percentage points are Same.
    add("Network", "RTP Packet Loss", loss_text(a), loss_text(b),
        lower_is_better(a.has_media, a.loss_pct, b.has_media, b.loss_pct, 0.05));
    add("Network", "Peak RTP Jitter", jitter_text(a), jitter_text(b),
        lower_is_better(a.has_media, a.peak_jitter, b.has_media, b.peak_jitter, 2.0));
    add("Network", "Media Bitrate", text::format_fixed(a.bitrate, 0) + " kbps",
        text::format_fixed(b.bitrate, 0) + " kbps", bitrate_status(a, b));
    // Frame counts are whole numbers, so a tolerance of 0.5 makes a difference of one frame count.
    // A session with no frames is treated as having no value.
    add("GOP X-Ray", "Corrupted Frames", frames_text(va), frames_text(vb),
        lower_is_better(frames_present(va), static_cast<double>(va.corrupted_frames),
                        frames_present(vb), static_cast<double>(vb.corrupted_frames), 0.5));

    for (const auto& row : c.rows) {
        if (row.status == DeltaStatus::Improved) ++c.improved;
        if (row.status == DeltaStatus::Regressed) ++c.regressed;
        if (row.status == DeltaStatus::Changed) ++c.changed;
    }
    c.summary = summary_text(c);
    return c;
}

}  // namespace ondrel::diagnosis
