#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/fonts.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

inline constexpr std::string_view kEmphasisFamily = "ecomp-emphasis";
inline constexpr std::string_view kButtonFamily = "ecomp-button";
inline constexpr std::string_view kInterRegularFont = "ecomp-inter-regular";
inline constexpr std::string_view kInterEmphasisFont = "ecomp-inter-emphasis";
inline constexpr std::string_view kInterButtonFont = "ecomp-inter-button";
inline constexpr std::string_view kUiFallbackPrefix = "ecomp-ui-fallback-";
inline constexpr std::string_view kCjkFont = "ecomp-cjk";

// Installs the kit fonts once, before the first frame: Inter at three weights
// ahead of the toolkit's defaults, Noto Sans CJK SC last in every family, the
// kit's text styles, the sizes the kit draws at, and the glyphs of the active
// language's catalog texts.
void install_fonts(gui::Context& ctx);

// Inter as linked into the program. The toolkit cannot apply variation axes,
// so the weight picks the nearest of the static 400, 500 and 600 faces.
[[nodiscard]] gui::FontData inter_font_data(float weight);
// The "Noto Sans CJK SC" face of the linked collection, found by its name;
// nothing when the collection lacks it.
[[nodiscard]] std::optional<gui::FontData> cjk_font_data();

void apply_kit_text_styles(gui::Context& ctx);
// Button text in "ecomp-button", headings in "ecomp-emphasis", where the
// style has those text styles.
void set_kit_text_styles(gui::Style& style);
void install_cjk_fallback(gui::Context& ctx);

// Emphasised text at `size`: the style's override font's family, else its
// heading's, else its body's, else the proportional family.
[[nodiscard]] gui::FontId heading_font_id(const gui::Ui& ui, float size);
[[nodiscard]] gui::FontId heading_font_id(const gui::Style& style, float size);

// The families the kit draws text in.
[[nodiscard]] std::vector<gui::FontId> kit_font_families(float size);

// A catalog whose texts need glyphs in the atlas (the kit's own is added by
// install_fonts; the application adds its own). Its texts in the active
// language are baked before the next frame, those of every other language in
// the background, so that picking a language later needs no rebuild.
struct CatalogTables {
    std::span<const CatalogEntry> entries;
    std::span<const CatalogTranslation> translations;
    // The same tables, not equal texts.
    [[nodiscard]] bool operator==(const CatalogTables& o) const {
        return entries.data() == o.entries.data() && entries.size() == o.entries.size() &&
               translations.data() == o.translations.data() &&
               translations.size() == o.translations.size();
    }
};
void add_font_catalog(gui::Context& ctx, CatalogTables catalog);
// The catalogs' characters in `language` become the ones the next frame
// needs (set_language calls it).
void require_catalog_glyphs(gui::Context& ctx, LanguageId language);
// The characters beyond ASCII that the catalogs' texts use in the language,
// sorted, each once (English texts stand in for missing rows, as in lookups).
[[nodiscard]] std::vector<char32_t> catalog_glyphs(std::span<const CatalogTables> catalogs,
                                                   LanguageId language);
// The same for every language, English included.
[[nodiscard]] std::vector<char32_t> all_catalog_glyphs(std::span<const CatalogTables> catalogs);

// "⏵" (U+23F5), which none of the kit fonts has: a right-pointing triangle
// drawn as a path.
inline constexpr char32_t kPlayTriangle = U'\u23F5';
// The advance a glyph of it would take in text of `font_size`.
[[nodiscard]] float play_triangle_advance(float font_size);
// Paints it in the glyph box that starts at `left` on the vertical centre of
// `row` (the text row it belongs to).
void paint_play_triangle(gui::Painter& painter, float left, gui::Rect row, float font_size,
                         gui::Color32 colour);

}  // namespace ondrel::ecomp
