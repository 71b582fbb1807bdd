/*
 * Holds the catalog texts built into the kit as compile-time tables and hands them out as spans.
 * The English table is the master list of keys. Each other language's table is derived from it, so
 * size and key order agree everywhere. The two accessors at the end return views of these arrays,
 * without copying an entry.
 */
#include <array>

#include "ondrel/ecomp/catalog.hpp"

namespace ondrel::ecomp {

namespace {

// The kit's texts. Languages without a text for a key fall back to English;
// a translation is added only once someone supplies it.
constexpr std::array kEnglish = {
    CatalogEntry{"window.close", "Close"},
    CatalogEntry{"window.minimize", "Minimize"},
    CatalogEntry{"window.maximize", "Maximize"},
    CatalogEntry{"window.restore", "Restore"},
    CatalogEntry{"menu.file", "File"},
    CatalogEntry{"menu.help", "Help"},
    CatalogEntry{"select.prompt", "Select\u2026"},
    CatalogEntry{"select.empty", "No matching options"},
    CatalogEntry{"search.clear", "Clear search"},
};

// A table with every English key and no texts yet.
constexpr std::array<CatalogEntry, kEnglish.size()> untranslated() {
    std::array<CatalogEntry, kEnglish.size()> rows{};
    // Row i takes the key of English row i, so a key added to kEnglish appears in each language
    // table without further edits. The nullopt text marks the row as having no translation.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = {kEnglish[i].key, std::nullopt};
    return rows;
}

constexpr auto kChineseSimplified = untranslated();
constexpr auto kChineseTraditional = untranslated();
constexpr auto kJapanese = untranslated();
constexpr auto kKorean = untranslated();
constexpr auto kGerman = untranslated();
constexpr auto kFrench = untranslated();
constexpr auto kSpanish = untranslated();
constexpr auto kPortuguese = untranslated();
constexpr auto kRussian = untranslated();

constexpr std::array kTranslations = {
    CatalogTranslation{kChineseSimplified, LanguageId::ChineseSimplified},
    CatalogTranslation{kChineseTraditional, LanguageId::ChineseTraditional},
    CatalogTranslation{kJapanese, LanguageId::Japanese},
    CatalogTranslation{kKorean, LanguageId::Korean},
    CatalogTranslation{kGerman, LanguageId::German},
    CatalogTranslation{kFrench, LanguageId::French},
    CatalogTranslation{kSpanish, LanguageId::Spanish},
    CatalogTranslation{kPortuguese, LanguageId::Portuguese},
    CatalogTranslation{kRussian, LanguageId::Russian},
};

}  // namespace

// The span refers to an array with static storage duration, so callers may keep it for the whole
// run.
std::span<const CatalogEntry> kit_catalog_entries() {
    return kEnglish;
}
std::span<const CatalogTranslation> kit_catalog_translations() {
    return kTranslations;
}

}  // namespace ondrel::ecomp
