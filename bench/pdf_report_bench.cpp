// bench-links: pdf-core
// Font loading and subsetting for typical report character sets, and writing
// a 20-page document. The counters give the sizes of the embedded programs.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/pdf/info.hpp"
#include "ondrel/pdf/report/document_objects.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace {

namespace pdf = ondrel::pdf;

// About what a report in English uses: letters, digits, punctuation and a few symbols.
std::set<char32_t> latin_characters() {
    std::set<char32_t> chars;
    // The bound is exclusive, so this adds U+0020 to U+007E, 95 characters, and leaves out the DEL
    // control character. The five symbols below lie outside that range and bring the set to 100.
    for (char32_t c = 0x20; c < 0x7F; ++c) chars.insert(c);
    for (const char32_t c : {U'\u00B7', U'\u00D7', U'\u2014', U'\u2013', U'\u00B0'})
        chars.insert(c);
    return chars;
}

// The size of the set ends the loop, not a last code point: a count of 300 gives U+4E00 to U+4F2B,
// and 0 gives an empty set.
std::set<char32_t> cjk_characters(std::size_t count) {
    std::set<char32_t> chars;
    for (char32_t c = 0x4E00; chars.size() < count; ++c) chars.insert(c);
    return chars;
}

void add_program_sizes(benchmark::State& state, const std::vector<pdf::EmbeddedReportFont>& fonts) {
    for (const auto& font : fonts) {
        state.counters[font.key + "_program_bytes"] = static_cast<double>(font.program.size());
    }
}

void BM_LoadLatinFonts(benchmark::State& state) {
    const auto chars = latin_characters();
    // Declared outside the loop so that the fonts of the last iteration are still there for the
    // size counters.
    std::vector<pdf::EmbeddedReportFont> fonts;
    for (auto _ : state) {
        fonts = pdf::load_report_font(chars).value();
        benchmark::DoNotOptimize(fonts.data());
    }
    state.counters["characters"] = static_cast<double>(chars.size());
    add_program_sizes(state, fonts);
}
BENCHMARK(BM_LoadLatinFonts)->Unit(benchmark::kMillisecond);

void BM_LoadLatinAndCjkFonts(benchmark::State& state) {
    auto chars = latin_characters();
    const auto cjk = cjk_characters(static_cast<std::size_t>(state.range(0)));
    chars.insert(cjk.begin(), cjk.end());
    std::vector<pdf::EmbeddedReportFont> fonts;
    for (auto _ : state) {
        fonts = pdf::load_report_font(chars).value();
        benchmark::DoNotOptimize(fonts.data());
    }
    add_program_sizes(state, fonts);
}
BENCHMARK(BM_LoadLatinAndCjkFonts)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_WriteTwentyPages(benchmark::State& state) {
    // Loaded before the timed loop, so font subsetting is not part of the result. The text below
    // uses only characters from this set; a new symbol there has to be added to latin_characters
    // too.
    const auto fonts = pdf::load_report_font(latin_characters()).value();
    const std::u32string line =
        U"RTP Telemetry \u00B7 1200 pkts \u00B7 3 lost (0.25%) \u2014 peak jitter 4.5 ms";
    std::vector<pdf::PageOperations> pages(20);
    for (auto& page : pages) {
        for (int i = 0; i < 50; ++i) {
            page.push_back({"q", {}});
            page.push_back({"BT", {}});
            // BT resets the text position, so each Td counts from the page origin: y runs from 794
            // for i = 0 down to 108 for i = 49.
            page.push_back({"Td", {pdf::Real{48}, pdf::Real{794.0 - 14.0 * i}}});
            // One line can come back as several runs with different font keys, so each Tj is
            // preceded by its own Tf.
            for (const auto& run : pdf::encode_text_runs(fonts, line)) {
                page.push_back({"Tf", {pdf::name(run.key), pdf::Real{10.5}}});
                page.push_back({"Tj", {pdf::hex(run.bytes)}});
            }
            page.push_back({"ET", {}});
            page.push_back({"Q", {}});
        }
    }
    std::size_t size = 0;
    for (auto _ : state) {
        // finish_pdf takes the document by move, so each iteration builds a new one from the
        // unchanged pages and fonts.
        auto doc = pdf::build_pdf_objects(pages, fonts).value();
        pdf::DocumentInfo info;
        info.title = "Ondrel Proof Report \u2014 bench";
        info.creator = "pdf-core";
        info.producer = "pdf-core report builder";
        if (!pdf::write_info_dictionary(doc, info)) state.SkipWithError("info");
        const auto bytes = pdf::finish_pdf(std::move(doc)).value();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteTwentyPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
