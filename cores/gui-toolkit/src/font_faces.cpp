/*
 * Answers what a font's bytes can draw and at what relative size, using stb_truetype for outline
 * faces and a fixed Latin-1 range for the built-in pixel font. Character lists pass through a
 * filter that drops the base ranges, then are folded into range pairs for ImGui. FamilyGlyphs
 * caches one answer per character, and that cache holds only for the faces last given to
 * set_faces.
 */
#include "font_faces.hpp"

#include <algorithm>
#include <limits>

namespace ondrel::gui {

namespace {

// The x-height as a share of the height ImGui sizes a font by (hhea ascender
// to descender); nothing for a face without an "x".
std::optional<float> x_height_share(const FontData& data) {
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, data.bytes.data(), face_offset(data)) == 0) return std::nullopt;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (stbtt_FindGlyphIndex(&info, 'x') == 0 ||
        stbtt_GetCodepointBox(&info, 'x', &x0, &y0, &x1, &y1) == 0)
        return std::nullopt;
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The descent is normally negative, so the subtraction adds the two heights. Both values are
    // in font units, which cancel in the quotient.
    if (ascent - descent <= 0 || y1 <= 0) return std::nullopt;
    return static_cast<float>(y1) / static_cast<float>(ascent - descent);
}

}  // namespace

bool in_base_ranges(char32_t c) {
    for (std::size_t i = 0; i + 1 < std::size(base_ranges); i += 2) {
        if (c >= base_ranges[i] && c <= base_ranges[i + 1]) return true;
    }
    return false;
}

// The extra characters that can be baked: beyond the base ranges, sorted,

std::vector<char32_t> bakeable(std::vector<char32_t> extra) {
    std::erase_if(extra, [](char32_t c) { return c < 0x20 || c > last_char || in_base_ranges(c); });
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    return extra;
}

// Runs of the extra characters beyond the base ranges, zero-terminated.
std::vector<ImWchar> extra_ranges(std::vector<char32_t> chars) {
    std::vector<ImWchar> out;
    const std::vector<char32_t> extra = bakeable(std::move(chars));
    // Each run becomes an inclusive pair: 0x3042, 0x3043, 0x3050 gives 0x3042, 0x3043, 0x3050,
    // 0x3050, and then the zero.
    for (std::size_t i = 0; i < extra.size();) {
        std::size_t j = i;
        while (j + 1 < extra.size() && extra[j + 1] == extra[j] + 1) ++j;
        out.push_back(static_cast<ImWchar>(extra[i]));
        out.push_back(static_cast<ImWchar>(extra[j]));
        i = j + 1;
    }
    out.push_back(0);
    return out;
}

bool usable(const FontData& data) {
    if (data.builtin_default) return true;
    // stb_truetype is given no length, so the size is checked before it reads the header.
    if (data.bytes.size() < 12 ||
        data.bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int faces = stbtt_GetNumberOfFonts(data.bytes.data());
    if (faces <= 0 || data.face_index >= static_cast<std::uint32_t>(faces)) return false;
    return stbtt_GetFontOffsetForIndex(data.bytes.data(), static_cast<int>(data.face_index)) >= 0;
}

int face_offset(const FontData& data) {
    return stbtt_GetFontOffsetForIndex(data.bytes.data(), static_cast<int>(data.face_index));
}

float fallback_scale(const FontData& first, const FontData& fallback) {
    if (first.builtin_default || fallback.builtin_default) return 1.0F;
    const auto a = x_height_share(first);
    const auto b = x_height_share(fallback);
    if (!a || !b) return 1.0F;
    // Shares of 0.45 and 0.40 give 1.125; 0.60 and 0.40 would give 1.5 and are held at 1.25.
    return std::clamp(*a / *b, 0.8F, 1.25F);
}

bool FamilyGlyphs::has(char32_t c) {
    // This bound also keeps the index into `coverage` valid.
    if (c > last_char || c == kMissingGlyphBox) return false;
    std::uint8_t& known = coverage[c];
    if (known == 0) {
        bool found = builtin && c >= 0x20 && c <= 0xFF;
        for (const stbtt_fontinfo& face : faces) {
            if (found) break;
            found = stbtt_FindGlyphIndex(&face, static_cast<int>(c)) != 0;
        }
        known = found ? 1 : 2;
    }
    return known == 1;
}

// `c` must not exceed last_char, since it indexes `is_pending` unchecked.
void FamilyGlyphs::queue(char32_t c) {
    if (is_pending[c]) return;
    is_pending[c] = true;
    pending.push_back(c);
}

void FamilyGlyphs::set_faces(const std::vector<std::pair<std::string, FontData>>& members) {
    faces.clear();
    builtin = false;
    for (const auto& [member, data] : members) {
        if (data.builtin_default) {
            builtin = true;
            continue;
        }
        stbtt_fontinfo info;
        // The stored info points into the font bytes, which must outlive `faces`.
        if (stbtt_InitFont(&info, data.bytes.data(), face_offset(data)) != 0) faces.push_back(info);
    }
    // Cached answers belong to the old faces; `demand` and `pending` are left as they are.
    std::fill(coverage.begin(), coverage.end(), std::uint8_t{0});
}

}  // namespace ondrel::gui
