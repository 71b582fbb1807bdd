/*
 * Builds one self-contained HTML page from a captured session, with its styles, SVG charts and
 * theme toggle inline. render_html_report diagnoses the session, then appends the sections from
 * top to bottom to a single string. The chart helpers return finished markup that is inserted as
 * it is, while the row helpers write through a back-inserter onto that same string. Free text from
 * the session or the diagnosis goes through escape_html where it is inserted; numbers and enum
 * display texts go in directly. A UTF-8 repair over the whole page comes last, so it covers every
 * section.
 */
#include "ondrel/export/html_report.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include <ondrel/diagnosis/baseline_comparison.hpp>
#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/export/product.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/text/readable_number.hpp>

#include "valid_utf8.hpp"

namespace ondrel::exports {
namespace {

// Caps the bars in the access-unit chart. At 120 bars the 960-unit view box leaves 8 units for
// each, of which 6 are bar and 2 are gap.
constexpr std::size_t kMaxBars = 120;
// Caps the transcript at its first 40 messages, since each one carries its raw text into the page.
constexpr std::size_t kMaxMessages = 40;

// Colours are CSS variables, so the light theme only has to redefine them under :root.light. The
// text reaches fmt as an argument and never as the format string, which is why its braces need no
// doubling.
constexpr std::string_view kStyle =
    R"(:root{--bg:#0d1015;--card:#151a22;--panel:#0f141c;--border:#273040;--text:#eef2f7;--muted:#95a2b8;--accent:#38bdf8;--ok:#34d399;--warn:#fbbf24;--err:#f87171}
:root.light{--bg:#f4f6fa;--card:#ffffff;--panel:#eef2f7;--border:#d4dce6;--text:#141a22;--muted:#5c6b7e;--accent:#0284c7;--ok:#059669;--warn:#d97706;--err:#dc2626}
body{margin:0;padding:28px;background:var(--bg);color:var(--text);font:14px/1.55 Inter,-apple-system,Segoe UI,sans-serif}
.wrap{max-width:1100px;margin:0 auto;display:grid;gap:18px}
.wrap>*{min-width:0}
.card{background:var(--card);border:1px solid var(--border);border-radius:12px;padding:18px 22px}
.top-row{display:flex;justify-content:space-between;align-items:center;gap:12px}
button.btn{background:var(--panel);color:var(--text);border:1px solid var(--border);border-radius:8px;padding:6px 12px;cursor:pointer;font-size:12px}
h1,h2{margin:0 0 10px;font-weight:600}
.kpis{display:grid;grid-template-columns:repeat(4,1fr);gap:12px}
.kpi{background:var(--panel);border:1px solid var(--border);border-radius:10px;padding:14px}
.kpi .lbl{color:var(--muted);font-size:11px;text-transform:uppercase;letter-spacing:.06em}
.kpi .val{font-size:17px;font-weight:700;margin-top:4px;font-family:ui-monospace,SFMono-Regular,monospace}
table{width:100%;border-collapse:collapse;margin-top:8px}
th,td{text-align:left;padding:9px 11px;border-bottom:1px solid var(--border);vertical-align:top}
th{color:var(--muted);font-size:12px;text-transform:uppercase}
.badge{display:inline-block;padding:2px 8px;border-radius:999px;font-size:11px;font-weight:700}
.badge.Error{background:rgba(248,113,113,.16);color:var(--err)}
.badge.Warning{background:rgba(251,191,36,.16);color:var(--warn)}
.badge.Ok,.badge.Info{background:rgba(56,189,248,.16);color:var(--accent)}
details{border:1px solid var(--border);border-radius:8px;padding:8px 12px;margin-bottom:8px;background:var(--panel)}
summary{cursor:pointer}
pre{background:var(--bg);border:1px solid var(--border);padding:12px;border-radius:8px;overflow:auto;font-size:12px}
)";

// Goes inside a double-quoted style attribute of both charts, so it must not contain a double
// quote itself. Its variables come from kStyle, which lets the chart background follow the theme.
constexpr std::string_view kChartStyle =
    "background:var(--panel);border-radius:8px;border:1px solid var(--border)";

using Out = std::back_insert_iterator<std::string>;

// One decimal is enough for SVG coordinates and keeps the long point lists short.
std::string fixed1(double value) {
    return text::format_fixed(value, 1);
}

// Inserts the text without escaping it. The callers here pass fixed sentences; session text would
// need escape_html first.
std::string muted_paragraph(std::string_view text) {
    return fmt::format("<p style=\"color:var(--muted)\">{}</p>", text);
}

// Largest non-NaN value of `field` over the points, at least `floor`.
template <class Field>
double peak_or_floor(const std::vector<model::TelemetryPoint>& points, Field field, double floor) {
    // Starting at the floor keeps the result above zero for a positive floor, so callers can
    // divide by it. It also stops a quiet trace from filling the chart: with a floor of 10, a
    // jitter of 1 ms rises only 10.2 of the 102 units.
    double peak = floor;
    for (const model::TelemetryPoint& point : points) {
        const double value = point.*field;
        if (!std::isnan(value) && value > peak) peak = value;
    }
    return peak;
}

// Draws bitrate and jitter as two polylines, each scaled to its own peak, so their heights can't
// be compared with each other. Samples are spaced evenly by index and not by their time offset.
std::string telemetry_scope(const std::vector<model::TelemetryPoint>& points) {
    if (points.empty()) return muted_paragraph("No RTP telemetry samples captured.");
    const double peak_bitrate = peak_or_floor(points, &model::TelemetryPoint::bitrate_kbps, 100.0);
    const double peak_jitter = peak_or_floor(points, &model::TelemetryPoint::jitter_ms, 10.0);
    // A single sample would otherwise give a span of 0 and a division of 0 by 0. For two samples
    // both branches give 1.
    const double span = points.size() < 3 ? 1.0 : static_cast<double>(points.size() - 1);

    std::string markers;
    std::string bitrate_points;
    std::string jitter_points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const model::TelemetryPoint& point = points[i];
        // Spreads the samples from x = 10 to x = 950. Three samples have a span of 2 and land on
        // 10, 480 and 950.
        const double x = static_cast<double>(i) / span * 940.0 + 10.0;
        // SVG y grows downwards, so zero sits at 116 and the peak at 14. A bitrate of 50 against a
        // peak of 100 gives 116 - 51 = 65.
        const double bitrate_y = 116.0 - point.bitrate_kbps / peak_bitrate * 102.0;
        const double jitter_y = 116.0 - point.jitter_ms / peak_jitter * 102.0;
        fmt::format_to(std::back_inserter(bitrate_points), "{},{} ", fixed1(x), fixed1(bitrate_y));
        fmt::format_to(std::back_inserter(jitter_points), "{},{} ", fixed1(x), fixed1(jitter_y));
        if (point.lost_packets != 0) {
            // The explicit {0} lets the x value serve both ends of the vertical line. fmt doesn't
            // allow numbered and automatic placeholders in one string, so the others are numbered
            // too.
            fmt::format_to(std::back_inserter(markers),
                           "<line x1=\"{0}\" y1=\"10\" x2=\"{0}\" y2=\"116\" stroke=\"#f87171\" "
                           "stroke-width=\"2\"><title>Lost {1} pkts at +{2}ms</title></line>\n",
                           fixed1(x), point.lost_packets, text::format_fixed(point.offset_ms, 0));
        }
    }
    // SVG paints in document order. The markers come before the polylines so that the curves stay
    // visible on top of the red loss lines.
    return fmt::format(
        "<svg viewBox=\"0 0 960 130\" width=\"100%\" height=\"130\" style=\"{}\">\n{}"
        "<polyline fill=\"none\" stroke=\"#38bdf8\" stroke-width=\"2\" points=\"{}\"/>\n"
        "<polyline fill=\"none\" stroke=\"#fbbf24\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\" "
        "points=\"{}\"/>\n"
        "<text x=\"10\" y=\"14\" fill=\"#95a2b8\" font-size=\"10\" font-family=\"monospace\">Peak "
        "{} kbps (cyan) \u00b7 Jitter {} ms (amber) \u00b7 Loss spikes (red)</text>\n</svg>",
        kChartStyle, markers, bitrate_points, jitter_points, text::format_fixed(peak_bitrate, 0),
        fixed1(peak_jitter));
}

struct BarStyle {
    std::string_view colour;
    std::string_view label;
};

// Picks a bar's colour and label from the frame kind.
BarStyle bar_style(const model::AccessUnitFrame& unit) {
    // The grey default stands for AudioOrOther and for a value outside the listed kinds, as the
    // switch has no default branch.
    BarStyle style{"#64748b", "AU"};
    switch (unit.kind) {
        case model::FrameKind::KeyframeIdr:
            style = {"#f59e0b", "IDR"};
            break;
        case model::FrameKind::ParameterSet:
            style = {"#34d399", "PS"};
            break;
        case model::FrameKind::PredictedP:
            style = {"#38bdf8", "P"};
            break;
        case model::FrameKind::BidirectionalB:
            style = {"#a78bfa", "B"};
            break;
        case model::FrameKind::AudioOrOther:
            break;
    }
    // Runs after the switch so that damage overrides the colour of the kind. The label is left
    // alone, so a damaged IDR is red but its tooltip still says IDR.
    if (unit.local_loss || unit.gop_corrupted) style.colour = "#f87171";
    return style;
}

// Draws one bar for each access unit, its height proportional to the unit's size, up to kMaxBars
// units from the start of the list.
std::string gop_strip(const std::vector<model::AccessUnitFrame>& units) {
    if (units.empty()) return muted_paragraph("No video access units captured.");
    // The maximum is taken over all units, including those past the cap, so the tallest bar drawn
    // may be shorter than the full height.
    std::uint64_t largest = 0;
    for (const model::AccessUnitFrame& unit : units) largest = std::max(largest, unit.total_bytes);
    // When every unit has zero bytes, a scale of 1 avoids dividing 0 by 0, and the bars fall back
    // to their minimum height.
    const double scale = largest == 0 ? 1.0 : static_cast<double>(largest);
    const std::size_t count = std::min(units.size(), kMaxBars);
    // The early return for an empty list guarantees that count is at least 1 here. Four units give
    // a step of 240 and bars 238 wide.
    const double step = 960.0 / static_cast<double>(count);
    const double width = std::max(step - 2.0, 2.0);

    std::string out = fmt::format(
        "<svg viewBox=\"0 0 960 140\" width=\"100%\" height=\"140\" style=\"{}\">\n", kChartStyle);
    for (std::size_t j = 0; j < count; ++j) {
        const model::AccessUnitFrame& unit = units[j];
        // The largest unit gets 118, and the floor of 6 keeps tiny units visible and hoverable.
        // Bars stand on y = 126, so a unit half as large as the largest is 59 high and starts at y
        // = 67.
        const double height = std::max(static_cast<double>(unit.total_bytes) / scale * 118.0, 6.0);
        const BarStyle style = bar_style(unit);
        fmt::format_to(std::back_inserter(out),
                       "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"2\" fill=\"{}\">"
                       "<title>#{} {} {} B</title></rect>\n",
                       fixed1(static_cast<double>(j) * step), fixed1(126.0 - height), fixed1(width),
                       fixed1(height), style.colour, unit.index, style.label, unit.total_bytes);
    }
    out += "</svg>";
    return out;
}

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Writes table rows only; the caller supplies the table and its four-column header, which the
// colspan of the empty-list row has to match.
void findings_rows(Out out, const std::vector<model::DiagnosticFinding>& findings) {
    if (findings.empty()) {
        fmt::format_to(out,
                       "<tr><td colspan=\"4\">No protocol, transport, RTP, or codec faults "
                       "detected.</td></tr>\n");
        return;
    }
    for (const model::DiagnosticFinding& f : findings) {
        // The badge takes its colour from the severity and its text from the boundary. The
        // severity text doubles as a CSS class, so it has to match a .badge rule in kStyle,
        // including case, to get a colour.
        fmt::format_to(out,
                       "<tr><td><span class=\"badge {}\">{}</span></td><td><strong>{}</strong>"
                       "<br><small>{}</small></td><td>{}</td><td>{}</td></tr>\n",
                       model::display_text(f.severity), upper(model::display_text(f.boundary)),
                       escape_html(f.title), escape_html(f.detail), escape_html(f.root_cause),
                       escape_html(f.fix_action));
    }
}

// An empty list writes nothing and leaves the caller's table with just its header.
void handshake_rows(Out out, const std::vector<model::HandshakeStep>& steps) {
    for (const model::HandshakeStep& step : steps) {
        fmt::format_to(
            out, "<tr><td>+{} ms</td><td>{}</td><td><strong>{}</strong></td><td>{}</td></tr>\n",
            text::format_fixed(step.offset_ms, 0), escape_html(step.direction),
            escape_html(step.stage_label), escape_html(step.summary));
    }
}

void comparison_section(Out out, const model::StreamSession& session,
                        const model::StreamSession& baseline) {
    // The baseline goes first here, the reverse of this function's own parameters. Both have the
    // same type, so swapping them would compile and silently turn the comparison round.
    const diagnosis::BaselineComparison comparison =
        diagnosis::compare_with_baseline(baseline, session);
    fmt::format_to(out,
                   "<section class=\"card\"><h2>A/B Comparison vs Baseline A</h2>\n<p>{}</p>\n"
                   "<table><thead><tr><th>Category</th><th>Metric</th><th>Baseline A</th>"
                   "<th>Active B</th><th>Delta</th></tr></thead><tbody>\n",
                   escape_html(comparison.summary));
    for (const diagnosis::ComparisonRow& row : comparison.rows) {
        fmt::format_to(out, "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
                       escape_html(row.category), escape_html(row.metric),
                       escape_html(row.baseline), escape_html(row.active),
                       diagnosis::display_text(row.status));
    }
    fmt::format_to(out, "</tbody></table></section>\n");
}

void transcript(Out out, const std::vector<model::RtspExchangeRecord>& messages) {
    if (messages.empty()) {
        fmt::format_to(out, "{}\n", muted_paragraph("No RTSP messages captured."));
        return;
    }
    // The messages are taken from the start, so the opening of the exchange is kept and later
    // messages are left out.
    const std::size_t count = std::min(messages.size(), kMaxMessages);
    for (std::size_t i = 0; i < count; ++i) {
        const model::RtspExchangeRecord& message = messages[i];
        // Native details elements make each message collapsible without any script. Inside pre the
        // line breaks of the raw text are kept, but markup would still be parsed, hence the
        // escaping.
        fmt::format_to(out,
                       "<details><summary><code>+{}ms</code> <strong>{}</strong> \u2014 {}"
                       "</summary><pre>{}</pre></details>\n",
                       text::format_fixed(message.offset_ms, 0), escape_html(message.direction),
                       escape_html(message.method_or_status), escape_html(message.raw_redacted));
    }
}

// Tells a time that was not measured, shown as a dash, from a measured zero, shown as "0 ms".
std::string whole_ms_or_dash(std::optional<double> ms) {
    if (!ms) return "\u2014";
    return text::format_fixed(*ms, 0) + " ms";
}

}  // namespace

// Replaces the five characters that matter in HTML text and in quoted attributes. It must be
// applied exactly once: a second pass would turn &lt; into &amp;lt;. Going byte by byte is fine
// for UTF-8, because multi-byte characters contain no ASCII bytes.
std::string escape_html(std::string_view text) {
    std::string out;
    // This is a lower bound; each replaced character makes the result longer.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string render_html_report(const model::StreamSession& session,
                               const model::StreamSession* baseline) {
    const diagnosis::DiagnosisSummary diagnosis = diagnosis::diagnose_session(session);
    const model::VideoStreamSpec& spec = session.video_spec;

    std::string out;
    out.reserve(64 * 1024);
    // The iterator refers to the string object and not to a position in it. Copies of it can
    // therefore be mixed freely with direct += calls, and they stay usable when the string
    // reallocates.
    const Out append = std::back_inserter(out);

    fmt::format_to(append,
                   "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<title>Ondrel Report \u2014 {}</title>\n<style>\n{}</style>\n</head>\n"
                   "<body>\n<div class=\"wrap\">\n",
                   escape_html(model::display_name(session.source)), kStyle);

    // The button toggles the light class on the root element, which switches the variables in
    // kStyle. The curves and bars have fixed colours and look the same in both themes.
    fmt::format_to(
        append,
        "<section class=\"card\">\n<div class=\"top-row\"><div style=\"color:var(--accent);"
        "font-size:12px;font-weight:700;letter-spacing:.08em\">ONDREL v{} \u00b7 "
        "CREDENTIAL-REDACTED PROOF REPORT</div><button class=\"btn\" "
        "onclick=\"document.documentElement.classList.toggle('light')\">Toggle Light / "
        "Dark</button></div>\n"
        "<h1 style=\"margin-top:6px\">{}</h1>\n"
        "<p style=\"color:var(--muted);margin:6px 0 0\">{}</p>\n"
        "<p style=\"margin:10px 0 0\"><strong>Recommended Action:</strong> {}</p>\n</section>\n",
        kProductVersion, escape_html(diagnosis.headline), escape_html(diagnosis.root_cause),
        escape_html(diagnosis.next_action));

    const std::string loss_jitter =
        fmt::format("{}% \u00b7 {} ms", text::format_fixed(model::loss_ratio_pct(session), 2),
                    fixed1(model::max_jitter_ms(session)));
    const std::string startup = fmt::format("{} / {}", whole_ms_or_dash(spec.time_to_first_rtp_ms),
                                            whole_ms_or_dash(spec.time_to_first_idr_ms));
    // Inserts the value as it is, so text from the session must be escaped by the caller, as the
    // first two tiles do. The other two values are built from numbers and fixed text.
    const auto kpi = [&](std::string_view label, std::string_view value) {
        fmt::format_to(
            append,
            "<div class=\"kpi\"><div class=\"lbl\">{}</div><div class=\"val\">{}</div></div>\n",
            label, value);
    };
    out += "<section class=\"kpis\">\n";
    kpi("Video Spec", escape_html(model::video_summary(session)));
    kpi("Transport", escape_html(session.transport_used));
    kpi("RTP Loss / Jitter", loss_jitter);
    kpi("Startup TTFF / IDR", startup);
    out += "</section>\n";

    // The chart is already markup, so it must not be escaped here.
    fmt::format_to(append,
                   "<section class=\"card\"><h2>Bitrate &amp; Jitter Telemetry Scope</h2>\n{}\n"
                   "</section>\n",
                   telemetry_scope(session.telemetry));
    fmt::format_to(append,
                   "<section class=\"card\"><h2>GOP &amp; Access-Unit X-Ray</h2>\n{}\n</section>\n",
                   gop_strip(session.access_units));

    out +=
        "<section class=\"card\"><h2>Diagnostic Findings</h2>\n<table><thead><tr><th>Boundary</th>"
        "<th>Finding</th><th>Root Cause</th><th>Recommended Fix</th></tr></thead><tbody>\n";
    findings_rows(append, diagnosis.findings);
    out += "</tbody></table></section>\n";

    out +=
        "<section class=\"card\"><h2>RTSP Handshake Sequence</h2>\n<table><thead><tr><th>Offset"
        "</th><th>Direction</th><th>Stage</th><th>Summary</th></tr></thead><tbody>\n";
    handshake_rows(append, session.handshake);
    out += "</tbody></table></section>\n";

    // Without a baseline the section is left out entirely, heading included.
    if (baseline != nullptr) comparison_section(append, session, *baseline);

    out += "<section class=\"card\"><h2>Redacted RTSP Wire Transcript</h2>\n";
    transcript(append, session.messages);
    out += "</section>\n";

    // The prompt is Markdown shown as source, so it is escaped and put in a pre block rather than
    // converted to HTML.
    fmt::format_to(append,
                   "<section class=\"card\"><details><summary><strong>Structured Diagnostic "
                   "Summary (Markdown)</strong></summary><pre>{}</pre></details></section>\n",
                   escape_html(build_ai_prompt(session)));

    out += "</div>\n</body>\n</html>";
    // Session texts may hold ill-formed UTF-8; the page is declared UTF-8.
    make_valid_utf8(out);
    return out;
}

}  // namespace ondrel::exports
