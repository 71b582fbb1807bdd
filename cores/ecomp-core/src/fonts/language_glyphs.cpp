#include <algorithm>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::ecomp {

namespace {

gui::Id catalogs_id() {
    return gui::Id::from_text("ecomp-font-catalogs");
}

}  // namespace

std::vector<char32_t> catalog_glyphs(std::span<const CatalogTables> catalogs, LanguageId language) {
    std::vector<char32_t> glyphs;
    for (const auto& catalog : catalogs) {
        const CatalogRef ref{catalog.entries, catalog.translations, language};
        for (const auto& entry : catalog.entries) {
            for (const char32_t c : text::decode_utf8_code_points(ref.lookup(entry.key))) {
                if (c >= 0x80) glyphs.push_back(c);
            }
        }
    }
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    return glyphs;
}

void add_font_catalog(gui::Context& ctx, CatalogTables catalog) {
    ctx.write_memory([&](gui::Memory& memory) {
        auto catalogs = memory.get_temp<std::vector<CatalogTables>>(catalogs_id())
                            .value_or(std::vector<CatalogTables>{});
        if (std::find(catalogs.begin(), catalogs.end(), catalog) == catalogs.end())
            catalogs.push_back(catalog);
        memory.insert_temp(catalogs_id(), std::move(catalogs));
    });
    load_language_glyphs(ctx);
}

void load_language_glyphs(gui::Context& ctx) {
    const auto catalogs = ctx.get_temp<std::vector<CatalogTables>>(catalogs_id());
    if (!catalogs) return;
    // The toolkit compares and only marks the atlas for a rebuild on a change.
    ctx.set_extra_glyphs(catalog_glyphs(*catalogs, active_language(ctx)));
}

}  // namespace ondrel::ecomp
