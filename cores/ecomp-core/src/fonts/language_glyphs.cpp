#include <algorithm>

#include "ondrel/ecomp/catalog.hpp"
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

namespace {

std::vector<CatalogTables> font_catalogs(const gui::Context& ctx) {
    return ctx.get_temp<std::vector<CatalogTables>>(catalogs_id())
        .value_or(std::vector<CatalogTables>{});
}

}  // namespace

void add_font_catalog(gui::Context& ctx, CatalogTables catalog) {
    std::vector<CatalogTables> catalogs = font_catalogs(ctx);
    if (std::find(catalogs.begin(), catalogs.end(), catalog) == catalogs.end())
        catalogs.push_back(catalog);
    ctx.write_memory([&](gui::Memory& memory) { memory.insert_temp(catalogs_id(), catalogs); });
    // Every language's, not the active one's alone: a switch then draws its
    // first frame at once, where rebuilding the atlas for the language's
    // glyphs took a few hundred milliseconds. The set is known and finite
    // (about a thousand ideographs, kana and Hangul) and is baked off the UI
    // thread; the active language's characters are baked before the next
    // frame.
    ctx.set_extra_glyphs(all_catalog_glyphs(catalogs));
    require_catalog_glyphs(ctx, active_language(ctx));
}

void require_catalog_glyphs(gui::Context& ctx, LanguageId language) {
    ctx.set_required_glyphs(catalog_glyphs(font_catalogs(ctx), language));
}

}  // namespace ondrel::ecomp
