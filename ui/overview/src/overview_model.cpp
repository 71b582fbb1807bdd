/*
 * Turns a stream session into the texts, tones, sizes and choices of the Diagnosis page, without
 * drawing or changing the session or the draft. Each tile function reads the session, formats its
 * figures and picks a tone; optional figures that are absent become a dash or a fixed wording
 * instead of a made-up number. The transport tile prefers the dual-transport result and reads the
 * transport text only when there is none. The remaining functions are small rules on plain values,
 * so the cards and the page can apply them on every draw.
 */
#include "ondrel/overview/overview_model.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ondrel/i18n/keys.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/readable_number.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::overview {

namespace keys = i18n::keys;
using ecomp::Tone;

namespace {

constexpr std::string_view kMissing = "—";
constexpr double kQuickIdrMs = 400.0;

// Only the text is upper-cased, so the word must be passed in capitals or it is never found.
bool contains_upper(std::string_view text, std::string_view word) {
    return text::to_ascii_upper(text).find(word) != std::string::npos;
}

std::string ms_text(double ms) {
    return fmt::format("{} ms", text::readable_ms(ms));
}

// The lower transport of an RTSP Transport header, "RTP/AVP[/TCP|/UDP];…":
// UDP when the first transport spec names none, the RTSP default. None for a
// text that is no such header.
std::optional<std::string_view> header_lower_transport(std::string_view used) {
    // A comma separates alternative transports and a semicolon starts parameters, so only the
    // first transport counts and words inside parameters cannot decide. With neither present, the
    // whole text is used.
    const std::string spec =
        text::to_ascii_upper(text::trim(used.substr(0, used.find_first_of(",;"))));
    constexpr std::string_view kRtp = "RTP/";
    if (!spec.starts_with(kRtp)) return std::nullopt;
    // The search starts behind the slash of "RTP/"; otherwise it would find that one and take the
    // profile for the transport.
    const std::size_t slash = spec.find('/', kRtp.size());
    if (slash == std::string::npos) return "UDP";
    const std::string_view lower = std::string_view(spec).substr(slash + 1);
    // Drops a remark behind the transport, so "TCP (interleaved)" is read as TCP.
    const std::string_view word = lower.substr(0, lower.find_first_of(" \t("));
    // Returns literals rather than the word itself, which points into the local spec and would
    // dangle after the return.
    if (word == "TCP") return "TCP";
    if (word == "UDP") return "UDP";
    return std::nullopt;
}

// A capture names the codec "unknown" when no media told it.
bool codec_known(std::string_view codec) {
    return !codec.empty() && codec != "unknown";
}

}  // namespace

std::string boundary_name(model::Boundary boundary) {
    // Indexed by the enum's numeric value, so the names must stay in the order of model::Boundary.
    static constexpr std::array<std::string_view, 7> kNames{
        "HEALTHY", "AUTH", "CONTROL", "TRANSPORT", "NETWORK", "CODEC", "INCONCLUSIVE"};
    // A negative value turns into a huge index here and so fails the bounds check as well.
    const auto i = static_cast<std::size_t>(boundary);
    if (i < kNames.size()) return std::string(kNames[i]);
    return std::to_string(static_cast<long long>(boundary));
}

// Info and values outside the enum leave the switch and become Accent. finding_tone builds on this
// mapping, so a change here also changes the findings' badges.
Tone verdict_tone(model::Severity severity) {
    switch (severity) {
        case model::Severity::Error:
            return Tone::Danger;
        case model::Severity::Warning:
            return Tone::Warning;
        case model::Severity::Ok:
            return Tone::Success;
        case model::Severity::Info:
            break;
    }
    return Tone::Accent;
}

// Uses the same cases as verdict_tone; keep the two in step, or stripe and badge will disagree.
gui::Color32 verdict_color(model::Severity severity, const ecomp::ThemeTokens& tokens,
                           const analysis::AnalysisPalette& palette) {
    switch (severity) {
        case model::Severity::Error:
            return palette.red;
        case model::Severity::Warning:
            return palette.amber;
        case model::Severity::Ok:
            return palette.emerald;
        case model::Severity::Info:
            break;
    }
    return tokens.accent;
}

Tone finding_tone(model::Severity severity) {
    const Tone tone = verdict_tone(severity);
    // Replaces whatever verdict_tone maps to Accent, so another severity given Accent there would
    // turn Neutral here.
    return tone == Tone::Accent ? Tone::Neutral : tone;
}

KpiTile video_tile(const model::StreamSession& session) {
    const model::VideoStreamSpec& v = session.video_spec;
    KpiTile t;
    const bool known = codec_known(v.codec);
    // Falls back from resolution to codec to a dash. With a codec but no resolution, the codec
    // appears both as value and as badge.
    t.value = model::resolution_text(session).value_or(known ? v.codec : std::string(kMissing));
    t.badge = known ? v.codec : "VIDEO";
    t.tone = Tone::Accent;
    const std::string fps =
        v.fps_estimate ? fmt::format("{} fps", text::format_fixed(*v.fps_estimate, 1)) : "— fps";
    t.detail = fmt::format("{} · {} · {}", v.profile.value_or(std::string(kMissing)), fps,
                           v.chroma_format.value_or(std::string(kMissing)));
    return t;
}

KpiTile startup_tile(const model::StreamSession& session, const ecomp::CatalogRef& texts) {
    const model::VideoStreamSpec& v = session.video_spec;
    KpiTile t;
    t.badge = "IDR";
    if (v.time_to_first_idr_ms) {
        t.value = ms_text(*v.time_to_first_idr_ms);
        // The limit is inclusive: exactly 400 ms is still a success, anything above is a warning.
        t.tone = *v.time_to_first_idr_ms <= kQuickIdrMs ? Tone::Success : Tone::Warning;
    } else {
        t.value = std::string(texts.lookup(keys::ov_no_idr));
        t.tone = Tone::Danger;
    }
    const std::string rtp =
        v.time_to_first_rtp_ms ? ms_text(*v.time_to_first_rtp_ms) : std::string(kMissing);
    // A GOP of 50 frames and 2000 ms reads "50f (2.00s)". A missing duration counts as zero, so
    // the frame count is still shown.
    const std::string gop =
        v.gop_frames ? fmt::format("{}f ({}s)", *v.gop_frames,
                                   text::format_fixed(v.gop_ms.value_or(0.0) / 1000.0, 2))
                     : std::string(kMissing);
    t.detail = fmt::format("RTP {} · GOP {}", rtp, gop);
    return t;
}

KpiTile rtp_tile(const model::StreamSession& session, const ecomp::CatalogRef& texts) {
    const std::uint64_t lost = model::total_lost_packets(session);
    const std::string count = std::to_string(lost);
    const std::array<ecomp::TemplateArg, 1> args{{{"count", count}}};
    const std::uint64_t packets = model::total_rtp_packets(session);
    KpiTile t;
    // Filled before the early return below, so the tile without a loss figure still shows its
    // packet, jitter and bitrate line.
    t.detail = fmt::format("{} pkts · {} ms · {} kbps", packets,
                           text::format_fixed(model::max_jitter_ms(session), 1),
                           text::readable_kbps(model::total_bitrate_kbps(session)));
    // Nothing arrived and nothing is known lost: no loss figure to show, and
    // nothing to call a success.
    if (packets == 0 && lost == 0) {
        // Uses the same badge template with a dash in place of the count, which keeps the
        // translated wording.
        const std::array<ecomp::TemplateArg, 1> unknown{{{"count", kMissing}}};
        t.value = std::string(kMissing);
        t.badge = texts.format(keys::ov_lost_badge, unknown);
        t.tone = Tone::Neutral;
        return t;
    }
    t.value = fmt::format("{}%", text::format_fixed(model::loss_ratio_pct(session), 2));
    t.badge = texts.format(keys::ov_lost_badge, args);
    // Judged by the packet count, not the rounded percentage: a loss of 0.001% reads "0.00%" but
    // is still marked as Danger.
    t.tone = lost > 0 ? Tone::Danger : Tone::Success;
    return t;
}

// The results are views of constants, so they stay valid after the argument is gone. The header
// rule comes first because "RTP/AVP;unicast" names neither word yet means UDP; in free text
// holding both words, TCP wins.
std::string_view transport_label(std::string_view transport_used) {
    if (const auto lower = header_lower_transport(transport_used)) return *lower;
    if (contains_upper(transport_used, "TCP")) return "TCP";
    if (contains_upper(transport_used, "UDP")) return "UDP";
    return kMissing;
}

KpiTile transport_tile(const model::StreamSession& session, const ecomp::CatalogRef& texts) {
    KpiTile t;
    if (!session.dual_transport) {
        t.value = std::string(transport_label(session.transport_used));
        t.badge = "RTSP";
        t.tone = Tone::Accent;
        t.detail = fmt::format("{} RTSP msgs", session.messages.size());
        return t;
    }
    const model::DualTransportSummary& d = *session.dual_transport;
    t.detail = fmt::format("TCP: {} pkts · UDP: {} pkts", d.tcp_rtp_packets, d.udp_rtp_packets);
    if (d.tcp_ok && d.udp_ok) {
        // The new tile is built in full before it is assigned to t, so the detail moved out of t
        // arrives in it. When both legs work, the tile names TCP.
        t = {"TCP", "OK", Tone::Success, std::move(t.detail)};
    } else if (d.tcp_ok) {
        t = {"TCP", std::string(texts.lookup(keys::ov_udp_blocked)), Tone::Warning,
             std::move(t.detail)};
    } else if (d.udp_ok) {
        // UDP alone counts as a success, whereas TCP alone is a warning that UDP is blocked.
        t = {"UDP", "OK", Tone::Success, std::move(t.detail)};
    } else {
        t = {"NONE", "ERR", Tone::Danger,
             fmt::format("TCP: {} · UDP: {}", d.tcp_rtp_packets, d.udp_rtp_packets)};
    }
    return t;
}

PageGeometry page_geometry(float w) {
    PageGeometry g;
    // Widths below 640 are laid out as 640. For w = 1000, usable is 988, the ladder 414.96, the
    // chart 573.04 and each bottom column 494; for w = 500, usable is 628, the ladder rises to its
    // floor of 280 and the chart gets 348.
    const float usable = std::max(w, 640.0F) - 12.0F;
    // Works from the real width, not the raised one: 1000 gives 242.5 per tile, 500 gives the
    // floor of 160.
    g.kpi_tile = std::max((w - 30.0F) * 0.25F, 160.0F);
    g.ladder_column = std::max(0.42F * usable, 280.0F);
    g.chart_column = usable - g.ladder_column;
    g.bottom_column = std::max(0.5F * usable, 280.0F);
    return g;
}

gui::Rect verdict_stripe(gui::Rect box) {
    const float top = box.min.y + 6.0F;
    // A box 100 high gets a stripe of 88, inset 6 at top and bottom; the floor of 8 keeps it
    // visible on a very low box.
    const float height = std::max(box.height() - 12.0F, 8.0F);
    return gui::Rect::from_min_size({box.min.x + 1.0F, top}, {4.0F, height});
}

float findings_scroll_height(float card_min_height) {
    return std::max(card_min_height - 62.0F, 120.0F);
}

std::optional<std::size_t> shown_recipe(std::size_t count, std::uint64_t selected) {
    // Must come before the subtraction, because count - 1 would wrap around for an empty list.
    if (count == 0) return std::nullopt;
    // Compared as 64-bit values before narrowing, so a huge stored choice cannot be cut to a small
    // index first. Three recipes with choice 7 give index 2.
    return static_cast<std::size_t>(std::min<std::uint64_t>(count - 1, selected));
}

application::actions::CopyText copy_command(const exports::ClientRecipe& recipe) {
    return {fmt::format("{} command", recipe.tool), recipe.command};
}

gui::Color32 recommendation_color(const model::DualTransportSummary& dual,
                                  const ecomp::ThemeTokens& tokens, gui::Color32 success,
                                  gui::Color32 failure) {
    // UDP is checked first, so the success colour appears only when TCP is the one transport that
    // works.
    if (dual.udp_ok) return tokens.text_muted;
    return dual.tcp_ok ? success : failure;
}

std::optional<application::AddCameraRequest> watch_request(const model::StreamSession& session,
                                                           const application::ViewState& draft) {
    const auto* live = session.source.get_if<model::ProbeSource::LiveRtsp>();
    // Any other source has no live address to watch, so no request is made.
    if (live == nullptr) return std::nullopt;
    application::AddCameraRequest r;
    r.url = live->sanitized_url;
    // The login comes from the form's current contents, not from the session, so edits made after
    // the probe go into the request.
    r.username = draft.probe_username;
    r.password = draft.probe_password;
    r.watch = true;
    r.transport = live->transport;
    return r;
}

}  // namespace ondrel::overview
