#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include <ondrel/diagnosis/baseline_comparison.hpp>
#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// The printable, credential-redacted proof report as PDF bytes: verdict,
// findings, handshake, an A/B comparison against `baseline` when one is given
// (it may be null) and four verification recipes. Errors read
// "generate PDF report: {}", for example when a text holds a character that
// no report font has.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, std::string> render_pdf_report(
    const model::StreamSession& session, const model::StreamSession* baseline);

using PdfTableRows = std::vector<std::vector<std::string>>;

// The rows of the report's tables, four cells each.
[[nodiscard]] PdfTableRows build_pdf_finding_rows(
    std::span<const model::DiagnosticFinding> findings);
[[nodiscard]] PdfTableRows build_pdf_handshake_rows(std::span<const model::HandshakeStep> steps);
[[nodiscard]] PdfTableRows build_pdf_comparison_rows(
    std::span<const diagnosis::ComparisonRow> rows);

}  // namespace ondrel::exports
