#include <algorithm>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::ecomp {

namespace {

gui::Id catalogs_id() {
    return gui::Id::from_text("ecomp-font-catalogs");
}

void sort_unique(std::vector<char32_t>& glyphs) {
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
}

void append_catalog_glyphs(std::vector<char32_t>& glyphs, std::span<const CatalogTables> catalogs,
                           LanguageId language) {
    for (const auto& catalog : catalogs) {
        const CatalogRef ref{catalog.entries, catalog.translations, language};
        for (const auto& entry : catalog.entries) {
            for (const char32_t c : text::decode_utf8_code_points(ref.lookup(entry.key))) {
                if (c >= 0x80) glyphs.push_back(c);
            }
        }
    }
}

}  // namespace

std::vector<char32_t> catalog_glyphs(std::span<const CatalogTables> catalogs, LanguageId language) {
    std::vector<char32_t> glyphs;
    append_catalog_glyphs(glyphs, catalogs, language);
    sort_unique(glyphs);
    return glyphs;
}

std::vector<char32_t> all_catalog_glyphs(std::span<const CatalogTables> catalogs) {
    std::vector<char32_t> glyphs;
    for (std::uint8_t l = 0; l < static_cast<std::uint8_t>(LanguageId::None); ++l)
        append_catalog_glyphs(glyphs, catalogs, static_cast<LanguageId>(l));
    sort_unique(glyphs);
    return glyphs;
}

void add_font_catalog(gui::Context& ctx, CatalogTables catalog) {
    std::vector<CatalogTables> catalogs;
    ctx.write_memory([&](gui::Memory& memory) {
        catalogs = memory.get_temp<std::vector<CatalogTables>>(catalogs_id())
                       .value_or(std::vector<CatalogTables>{});
        if (std::find(catalogs.begin(), catalogs.end(), catalog) == catalogs.end())
            catalogs.push_back(catalog);
        memory.insert_temp(catalogs_id(), catalogs);
    });
    // Every language's, not the active one's: a switch then draws its first
    // frame at once, where rebuilding the atlas for the language's glyphs
    // took a few hundred milliseconds. The set is known and finite (about a
    // thousand ideographs, kana and Hangul), and the atlas rasterises each
    // at a few anchor sizes only. The toolkit compares and only marks the
    // atlas for a rebuild on a change.
    ctx.set_extra_glyphs(all_catalog_glyphs(catalogs));
}

}  // namespace ondrel::ecomp
