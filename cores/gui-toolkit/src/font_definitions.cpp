#include <algorithm>

#include "ondrel/embed/toolkit_fonts.hpp"
#include "ondrel/gui/fonts.hpp"

namespace ondrel::gui {

FontDefinitions FontDefinitions::defaults() {
    FontDefinitions d;
    d.font_data.emplace_back("default", FontData::builtin());
    // Behind the pixel font, which has Latin-1 alone: DejaVu Sans, for the
    // symbols, arrows, box drawing, Greek, Cyrillic and U+FFFD that text
    // brings and other faces lack.
    d.font_data.emplace_back("DejaVu Sans", FontData{embed::dejavu_sans(), 0, false});
    // Hack for figures, addresses and protocol text: an outline face with
    // Latin, Greek, Cyrillic and box drawing, crisp at any size, where the
    // pixel font was soft everywhere but at 13 px; DejaVu Sans Mono, its
    // parent, behind it for the symbols it left out.
    d.font_data.emplace_back("Hack", FontData{embed::hack_regular(), 0, false});
    d.font_data.emplace_back("DejaVu Sans Mono", FontData{embed::dejavu_sans_mono(), 0, false});
    d.families.push_back({FontFamily::Proportional, {}, {"default", "DejaVu Sans"}, {}});
    d.families.push_back({FontFamily::Monospace, {}, {"Hack", "DejaVu Sans Mono"}, {}});
    return d;
}

const FontData* FontDefinitions::find_data(std::string_view name) const {
    for (const auto& [n, data] : font_data) {
        if (n == name) return &data;
    }
    return nullptr;
}

const FontFamilyFonts* FontDefinitions::find_family(FontFamily family,
                                                    std::string_view name) const {
    for (const auto& f : families) {
        if (f.is(family, name)) return &f;
    }
    return nullptr;
}

FontFamilyFonts& FontDefinitions::family_mut(FontFamily family, std::string_view name) {
    for (auto& f : families) {
        if (f.is(family, name)) return f;
    }
    families.push_back(
        {family, family == FontFamily::Named ? std::string(name) : std::string(), {}, {}});
    return families.back();
}

void FontDefinitions::add_font(std::string name, FontData data,
                               std::span<const FontInsert> inserts) {
    const auto it = std::find_if(font_data.begin(), font_data.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    if (it != font_data.end()) {
        it->second = data;
    } else {
        font_data.emplace_back(name, data);
    }
    for (const auto& insert : inserts) {
        auto& fonts = family_mut(insert.family, insert.name).fonts;
        std::erase(fonts, name);
        if (insert.priority == FontPriority::First) {
            fonts.insert(fonts.begin(), name);
        } else {
            fonts.push_back(name);
        }
    }
}

}  // namespace ondrel::gui
