/*
 * Turns a session into a PDF in two stages. build_pdf_report diagnoses the session and queues
 * headings, key-value lists, paragraphs and tables in reading order; render_pdf_report then
 * renders these blocks to bytes and turns a failure into a message. The row helpers convert model
 * records into table cells, and long lists are cut before they reach them.
 */
#include "ondrel/export/pdf_report.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/export/client_recipes.hpp>
#include <ondrel/export/product.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/text/readable_number.hpp>

#include "pdf_report_builder.hpp"

namespace ondrel::exports {
namespace {

// These limits keep the printed report short. They are applied in build_pdf_report, so the row
// helpers themselves convert whatever they are given.
constexpr std::size_t kMaxFindings = 12;
constexpr std::size_t kMaxSteps = 16;
constexpr std::size_t kRecipes = 4;

// An unset time becomes "n/a", which keeps it distinct from a measured zero.
std::string ms_or_na(const std::optional<double>& ms) {
    if (!ms) return "n/a";
    return text::readable_ms(*ms) + " ms";
}

// Returns a view of at most limit leading items without copying. The vector must outlive the
// result.
template <class T>
std::span<const T> first(const std::vector<T>& items, std::size_t limit) {
    // The clamp is required because span::first is undefined for a count above the size. With a
    // limit of 12, 5 items give 5 and 20 items give 12.
    return std::span<const T>(items).first(std::min(items.size(), limit));
}

}  // namespace

// The cells follow the column order of the findings table in build_pdf_report: severity with
// boundary, title, cause, fix. The finding's detail text is not carried over.
PdfTableRows build_pdf_finding_rows(std::span<const model::DiagnosticFinding> findings) {
    PdfTableRows rows;
    rows.reserve(findings.size());
    for (const model::DiagnosticFinding& f : findings) {
        rows.push_back({fmt::format("{} / {}", model::display_text(f.severity),
                                    model::display_text(f.boundary)),
                        f.title, f.root_cause, f.fix_action});
    }
    return rows;
}

// Cell order must match the Offset, Direction, Stage and Summary headings used by the caller.
PdfTableRows build_pdf_handshake_rows(std::span<const model::HandshakeStep> steps) {
    PdfTableRows rows;
    rows.reserve(steps.size());
    for (const model::HandshakeStep& step : steps) {
        rows.push_back({fmt::format("+{} ms", text::readable_ms(step.offset_ms)), step.direction,
                        step.stage_label, step.summary});
    }
    return rows;
}

// Drops the row's category, so the table has four columns. The status is turned into an owned
// string because the cells hold their own text.
PdfTableRows build_pdf_comparison_rows(std::span<const diagnosis::ComparisonRow> comparison) {
    PdfTableRows rows;
    rows.reserve(comparison.size());
    for (const diagnosis::ComparisonRow& row : comparison) {
        rows.push_back({row.metric, row.baseline, row.active,
                        std::string(diagnosis::display_text(row.status))});
    }
    return rows;
}

// Stops before layout, so the returned report can still be inspected as blocks. Blocks appear in
// the order of the calls.
pdf::ReportBuilder build_pdf_report(const model::StreamSession& session,
                                    const model::StreamSession* baseline) {
    const diagnosis::DiagnosisSummary summary = diagnosis::diagnose_session(session);
    const model::VideoStreamSpec& spec = session.video_spec;

    pdf::ReportBuilder report(
        fmt::format("Ondrel Proof Report \u2014 {}", model::display_name(session.source)));
    report.heading("Executive Diagnostic Verdict", 1);
    report.key_values({
        {"Product", fmt::format("Ondrel v{}", kProductVersion)},
        {"Target (Redacted)", model::target_url(session.source)},
        {"Failure Boundary", std::string(model::display_text(summary.boundary))},
        {"Headline", summary.headline},
        {"Transport Mode", session.transport_used},
        {"Video Stream Spec", model::video_summary(session)},
        {"RTP Telemetry",
         fmt::format("{} pkts \u00b7 {} lost ({}%) \u00b7 peak jitter {} ms \u00b7 {} kbps",
                     model::total_rtp_packets(session), model::total_lost_packets(session),
                     text::format_fixed(model::loss_ratio_pct(session), 2),
                     text::format_fixed(model::max_jitter_ms(session), 1),
                     text::readable_kbps(model::total_bitrate_kbps(session)))},
        {"Startup Latency",
         fmt::format("First RTP {} \u00b7 First IDR {} \u00b7 Corrupted frames {}/{}",
                     ms_or_na(spec.time_to_first_rtp_ms), ms_or_na(spec.time_to_first_idr_ms),
                     spec.corrupted_frames, spec.total_frames)},
    });
    report.paragraph(fmt::format("Root Cause: {}", summary.root_cause));
    report.paragraph(fmt::format("Recommended Next Action: {}", summary.next_action));

    // The dual-transport result is optional, and its section, heading included, exists only when
    // the session holds one.
    if (const auto& dual = session.dual_transport) {
        report.heading("Dual-Transport Probe Matrix (TCP vs UDP)", 2);
        report.key_values({
            {"TCP Interleaved", dual->tcp_status},
            {"UDP Unicast", dual->udp_status},
            {"Recommended Winner", dual->winner},
            {"Guidance", dual->recommendation},
        });
    }

    report.heading("Diagnostic Findings", 2);
    // An empty list gets a sentence instead of an empty table, so the reader sees that the check
    // found nothing.
    if (summary.findings.empty()) {
        report.paragraph("No protocol, transport, network, or codec issues were detected.");
    } else {
        report.table({"Boundary", "Finding", "Root Cause", "Suggested Fix"},
                     build_pdf_finding_rows(first(summary.findings, kMaxFindings)));
    }

    // Here the heading is skipped together with the table when no steps were recorded.
    if (!session.handshake.empty()) {
        report.heading("RTSP Handshake Sequence", 2);
        report.table({"Offset", "Direction", "Stage", "Summary"},
                     build_pdf_handshake_rows(first(session.handshake, kMaxSteps)));
    }

    if (baseline != nullptr) {
        // The baseline is passed first, although it is this function's second parameter; the table
        // columns rely on that order. Its rows are not capped.
        const diagnosis::BaselineComparison comparison =
            diagnosis::compare_with_baseline(*baseline, session);
        report.heading("A/B Comparison vs Baseline A", 2);
        report.paragraph(comparison.summary);
        report.table({"Metric", "Baseline A", "Active B", "Delta"},
                     build_pdf_comparison_rows(comparison.rows));
    }

    report.heading("Verification Repro Commands (Credential-Redacted)", 2);
    // The recipes need a named vector because first returns a span that owns nothing, and the loop
    // below reads through it.
    const std::vector<ClientRecipe> recipes = build_client_recipes(session);
    for (const ClientRecipe& recipe : first(recipes, kRecipes)) {
        report.paragraph(fmt::format("{} ({}): {}", recipe.tool, recipe.title, recipe.command));
    }

    return report;
}

tl::expected<std::vector<std::uint8_t>, std::string> render_pdf_report(
    const model::StreamSession& session, const model::StreamSession* baseline) {
    auto bytes = build_pdf_report(session, baseline).render();
    // The prefix says which step failed, since the caller passes this text on unchanged.
    if (!bytes) return tl::unexpected("generate PDF report: " + pdf::describe(bytes.error()));
    // The move hands over the byte buffer instead of copying the whole document.
    return std::move(*bytes);
}

}  // namespace ondrel::exports
