/*
 * Tests how a key and a language become a text, and how the language choice is kept. Small
 * hand-made tables cover the fallback from translation to English to the key itself, then the
 * kit's own tables are checked for equal keys and for known labels in each language. The language
 * tests follow a choice through set_language, store_language_selection and the persisted memory of
 * a harness context. The last part repeats the lookups on sample tables, where template text must
 * come through unchanged.
 */
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

// Row c has no text even in English, which forces the final fallback, where a lookup answers with
// the key.
constexpr std::array kEnglish = {CatalogEntry{"a", "A"}, CatalogEntry{"b", "B"},
                                 CatalogEntry{"c", std::nullopt}};
constexpr std::array kGerman = {CatalogEntry{"a", "A-de"}, CatalogEntry{"b", std::nullopt},
                                CatalogEntry{"c", std::nullopt}};
// The English lookup of "a" must give "A". If it searched the translations as well, this row would
// answer first.
constexpr std::array kWronglyTaggedEnglish = {CatalogEntry{"a", "not English"}};
// Has a text for the very key kGerman leaves empty. The expected "B" for German shows that lookup
// goes from the first matching table straight to English and does not try a second table of the
// same language.
constexpr std::array kSecondGerman = {CatalogEntry{"b", "B-de-2"}};
constexpr std::array kTranslations = {
    CatalogTranslation{kWronglyTaggedEnglish, LanguageId::English},
    CatalogTranslation{{}, LanguageId::French},
    CatalogTranslation{kGerman, LanguageId::German},
    CatalogTranslation{kSecondGerman, LanguageId::German},
};

TEST(Catalog, LookupFallsBackToEnglishThenTheKey) {
    struct Case {
        LanguageId language;
        std::string_view key;
        std::string_view want;
    };
    const std::vector<Case> cases = {
        {LanguageId::English, "a", "A"},    // no translation table consulted
        {LanguageId::German, "a", "A-de"},  // translated
        {LanguageId::German, "b", "B"},     // translated row without text; first table only
        {LanguageId::German, "c", "c"},     // no text anywhere
        {LanguageId::German, "zz", "zz"},   // unknown key
        {LanguageId::English, "zz", "zz"},  //
        {LanguageId::French, "a", "A"},     // empty table
        {LanguageId::Korean, "b", "B"},     // no table for the language
        {LanguageId::None, "a", "A"},       //
        {LanguageId::German, "", ""},       //
        {LanguageId::German, "a ", "a "},   // same length and bytes only
    };
    for (const Case& c : cases) {
        const CatalogRef ref{kEnglish, kTranslations, c.language};
        EXPECT_EQ(ref.lookup(c.key), c.want) << static_cast<int>(c.language) << " " << c.key;
    }
    // The key "{n} x" is in none of the tables, so lookup hands back the key and format fills that
    // in as the template, giving "1 x".
    const std::vector<TemplateArg> args = {{"n", "1"}};
    EXPECT_EQ((CatalogRef{kEnglish, kTranslations, LanguageId::German}.format("{n} x", args)),
              "1 x");
}

TEST(Catalog, KitTablesShareTheirKeysInOrder) {
    const auto english = kit_catalog_entries();
    const auto translations = kit_catalog_translations();
    // English is absent because its texts are the base entries, not a translation. The position in
    // the list matters: table t must carry language order[t].
    const std::vector<LanguageId> order = {LanguageId::ChineseSimplified,
                                           LanguageId::ChineseTraditional,
                                           LanguageId::Japanese,
                                           LanguageId::Korean,
                                           LanguageId::German,
                                           LanguageId::French,
                                           LanguageId::Spanish,
                                           LanguageId::Portuguese,
                                           LanguageId::Russian};
    // This has to be an ASSERT, since the loop indexes order by the number of tables and would run
    // past its end if a table were added without extending the list.
    ASSERT_EQ(translations.size(), order.size());
    for (std::size_t t = 0; t < translations.size(); ++t) {
        EXPECT_EQ(translations[t].language, order[t]);
        // Stops before the inner loop, which indexes both tables with the same i. A row added to
        // English alone fails here for the first table that lacks it.
        ASSERT_EQ(translations[t].entries.size(), english.size()) << t;
        for (std::size_t i = 0; i < english.size(); ++i) {
            EXPECT_EQ(translations[t].entries[i].key, english[i].key) << t << " " << i;
        }
    }
    // English is the last text before the key, so a row without text here would show a raw key
    // such as "window.close" in the interface. Translations may leave texts out.
    for (const CatalogEntry& e : english) EXPECT_TRUE(e.text.has_value()) << e.key;
}

TEST(Catalog, KitWindowLabelsInEveryLanguage) {
    struct Case {
        LanguageId language;
        std::array<std::string_view, 4> labels;  // close, minimize, maximize, restore
    };
    const std::vector<Case> cases = {
        {LanguageId::English, {"Close", "Minimize", "Maximize", "Restore"}},
        {LanguageId::ChineseSimplified,
         {"\u5173\u95ed", "\u6700\u5c0f\u5316", "\u6700\u5927\u5316", "\u8fd8\u539f"}},
        {LanguageId::ChineseTraditional,
         {"\u95dc\u9589", "\u6700\u5c0f\u5316", "\u6700\u5927\u5316", "\u9084\u539f"}},
        {LanguageId::Japanese,
         {"\u9589\u3058\u308b", "\u6700\u5c0f\u5316", "\u6700\u5927\u5316",
          "\u5143\u306e\u30b5\u30a4\u30ba\u306b\u623b\u3059"}},
        {LanguageId::Korean,
         {"\ub2eb\uae30", "\ucd5c\uc18c\ud654", "\ucd5c\ub300\ud654",
          "\uc774\uc804 \ud06c\uae30\ub85c"}},
        {LanguageId::German, {"Schlie\u00dfen", "Minimieren", "Maximieren", "Wiederherstellen"}},
        {LanguageId::French, {"Fermer", "R\u00e9duire", "Agrandir", "Restaurer"}},
        {LanguageId::Spanish, {"Cerrar", "Minimizar", "Maximizar", "Restaurar"}},
        {LanguageId::Portuguese, {"Fechar", "Minimizar", "Maximizar", "Restaurar"}},
        {LanguageId::Russian,
         {"\u0417\u0430\u043a\u0440\u044b\u0442\u044c",
          "\u0421\u0432\u0435\u0440\u043d\u0443\u0442\u044c",
          "\u0420\u0430\u0437\u0432\u0435\u0440\u043d\u0443\u0442\u044c",
          "\u0412\u043e\u0441\u0441\u0442\u0430\u043d\u043e\u0432\u0438\u0442\u044c"}},
    };
    // Same order as Case::labels, because the loop below pairs the two by index.
    constexpr std::array<std::string_view, 4> keys = {"window.close", "window.minimize",
                                                      "window.maximize", "window.restore"};
    // One context serves all the languages, so each set_language must fully replace the previous
    // choice. Before the first call the kit catalog reports English.
    gui::testing::Harness h;
    EXPECT_EQ(kit_catalog(h.ctx).language, LanguageId::English);
    for (const Case& c : cases) {
        set_language(h.ctx, c.language);
        // Fetched anew after each set_language, because a CatalogRef carries the language it was
        // made with.
        const CatalogRef kit = kit_catalog(h.ctx);
        EXPECT_EQ(kit.language, c.language);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(kit.lookup(keys[i]), c.labels[i]) << static_cast<int>(c.language);
        }
        EXPECT_EQ(kit.lookup("no.such.key"), "no.such.key");
    }
}

TEST(Catalog, KitTextsInEnglish) {
    struct Case {
        std::string_view key;
        std::string_view english;
    };
    const std::vector<Case> cases = {
        {"menu.file", "File"},
        {"menu.help", "Help"},
        {"action.quit", "Quit"},
        {"select.prompt", "Select\u2026"},
        {"select.empty", "No matching options"},
        {"search.clear", "Clear search"},
    };
    gui::testing::Harness h;
    for (const int l : {0, 10}) {  // English, and no language set
        set_language(h.ctx, static_cast<LanguageId>(l));
        const CatalogRef kit = kit_catalog(h.ctx);
        for (const Case& c : cases) EXPECT_EQ(kit.lookup(c.key), c.english) << l << " " << c.key;
        // The Quit row's key is in neither catalog: the key itself.
        EXPECT_EQ(kit.lookup("menu.quit"), "menu.quit");
    }
}

TEST(Language, CodesAndStoredSelection) {
    // The index is the numeric value of LanguageId, for example 2 for "zh-Hant" and 9 for "ru".
    // Reordering the enumerators would break this pairing, and with it the numbers
    // load_active_language returns.
    const std::vector<std::string_view> codes = {"en", "zh-CN", "zh-Hant", "ja", "ko",
                                                 "de", "fr",    "es",      "pt", "ru"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(language_code(static_cast<LanguageId>(i)), codes[i]);
    }
    // None and a number outside the enumeration both give an empty result, so a caller has to
    // handle the case without a code.
    EXPECT_EQ(language_code(LanguageId::None), std::nullopt);
    EXPECT_EQ(language_code(static_cast<LanguageId>(200)), std::nullopt);

    gui::testing::Harness h;
    // Reads the string directly by its id text instead of through the language functions. A
    // changed id or value type therefore fails here, even if storing and loading still agree with
    // each other.
    const auto persisted = [&] {
        return h.ctx.read_memory([](const gui::Memory& m) {
            return m.get_persisted<std::string>(gui::Id::from_text("ecomp.language.selection"));
        });
    };
    // With nothing stored, load_active_language returns 10 and active_language turns that into
    // English. Neither writes the default back, so "no choice made" stays distinct from a choice
    // of English.
    EXPECT_EQ(load_active_language(h.ctx), 10);
    EXPECT_EQ(active_language(h.ctx), LanguageId::English);
    EXPECT_EQ(persisted(), std::nullopt);

    // Emptied first, so that the deadline checked below can only come from set_language. A repaint
    // has to be requested because the labels on screen change without any input to the widgets.
    h.ctx.repaint_scheduler()->clear();
    set_language(h.ctx, LanguageId::ChineseTraditional);
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
    // set_language stores the choice as well as activating it: the number is 2, while the
    // persisted string is the code "zh-Hant".
    EXPECT_EQ(load_active_language(h.ctx), 2);
    EXPECT_EQ(active_language(h.ctx), LanguageId::ChineseTraditional);
    EXPECT_EQ(persisted(), std::optional<std::string>("zh-Hant"));

    // Storing is enough to change the active language too; no set_language call is needed in
    // between.
    store_language_selection(h.ctx, LanguageId::Russian);
    EXPECT_EQ(active_language(h.ctx), LanguageId::Russian);
    EXPECT_EQ(persisted(), std::optional<std::string>("ru"));

    // "None" is no language to store: the last choice stays.
    store_language_selection(h.ctx, LanguageId::None);
    EXPECT_EQ(active_language(h.ctx), LanguageId::Russian);
    EXPECT_EQ(persisted(), std::optional<std::string>("ru"));
    // The code is what the state file keeps.
    EXPECT_NE(
        h.ctx.read_memory([](const gui::Memory& m) { return m.save_persisted(); }).find("\"ru\""),
        std::string::npos);
}

TEST(Language, MaxLabelWidth) {
    gui::testing::Harness h;
    // The layout and style calls need a live Ui, so the whole check runs inside a frame body.
    h.frame([&](gui::Ui& ui) {
        const gui::FontId* button = ui.style().text_style(gui::TextStyle::Button);
        // The expected widths must be measured in the same font the function uses, including the
        // 14-point fallback for a style without a Button entry.
        const gui::FontId font =
            button ? *button : gui::FontId{14.0F, gui::FontFamily::Proportional, {}};
        const auto width = [&](std::string_view s) {
            return ui.ctx().layout(s, font, gui::TextWrap::None, 0.0F).size.x;
        };
        EXPECT_EQ(max_label_width(ui, {}), 0.0F);
        const std::array<std::string_view, 1> one = {"File"};
        // Guards the comparisons below, which would say nothing about text measurement if the
        // layout gave a width of 0.
        EXPECT_GT(width("File"), 0.0F);
        EXPECT_FLOAT_EQ(max_label_width(ui, one), width("File") + 14.0F);
        const std::array<std::string_view, 3> three = {"File", "View", "Help"};
        // The result is a sum over the labels, not the widest one. Each label adds its text width
        // plus 14 and each gap between neighbours adds 1, so three labels get 3 * 14 + 2 = 44 on
        // top of their text, one label gets 14 and an empty list gives 0.
        EXPECT_FLOAT_EQ(max_label_width(ui, three),
                        width("File") + width("View") + width("Help") + 3 * 14.0F + 2.0F);
    });
}

}  // namespace
}  // namespace ondrel::ecomp

namespace ondrel::ecomp::testing {
// Declared by hand, so the namespace, names and return types must be kept equal to those of the
// definitions. A differing return type need not be caught by the linker.
std::span<const CatalogEntry> sample_catalog_entries();
std::span<const CatalogTranslation> sample_catalog_translations();
}  // namespace ondrel::ecomp::testing

namespace ondrel::ecomp {
namespace {

TEST(Catalog, DataFileBecomesTables) {
    struct Case {
        LanguageId language;
        std::string_view key;
        std::string_view want;
    };
    // Lookup returns template text as it stands: "{{Anzahl}}" keeps its double braces, since only
    // formatting collapses them. In the quote rows the four backslashes of the C++ literal are two
    // in the text itself.
    const std::vector<Case> cases = {
        {LanguageId::ChineseSimplified, "greet", "ni hao"},
        {LanguageId::ChineseTraditional, "greet", "nei hou"},
        {LanguageId::German, "greet", "Hallo"},
        {LanguageId::English, "quote", "Say \"{name}\" \\\\ done"},
        {LanguageId::German, "quote", "Sag \"{name}\" \\\\ fertig"},
        {LanguageId::German, "braces", "{{Anzahl}} bleibt"},
        {LanguageId::Russian, "last", "RU"},
        {LanguageId::Portuguese, "last", "8"},
    };
    for (const Case& c : cases) {
        const CatalogRef ref{testing::sample_catalog_entries(),
                             testing::sample_catalog_translations(), c.language};
        EXPECT_EQ(ref.lookup(c.key), c.want) << static_cast<int>(c.language) << " " << c.key;
    }
    // The result has b before a, although a comes first in the list: arguments are matched by
    // name, so a translation may reorder them.
    const std::vector<TemplateArg> args = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ((CatalogRef{testing::sample_catalog_entries(), testing::sample_catalog_translations(),
                          LanguageId::Japanese}
                   .format("order", args)),
              "2 / 1");
    for (const CatalogTranslation& t : testing::sample_catalog_translations()) {
        // An ASSERT, because the next line reads index 4 and needs the fifth row to exist.
        ASSERT_EQ(t.entries.size(), 5U);
        EXPECT_EQ(t.entries[4].key, "last");
    }
}

}  // namespace
}  // namespace ondrel::ecomp
