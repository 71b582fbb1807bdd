/*
 * Runs the export path from start to finish on built-in data and sums the run up in a JSON
 * manifest. run_acceptance_smoke builds the example session and its baseline, passes each artifact
 * name with its kind to write_export, and collects the names that succeeded. The manifest is
 * written last, so it is produced only when every export has worked. The first failure ends the
 * run and comes back as text.
 */
#include "ondrel/export/acceptance_smoke.hpp"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/export/product.hpp>
#include <ondrel/export/write_export.hpp>
#include <ondrel/json/writer.hpp>
#include <ondrel/model/severity.hpp>
#include <ondrel/platform/file_output.hpp>
#include <ondrel/text/utf8.hpp>

namespace ondrel::exports {
namespace {

// Paired by index with kAcceptanceArtifacts: the entry at position 3 is written as diagnosis.pdf.
// Change both lists together.
constexpr ExportKind kArtifactKinds[] = {
    ExportKind::Json, ExportKind::Markdown, ExportKind::Html, ExportKind::Pdf, ExportKind::Session,
};
// This guards the number of entries only; swapping two kinds would still compile and put content
// under the wrong name.
static_assert(std::size(kArtifactKinds) == kAcceptanceArtifacts.size());

// The writer emits members in call order, and each key has to be followed by exactly one value,
// here a string, a number or the array.
std::string manifest(const diagnosis::DiagnosisSummary& summary,
                     const model::StreamSession& session, const std::vector<std::string>& names) {
    json::Writer writer;
    writer.begin_object();
    writer.key("schema");
    writer.value_string("ondrel.acceptance-smoke.v1");
    writer.key("product");
    writer.value_string(kProductId);
    writer.key("version");
    writer.value_string(kProductVersion);
    writer.key("verdict_boundary");
    writer.value_string(model::display_text(summary.boundary));
    writer.key("findings");
    writer.value_u64(summary.findings.size());
    writer.key("access_units");
    writer.value_u64(session.access_units.size());
    writer.key("artifacts");
    writer.begin_array();
    for (const std::string& name : names) writer.value_string(name);
    writer.end_array();
    writer.end_object();
    return writer.take();
}

}  // namespace

tl::expected<std::string, std::string> run_acceptance_smoke(
    const std::filesystem::path& output_dir) {
    std::error_code error;
    // The error_code overload reports a failed lookup through the variable where the other one
    // would throw. A missing directory is an error; it is not created here.
    if (!std::filesystem::is_directory(output_dir, error) || error) {
        return tl::unexpected(
            text::decode_utf8_lossy("output directory does not exist: " + output_dir.native()));
    }

    const model::StreamSession session = diagnosis::build_example_session();
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    const diagnosis::DiagnosisSummary summary = diagnosis::diagnose_session(session);

    std::vector<std::string> written;
    for (std::size_t i = 0; i < kAcceptanceArtifacts.size(); ++i) {
        const std::string name(kAcceptanceArtifacts[i]);
        auto exported = write_export(kArtifactKinds[i], output_dir / name, session, &baseline);
        if (!exported) return tl::unexpected(std::move(exported.error()));
        // A write that succeeds but yields nothing still fails the run.
        if (exported->size == 0) {
            return tl::unexpected(fmt::format("exported artifact {} was empty", name));
        }
        // Added only after both checks, so the manifest lists finished files.
        written.push_back(name);
    }

    std::string text = manifest(summary, session, written);
    if (auto saved = platform::write_file_atomic(output_dir / "report.json", text); !saved) {
        // The error may quote a temporary path that is not UTF-8.
        return tl::unexpected(text::decode_utf8_lossy("write report.json: " + saved.error().text));
    }
    return text;
}

}  // namespace ondrel::exports
