// bench-links: ecomp-core text-core
// The kit's font atlas: the build at start-up (every family and size the kit
// draws at, Latin and every language's catalog glyphs) and a language switch,
// which rebuilds nothing. The counters give the texture the renderer uploads.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/text/utf8.hpp"

namespace {

using ondrel::ecomp::CatalogEntry;
using ondrel::ecomp::CatalogTranslation;
using ondrel::ecomp::LanguageId;

// A product-sized catalog (266 keys) whose Chinese and Japanese rows use 532
// distinct ideographs each, a different set per language, as a full
// translation would.
struct SyntheticCatalog {
    // These three lists own the characters that the row lists below refer to through string views,
    // so they must not change once the rows exist.
    std::vector<std::string> keys;
    std::vector<std::string> chinese;
    std::vector<std::string> japanese;
    std::vector<CatalogEntry> english_rows;
    std::vector<CatalogEntry> chinese_rows;
    std::vector<CatalogEntry> japanese_rows;
    std::vector<CatalogTranslation> translations;

    SyntheticCatalog() {
        constexpr int rows = 266;
        // All strings are stored before any row is made. Growing a vector moves its strings, and
        // short ones keep their characters inside the object, so views taken during this loop
        // would be left dangling.
        for (int i = 0; i < rows; ++i) {
            keys.push_back("key." + std::to_string(i));
            // Each row takes two code points, hence the step of 2: row 0 has 0x4E00 and 0x4E01,
            // row 265 ends at 0x5013. The Japanese rows run from 0x6000 to 0x6213, so the two sets
            // do not overlap.
            chinese.push_back(ideographs(0x4E00 + 2 * i));
            japanese.push_back(ideographs(0x6000 + 2 * i));
        }
        for (int i = 0; i < rows; ++i) {
            english_rows.push_back({keys[i], std::string_view("Synthetic row")});
            chinese_rows.push_back({keys[i], std::string_view(chinese[i])});
            japanese_rows.push_back({keys[i], std::string_view(japanese[i])});
        }
        translations = {{chinese_rows, LanguageId::ChineseSimplified},
                        {japanese_rows, LanguageId::Japanese}};
    }
    static std::string ideographs(int first) {
        std::string out;
        for (int c = first; c < first + 2; ++c) ondrel::text::append_utf8(out, char32_t(c));
        return out;
    }
    [[nodiscard]] ondrel::ecomp::CatalogTables tables() const {
        return {english_rows, translations};
    }
};

// Handed out by reference to a single instance, because the rows in a copy would still point at
// the strings of the original.
const SyntheticCatalog& synthetic_catalog() {
    static const SyntheticCatalog catalog;
    return catalog;
}

void report_atlas(benchmark::State& state, const ondrel::gui::Context& ctx) {
    const auto info = ctx.font_atlas_info();
    // Counters are assigned, not added up, so when this is called in every iteration the last
    // one's values remain.
    state.counters["texture_MB"] = static_cast<double>(info.texture_bytes) / (1024.0 * 1024.0);
    state.counters["texture_w"] = info.texture_width;
    state.counters["texture_h"] = info.texture_height;
    state.counters["fonts"] = static_cast<double>(info.baked_fonts);
    state.counters["glyphs"] = static_cast<double>(info.glyphs);
}

void BM_StartupAtlas(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh context for each iteration, created with the timer paused, so every timed build
        // starts without an atlas.
        auto ctx = std::make_unique<ondrel::gui::Context>();
        state.ResumeTiming();
        ondrel::ecomp::install_fonts(*ctx);
        ondrel::ecomp::add_font_catalog(*ctx, synthetic_catalog().tables());
        ondrel::ecomp::set_language(*ctx, LanguageId::ChineseSimplified);
        ctx->build_fonts();
        state.PauseTiming();
        report_atlas(state, *ctx);
        // Destroyed here while the timer is paused. Left to the end of the scope, the destructor
        // would run after ResumeTiming and be measured.
        ctx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupAtlas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LanguageSwitch(benchmark::State& state) {
    ondrel::gui::Context ctx;
    ondrel::ecomp::install_fonts(ctx);
    ondrel::ecomp::add_font_catalog(ctx, synthetic_catalog().tables());
    // The first build happens before the loop, so only the switches are timed.
    ctx.build_fonts();
    bool japanese = false;
    for (auto _ : state) {
        // Flipping the flag makes each iteration a real change of language, starting with
        // Japanese.
        japanese = !japanese;
        ondrel::ecomp::set_language(
            ctx, japanese ? LanguageId::Japanese : LanguageId::ChineseSimplified);
        // Called after every switch, so any rebuild that a switch caused would show up in the
        // measured time.
        ctx.build_fonts();
    }
    report_atlas(state, ctx);
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
