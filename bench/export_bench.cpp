// bench-links: engine-export engine-diagnosis engine-session
//
// Every text export of a session at the bounds of a capture (see
// session_at_bounds.hpp), rendered in memory, with the example trace as its
// baseline; and the whole dispatcher, rendering plus the crash-safe write.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/export/client_recipes.hpp>
#include <ondrel/export/html_report.hpp>
#include <ondrel/export/json_report.hpp>
#include <ondrel/export/markdown_report.hpp>
#include <ondrel/export/pdf_report.hpp>
#include <ondrel/export/write_export.hpp>
#include <ondrel/model/session_file.hpp>

#include "bench_dir.hpp"
#include "session_at_bounds.hpp"

namespace {

using namespace ondrel;

// Built on the first call and then shared by reference, so the benchmarks render the same session
// and do not rebuild it per iteration.
const model::StreamSession& bounded_session() {
    static const model::StreamSession s = bench::session_at_bounds();
    return s;
}

// The static gives the session a lasting address, which the renderers take as a pointer.
const model::StreamSession& baseline() {
    static const model::StreamSession s = diagnosis::build_sample_baseline();
    return s;
}

// Takes the size of one output and multiplies it by the iteration count, so it relies on each
// iteration producing the same length. Ten iterations of 2,000 bytes report 20,000 bytes
// processed, while the "bytes" counter stays at 2,000.
void set_bytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_AiPrompt(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = exports::build_ai_prompt(bounded_session());
        size = text.size();
        // Makes the compiler treat the text as used, so that the rendering cannot be dropped as
        // dead work.
        benchmark::DoNotOptimize(text.data());
    }
    set_bytes(state, size);
}
BENCHMARK(BM_AiPrompt)->Unit(benchmark::kMillisecond);

void BM_ClientRecipes(benchmark::State& state) {
    // The result is a collection of recipes rather than one text, so just the time is reported and
    // no byte rate.
    for (auto _ : state) benchmark::DoNotOptimize(exports::build_client_recipes(bounded_session()));
}
BENCHMARK(BM_ClientRecipes)->Unit(benchmark::kMicrosecond);

void BM_JsonReport(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const auto text = exports::render_json_report(bounded_session(), &baseline());
        if (!text) {
            // SkipWithError marks the run as failed but does not leave a range-based loop, hence
            // the break. It also keeps the empty result from being dereferenced below.
            state.SkipWithError("render failed");
            break;
        }
        size = text->size();
        benchmark::DoNotOptimize(text->data());
    }
    set_bytes(state, size);
}
BENCHMARK(BM_JsonReport)->Unit(benchmark::kMillisecond);

void BM_MarkdownReport(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = exports::render_markdown_report(bounded_session(), &baseline());
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    set_bytes(state, size);
}
BENCHMARK(BM_MarkdownReport)->Unit(benchmark::kMillisecond);

// At most 120 GOP bars and 40 messages, but every telemetry point.
void BM_HtmlReport(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = exports::render_html_report(bounded_session(), &baseline());
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    set_bytes(state, size);
}
BENCHMARK(BM_HtmlReport)->Unit(benchmark::kMillisecond);

// The PDF shows at most 12 findings and 16 handshake steps: the session at the
// bounds of a capture, and the same grown to fill those tables with long
// texts and a CJK camera name (which pulls in the second font).
const model::StreamSession& pdf_session_at_limits() {
    // The handshake is padded to at least 30 steps by repeating its last one, so the session at
    // the bounds must bring at least one step, and at least one finding for front() below.
    static const model::StreamSession s = [] {
        model::StreamSession grown = bench::session_at_bounds();
        grown.source = model::ProbeSource::PacketCapture{
            "\u524d\u95e8\u6444\u50cf\u5934 front door.pcapng", "pcapng", 40000};
        // A copy, not a reference: push_back may reallocate the findings and would leave a
        // reference dangling.
        const model::DiagnosticFinding first = grown.findings.front();
        // Twenty extra findings overfill the table of 12 whatever number the session already had.
        // Their ids run from bench-00 to bench-19, so they stay distinct from one another.
        for (int i = 0; i < 20; ++i) {
            model::DiagnosticFinding f = first;
            f.id = fmt::format("bench-{:02}", i);
            // Each round starts from a fresh copy of the first finding, so its text is doubled
            // once, with a space between, and does not grow from round to round.
            f.root_cause += " " + first.root_cause;
            f.fix_action += " " + first.fix_action;
            grown.findings.push_back(std::move(f));
        }
        while (grown.handshake.size() < 30) grown.handshake.push_back(grown.handshake.back());
        return grown;
    }();
    return s;
}

void BM_PdfReport(benchmark::State& state) {
    // Chosen before the loop, so building either session on its first use is not part of the
    // timing. Argument 0 takes the plain session, 1 the one with overfilled tables.
    const model::StreamSession& session =
        state.range(0) == 0 ? bounded_session() : pdf_session_at_limits();
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = exports::render_pdf_report(session, &baseline());
        if (!bytes) {
            state.SkipWithError(bytes.error().c_str());
            break;
        }
        size = bytes->size();
        benchmark::DoNotOptimize(bytes->data());
    }
    set_bytes(state, size);
}
BENCHMARK(BM_PdfReport)->ArgName("full_tables")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The session file holds the 16 MiB Annex B in Base64 as well.
void BM_SessionFileEncode(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const auto text = model::encode_session_file(bounded_session());
        // Encoding can fail, and the text may be read only after this check.
        if (!text) {
            state.SkipWithError("encode failed");
            break;
        }
        size = text->size();
        benchmark::DoNotOptimize(text->data());
    }
    set_bytes(state, size);
}
BENCHMARK(BM_SessionFileEncode)->Unit(benchmark::kMillisecond);

void BM_WriteExport(benchmark::State& state) {
    // Benchmark arguments are plain integers, so the registration below casts each kind to int and
    // this line casts it back.
    const auto kind = static_cast<exports::ExportKind>(state.range(0));
    // One fixed path serves all kinds. The name has no extension, as the format is passed
    // separately as the kind.
    const auto path = bench::bench_dir("ondrel-export-bench") / "out";
    std::uint64_t size = 0;
    for (auto _ : state) {
        const auto written = exports::write_export(kind, path, bounded_session(), &baseline());
        if (!written) {
            state.SkipWithError(written.error().c_str());
            break;
        }
        size = written->size;
    }
    set_bytes(state, size);
}
// Wall time is used because waiting for the disk does not count as CPU time and would otherwise be
// missing from the result.
BENCHMARK(BM_WriteExport)
    ->ArgName("kind")
    ->Arg(static_cast<int>(exports::ExportKind::Json))
    ->Arg(static_cast<int>(exports::ExportKind::Markdown))
    ->Arg(static_cast<int>(exports::ExportKind::Html))
    ->Arg(static_cast<int>(exports::ExportKind::Pdf))
    ->Arg(static_cast<int>(exports::ExportKind::Session))
    ->Arg(static_cast<int>(exports::ExportKind::AnnexB))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
