#pragma once

// What the font files hold, shared by the atlas bake and the glyph lookup.

#include <stb/stb_truetype.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "ondrel/gui/fonts.hpp"

namespace ondrel::gui {

// Latin, Latin-1, Latin Extended-A, general punctuation (for "…"), arrows
// and the minus sign of signed figures. Anything else is baked when text
// meets it.
inline constexpr ImWchar base_ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000,
                                          0x206F, 0x2190, 0x21FF, 0x2212, 0x2212};
inline constexpr float default_size = 13.0F;
// ImGui keeps 16-bit characters.
inline constexpr char32_t last_char = 0xFFFF;

[[nodiscard]] bool in_base_ranges(char32_t c);
// The extra characters that can be baked: beyond the base ranges, sorted,
// each once.
[[nodiscard]] std::vector<char32_t> bakeable(std::vector<char32_t> extra);
// Runs of the extra characters beyond the base ranges, zero-terminated.
[[nodiscard]] std::vector<ImWchar> extra_ranges(std::vector<char32_t> chars);
// ImGui asserts on a face it cannot find; such data is left out instead.
[[nodiscard]] bool usable(const FontData& data);
[[nodiscard]] int face_offset(const FontData& data);

// A fallback face is sized so that its x-height matches the first face's:
// ImGui sizes every face by its ascender-to-descender height, which makes a
// CJK face with its tall line (Noto Sans CJK: 1.448 em against Inter's 1.21)
// draw ideographs a sixth smaller than the Latin text beside them. Bounded,
// so an odd face cannot blow up or shrink to nothing.
[[nodiscard]] float fallback_scale(const FontData& first, const FontData& fallback);

// What the fonts of a family have, and the characters baked for it because
// text met them.
struct FamilyGlyphs {
    FontFamily family = FontFamily::Proportional;
    std::string name;

    std::vector<stbtt_fontinfo> faces;
    bool builtin = false;  // the toolkit's pixel font: Latin-1 only
    // Per character: 0 not looked up yet, 1 a font has it, 2 none has.
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(last_char + 1, 0);

    std::vector<char32_t> demand;  // baked on demand, sorted
    std::vector<std::uint64_t> last_use = std::vector<std::uint64_t>(last_char + 1, 0);
    std::vector<bool> in_demand = std::vector<bool>(last_char + 1, false);
    std::vector<char32_t> pending;  // met, lacking, not yet admitted
    std::vector<bool> is_pending = std::vector<bool>(last_char + 1, false);

    // The ranges of the extra characters the family rasterises itself (those
    // no shared face brings) and of those text met, which smaller sizes borrow.
    std::vector<ImWchar> extra;

    [[nodiscard]] bool has(char32_t c);
    void queue(char32_t c);
    void set_faces(const std::vector<std::pair<std::string, FontData>>& members);
};

}  // namespace ondrel::gui
