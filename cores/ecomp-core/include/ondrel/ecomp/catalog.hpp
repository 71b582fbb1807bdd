#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ondrel/ecomp/catalog_template.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

enum class LanguageId : std::uint8_t {
    English = 0,
    ChineseSimplified = 1,
    ChineseTraditional = 2,
    Japanese = 3,
    Korean = 4,
    German = 5,
    French = 6,
    Spanish = 7,
    Portuguese = 8,
    Russian = 9,
    None = 10,  // nothing chosen yet: reads as English
};

// "en", "zh-CN", … ; nothing for None or an out-of-range value.
[[nodiscard]] std::optional<std::string_view> language_code(LanguageId language);

// One row of a table; no text means "take the English row".
struct CatalogEntry {
    std::string_view key;
    std::optional<std::string_view> text;
};

// One language's table, with the same keys in the same order as the English one.
struct CatalogTranslation {
    std::span<const CatalogEntry> entries;
    LanguageId language = LanguageId::English;
};

// A catalog seen in one language; cheap to copy.
struct CatalogRef {
    std::span<const CatalogEntry> entries;  // English
    std::span<const CatalogTranslation> translations;
    LanguageId language = LanguageId::English;

    // Never fails: the language's text, else the English one, else the key.
    [[nodiscard]] std::string_view lookup(std::string_view key) const;
    [[nodiscard]] std::string format(std::string_view key, std::span<const TemplateArg> args) const;
};

// The kit's own texts in the context's active language.
[[nodiscard]] CatalogRef kit_catalog(const gui::Context& ctx);
// The kit tables themselves, English first.
[[nodiscard]] std::span<const CatalogEntry> kit_catalog_entries();
[[nodiscard]] std::span<const CatalogTranslation> kit_catalog_translations();

// The active language, English until one is set.
[[nodiscard]] LanguageId active_language(const gui::Context& ctx);
// The stored number as it is: 10 when none is stored.
[[nodiscard]] std::uint8_t load_active_language(const gui::Context& ctx);
// Stores the language and asks for a frame drawn in it.
void set_language(gui::Context& ctx, LanguageId language);
// Keeps the code in persisted memory and the number in temporary memory, in
// one write. Values other than the ten languages are ignored.
void store_language_selection(gui::Context& ctx, LanguageId language);

// Width a row of menu-bar titles needs: each label with 7 on either side and
// 1 between neighbours.
[[nodiscard]] float max_label_width(gui::Ui& ui, std::span<const std::string_view> labels);

}  // namespace ondrel::ecomp
