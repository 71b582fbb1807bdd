#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ondrel/gui/style.hpp"

namespace ondrel::gui {

// Font bytes for the atlas, referenced in place: they must outlive the
// context (static data linked into the program). The toolkit's own default
// font carries no bytes.
struct FontData {
    std::span<const std::uint8_t> bytes;
    std::uint32_t face_index = 0;  // the face within a font collection
    bool builtin_default = false;

    [[nodiscard]] static FontData builtin() { return {{}, 0, true}; }
};

// A family and the fonts that draw it, first font first: a character takes
// the first font in the list that has it.
struct FontFamilyFonts {
    FontFamily family = FontFamily::Proportional;
    std::string name;  // for FontFamily::Named
    std::vector<std::string> fonts;
    // Pixel sizes baked into the atlas; text of another size is drawn from
    // the nearest one, scaled. None: the toolkit's default size alone.
    std::vector<float> sizes;

    [[nodiscard]] bool is(FontFamily f, std::string_view n) const {
        return family == f && (f != FontFamily::Named || name == n);
    }
};

enum class FontPriority : std::uint8_t {
    First,  // ahead of every font already in the family
    Last,   // after them
};

struct FontInsert {
    FontFamily family = FontFamily::Proportional;
    std::string name;  // for FontFamily::Named
    FontPriority priority = FontPriority::Last;
};

// Named font data and the families that use it, in order; the first family
// of the defaults is the proportional one.
struct FontDefinitions {
    std::vector<std::pair<std::string, FontData>> font_data;
    std::vector<FontFamilyFonts> families;

    // The toolkit's own font, "default", alone in both built-in families.
    [[nodiscard]] static FontDefinitions defaults();
    [[nodiscard]] const FontData* find_data(std::string_view name) const;
    [[nodiscard]] const FontFamilyFonts* find_family(FontFamily family,
                                                     std::string_view name = {}) const;
    // The family, made empty at the end of the list when it is missing.
    FontFamilyFonts& family_mut(FontFamily family, std::string_view name = {});
    // Adds the font under `name` (replacing earlier data of that name) and
    // puts it into each family as asked.
    void add_font(std::string name, FontData data, std::span<const FontInsert> inserts);
};

// Drawn for a character that no font of its family has: a hollow box. The
// code point is ASCII's SUBSTITUTE, which no font draws.
inline constexpr char32_t kMissingGlyphBox = 0x1A;

// Characters met in text that the atlas lacks are baked before the next
// frame, per family; beyond this many (over all families) the least recently
// drawn give way. At the limit the atlas stays within 4096 x 4096.
inline constexpr std::size_t kGlyphDemandLimit = 2048;

// What the last atlas build made.
struct FontAtlasInfo {
    int texture_width = 0;
    int texture_height = 0;
    // As the window uploads it: coverage alone, one byte a pixel (four where
    // the GL context lacks texture swizzles).
    std::size_t texture_bytes = 0;
    std::size_t baked_fonts = 0;  // one per family and size
    std::size_t glyphs = 0;
    std::size_t on_demand = 0;  // characters baked because text met them, over all families
    std::uint64_t builds = 0;   // atlas builds since the context was made
};

}  // namespace ondrel::gui
