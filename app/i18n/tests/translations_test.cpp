#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::i18n {
namespace {

using ecomp::CatalogRef;
using ecomp::LanguageId;

// The nine translated languages, in the kit's directory order (which the kit's
// own tests pin down); the product's directory follows the same order.
std::vector<LanguageId> translated_languages() {
    std::vector<LanguageId> languages;
    for (const ecomp::CatalogTranslation& t : ecomp::kit_catalog_translations()) {
        languages.push_back(t.language);
    }
    return languages;
}

bool non_latin(LanguageId language) {
    return language != LanguageId::German && language != LanguageId::French &&
           language != LanguageId::Spanish && language != LanguageId::Portuguese;
}

// Runs of three or more lower-case ASCII letters: the English words a
// translation would have to render, as opposed to RTSP, GOP or PNG.
std::size_t english_words(std::string_view text) {
    std::size_t words = 0;
    std::size_t run = 0;
    for (const char c : text) {
        run = (c >= 'a' && c <= 'z') ? run + 1 : 0;
        if (run == 3) ++words;
    }
    return words;
}

struct Catalog {
    std::string_view name;
    ecomp::CatalogTables tables;
};

std::array<Catalog, 2> both_catalogs() {
    return {Catalog{"kit", {ecomp::kit_catalog_entries(), ecomp::kit_catalog_translations()}},
            Catalog{"product", product_catalog_tables()}};
}

// Every key of both catalogs has a text of its own in each language, not the
// English one shown in its place: in a script other than Latin, a text with
// English words holds characters beyond ASCII; in a Latin one, a text of
// several English words reads differently. Example values stay as they are.
TEST(Translations, EveryKeyHasItsOwnTextInEveryLanguage) {
    const std::array<std::string_view, 2> examples = {keys::bar_url_hint,
                                                      keys::startup_open_pcap_sub};
    const std::vector<LanguageId> languages = translated_languages();
    ASSERT_EQ(languages.size(), 9U);
    const auto product = product_catalog_translations();
    ASSERT_EQ(product.size(), languages.size());
    for (std::size_t i = 0; i < languages.size(); ++i) EXPECT_EQ(product[i].language, languages[i]);
    for (const Catalog& catalog : both_catalogs()) {
        for (const LanguageId language : languages) {
            const CatalogRef ref{catalog.tables.entries, catalog.tables.translations, language};
            for (const ecomp::CatalogEntry& row : catalog.tables.entries) {
                ASSERT_TRUE(row.text.has_value()) << row.key;
                const std::string_view english = *row.text;
                const std::string_view text = ref.lookup(row.key);
                const auto where = [&] {
                    return std::string(catalog.name) + " " + std::string(row.key) + " in " +
                           std::string(*ecomp::language_code(language)) + ": " + std::string(text);
                };
                EXPECT_FALSE(text.empty()) << where();
                if (std::find(examples.begin(), examples.end(), row.key) != examples.end()) {
                    continue;
                }
                const std::size_t words = english_words(english);
                if (non_latin(language) && words > 0) {
                    EXPECT_FALSE(std::all_of(text.begin(), text.end(), [](char c) {
                        return (c & 0x80) == 0;
                    })) << where();
                } else if (!non_latin(language) && words >= 2) {
                    EXPECT_NE(text, english) << where();
                }
            }
        }
    }
}

// The fonts the window installs draw every character of every text: the
// punctuation of each language (non-breaking spaces, quotation marks, full-width
// brackets) included.
TEST(Translations, EveryTextHasItsGlyphs) {
    gui::testing::Harness h;
    ecomp::install_fonts(h.ctx);
    ecomp::add_font_catalog(h.ctx, product_catalog_tables());
    for (const LanguageId language : translated_languages()) {
        ecomp::set_language(h.ctx, language);
        h.frame([](gui::Ui&) {});
        for (const Catalog& catalog : both_catalogs()) {
            const CatalogRef ref{catalog.tables.entries, catalog.tables.translations, language};
            for (const ecomp::CatalogEntry& row : catalog.tables.entries) {
                const std::string_view text = ref.lookup(row.key);
                for (const gui::FontId& font : ecomp::kit_font_families(12.5F)) {
                    const auto missing = h.ctx.missing_glyphs(text, font);
                    EXPECT_TRUE(missing.empty())
                        << row.key << " in " << *ecomp::language_code(language) << " misses U+"
                        << std::hex << static_cast<std::uint32_t>(missing.front());
                }
            }
        }
    }
}

// Counted and composed texts are filled in the language's own word order.
TEST(Translations, PlaceholdersAreFilledInEveryScript) {
    struct Case {
        LanguageId language;
        std::string_view key;
        std::vector<ecomp::TemplateArg> args;
        std::string_view want;
    };
    const std::vector<Case> cases = {
        {LanguageId::Russian, keys::ov_steps_count, {{"count", "21"}}, "Шагов: 21"},
        {LanguageId::Russian, keys::status_live_badge, {{"count", "2"}}, "ОНЛАЙН: 2"},
        {LanguageId::Japanese,
         keys::cmp_summary_mixed,
         {{"improved", "1"}, {"regressed", "2"}, {"changed", "3"}},
         "改善 1 · 悪化 2 · 変化 3"},
        {LanguageId::Japanese,
         keys::gop_chart_caption,
         {{"start", "0"}, {"end", "59"}, {"total", "120"}},
         "フレーム #0..#59 / 120 を表示中  （バーをクリックして検査）"},
        {LanguageId::German,
         keys::cmp_summary_regressed,
         {{"count", "1"}},
         "Verschlechterte Metriken gegenüber Referenz A: 1"},
        {LanguageId::ChineseTraditional,
         keys::wall_empty_slot,
         {{"slot", "4"}},
         "攝影機位置 4 — 請在左側面板新增攝影機"},
        {LanguageId::Korean,
         keys::exp_tile_annexb_title,
         {{"ext", "h265"}},
         "원시 Annex-B (.h265)"},
    };
    for (const Case& c : cases) {
        const CatalogRef ref{product_catalog_entries(), product_catalog_translations(), c.language};
        EXPECT_EQ(ref.format(c.key, c.args), c.want) << c.key;
    }
}

}  // namespace
}  // namespace ondrel::i18n
