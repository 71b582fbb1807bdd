#include "ondrel/gui/fonts.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "ondrel/gui/imgui_scope.hpp"

namespace ondrel::gui {

namespace {

// Latin, Latin-1, Latin Extended-A, general punctuation (for "…"), arrows
// and the minus sign of signed figures.
constexpr ImWchar base_ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000,
                                   0x206F, 0x2190, 0x21FF, 0x2212, 0x2212};
constexpr float default_size = 13.0F;

bool in_base_ranges(char32_t c) {
    for (std::size_t i = 0; i + 1 < std::size(base_ranges); i += 2) {
        if (c >= base_ranges[i] && c <= base_ranges[i + 1]) return true;
    }
    return false;
}

// Runs of the extra characters beyond the base ranges, zero-terminated.
std::vector<ImWchar> extra_ranges(std::vector<char32_t> extra) {
    std::vector<ImWchar> out;
    std::erase_if(extra, [](char32_t c) {
        // ImGui keeps 16-bit characters.
        return c < 0x20 || c > 0xFFFF || in_base_ranges(c);
    });
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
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

// ImGui asserts on a face it cannot find; such data is left out instead.
bool usable(const FontData& data) {
    if (data.builtin_default) return true;
    if (data.bytes.size() < 12 ||
        data.bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int faces = stbtt_GetNumberOfFonts(data.bytes.data());
    if (faces <= 0 || data.face_index >= static_cast<std::uint32_t>(faces)) return false;
    return stbtt_GetFontOffsetForIndex(data.bytes.data(), static_cast<int>(data.face_index)) >= 0;
}

// The sizes of a family (ascending) at which the extra glyphs are rasterised;
// every other size scales the bitmaps of the next larger one of these, at
// most 15 % away. Extra glyphs run to hundreds per language (ideographs), and
// rasterising them at every size would cost more than the rest of the atlas.
std::vector<bool> extra_glyph_anchors(const std::vector<float>& sizes) {
    std::vector<bool> anchor(sizes.size(), false);
    float current = 0.0F;
    for (std::size_t i = sizes.size(); i-- > 0;) {
        if (current == 0.0F || sizes[i] < current * 0.85F) {
            anchor[i] = true;
            current = sizes[i];
        }
    }
    return anchor;
}

// Gives `font` the extra glyphs of `anchor` that it lacks: the same bitmaps,
// placed and advanced at its own size.
void borrow_glyphs(ImFont& font, const ImFont& anchor, std::span<const ImWchar> ranges) {
    const float r = font.FontSize / anchor.FontSize;
    for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
        for (unsigned c = ranges[i]; c <= ranges[i + 1]; ++c) {
            const auto wc = static_cast<ImWchar>(c);
            if (font.FindGlyphNoFallback(wc) != nullptr) continue;
            const ImFontGlyph* g = anchor.FindGlyphNoFallback(wc);
            if (g == nullptr) continue;
            font.AddGlyph(nullptr, wc, g->X0 * r, g->Y0 * r, g->X1 * r, g->Y1 * r, g->U0, g->V0,
                          g->U1, g->V1, g->AdvanceX * r);
        }
    }
    font.BuildLookupTable();
}

std::vector<float> usable_sizes(const std::vector<float>& sizes) {
    std::vector<float> out;
    for (const float s : sizes) {
        if (std::isfinite(s) && s >= 1.0F && s <= 256.0F) out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.empty()) out.push_back(default_size);
    return out;
}

ImFont* add_to_atlas(ImFontAtlas& atlas, const std::string& name, const FontData& data, float size,
                     const ImWchar* ranges, bool merge) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    config.SizePixels = size;
    config.GlyphRanges = ranges;
    config.FontNo = static_cast<int>(data.face_index);
    // Two horizontal samples keep sub-pixel placement at half the atlas of
    // three, for a family's first font; its fallbacks draw the rarer
    // characters (ideographs among them, hundreds per language) at one.
    config.OversampleH = merge ? 1 : 2;
    config.OversampleV = 1;
    std::snprintf(config.Name, sizeof config.Name, "%s %.1f", name.c_str(),
                  static_cast<double>(size));
    if (data.builtin_default) {
        // The built-in font is a pixel font: crisp only on whole pixels.
        config.OversampleH = 1;
        config.PixelSnapH = true;
        return atlas.AddFontDefault(&config);
    }
    // ImGui copies data that it does not own, megabytes for every family and
    // size; marked as its own, it reads the data in place (it never writes
    // through the pointer). State::release_borrowed_fonts takes it back before
    // ImGui would free it.
    config.FontDataOwnedByAtlas = true;
    void* bytes = const_cast<std::uint8_t*>(data.bytes.data());
    return atlas.AddFontFromMemoryTTF(bytes, static_cast<int>(data.bytes.size()), size, &config);
}

}  // namespace

// ---------------------------------------------------------------------------
// Definitions

FontDefinitions FontDefinitions::defaults() {
    FontDefinitions d;
    d.font_data.emplace_back("default", FontData::builtin());
    d.families.push_back({FontFamily::Proportional, {}, {"default"}, {}});
    d.families.push_back({FontFamily::Monospace, {}, {"default"}, {}});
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

// ---------------------------------------------------------------------------
// The atlas

const FontEntry& Context::State::font_entry(const FontId& font, std::uint16_t* index) const {
    const auto pick = [&](FontFamily family, std::string_view name) -> std::optional<std::size_t> {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const auto& f = fonts[i];
            if (f.family != family || (family == FontFamily::Named && f.name != name)) continue;
            if (!best) {
                best = i;
                continue;
            }
            const float d = std::fabs(f.size - font.size);
            const float best_d = std::fabs(fonts[*best].size - font.size);
            // The larger of two equally near sizes scales down, which stays sharp.
            if (d < best_d || (d == best_d && f.size > fonts[*best].size)) best = i;
        }
        return best;
    };
    auto found = pick(font.family, font.name);
    if (!found) found = pick(FontFamily::Proportional, {});
    const std::size_t i = found.value_or(0);
    if (index != nullptr) *index = static_cast<std::uint16_t>(i);
    return fonts[i];
}

void Context::State::release_borrowed_fonts() {
    for (ImFontConfig& config : imgui->IO.Fonts->ConfigData) {
        if (std::find(borrowed_font_data.begin(), borrowed_font_data.end(), config.FontData) !=
            borrowed_font_data.end())
            config.FontDataOwnedByAtlas = false;
    }
    borrowed_font_data.clear();
}

void Context::State::build_fonts() {
    ImFontAtlas& atlas = *imgui->IO.Fonts;
    release_borrowed_fonts();
    atlas.Clear();
    fonts.clear();
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    extra = extra_ranges(extra_glyphs);
    ranges.assign(std::begin(base_ranges), std::end(base_ranges));
    ranges.insert(ranges.end(), extra.begin(), extra.end());
    base_only.assign(std::begin(base_ranges), std::end(base_ranges));
    base_only.push_back(0);
    // Each baked font and the one whose extra glyphs it borrows.
    std::vector<std::pair<std::size_t, std::size_t>> borrowers;
    for (const auto& family : font_definitions.families) {
        std::vector<std::pair<std::string, FontData>> members;
        for (const auto& name : family.fonts) {
            const FontData* data = font_definitions.find_data(name);
            if (data != nullptr && usable(*data)) members.emplace_back(name, *data);
        }
        if (members.empty()) continue;
        const std::vector<float> sizes = usable_sizes(family.sizes);
        const std::vector<bool> anchors = extra_glyph_anchors(sizes);
        std::optional<std::size_t> anchor;
        for (std::size_t i = sizes.size(); i-- > 0;) {
            ImFont* font = nullptr;
            const ImWchar* font_ranges = anchors[i] ? ranges.data() : base_only.data();
            for (const auto& [name, data] : members) {
                if (!data.builtin_default)
                    borrowed_font_data.push_back(const_cast<std::uint8_t*>(data.bytes.data()));
                ImFont* added =
                    add_to_atlas(atlas, name, data, sizes[i], font_ranges, font != nullptr);
                if (font == nullptr) font = added;
            }
            if (font == nullptr) continue;
            if (anchors[i]) {
                anchor = fonts.size();
            } else if (anchor) {
                borrowers.emplace_back(fonts.size(), *anchor);
            }
            fonts.push_back({family.family, family.name, sizes[i], font});
        }
    }
    const bool built = !fonts.empty() && atlas.Build();
    if (built) {
        for (const auto& [font, anchor] : borrowers) {
            borrow_glyphs(*fonts[font].font, *fonts[anchor].font, extra);
        }
    } else {
        // Never without a font: the built-in one alone.
        release_borrowed_fonts();
        atlas.Clear();
        fonts.clear();
        ImFont* font =
            add_to_atlas(atlas, "default", FontData::builtin(), default_size, ranges.data(), false);
        fonts.push_back({FontFamily::Proportional, {}, default_size, font});
        atlas.Build();
    }
    imgui->IO.FontDefault =
        font_entry(FontId{default_size, FontFamily::Proportional, {}}, nullptr).font;
    std::size_t glyphs = 0;
    for (const ImFont* font : atlas.Fonts) glyphs += static_cast<std::size_t>(font->Glyphs.Size);
    atlas_info = {
        atlas.TexWidth, atlas.TexHeight,
        static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight) * 4U,
        fonts.size(), glyphs};
    fonts_dirty = false;
    fonts_changed = true;
}

void Context::State::ensure_fonts() {
    // The atlas is locked while a frame runs: changes wait for the next one.
    if (fonts_dirty && !imgui->IO.Fonts->Locked) build_fonts();
}

// ---------------------------------------------------------------------------
// Context

const FontDefinitions& Context::font_definitions() const {
    return state_->font_definitions;
}

void Context::set_font_definitions(FontDefinitions definitions) {
    state_->font_definitions = std::move(definitions);
    state_->fonts_dirty = true;
}

void Context::add_font(std::string name, FontData data, std::span<const FontInsert> inserts) {
    state_->font_definitions.add_font(std::move(name), data, inserts);
    state_->fonts_dirty = true;
}

std::span<const char32_t> Context::extra_glyphs() const {
    return state_->extra_glyphs;
}

void Context::set_extra_glyphs(std::vector<char32_t> glyphs) {
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    if (glyphs == state_->extra_glyphs) return;
    state_->extra_glyphs = std::move(glyphs);
    state_->fonts_dirty = true;
}

void Context::build_fonts() {
    ImGuiScope scope(state_->imgui);
    state_->ensure_fonts();
}

bool Context::take_fonts_changed() {
    build_fonts();
    return std::exchange(state_->fonts_changed, false);
}

FontAtlasInfo Context::font_atlas_info() const {
    return state_->atlas_info;
}

float Context::baked_size(const FontId& font) {
    build_fonts();
    return state_->font_entry(font, nullptr).size;
}

std::vector<char32_t> Context::missing_glyphs(std::string_view text, const FontId& font) {
    build_fonts();
    const ImFont* im_font = state_->font_entry(font, nullptr).font;
    std::vector<char32_t> missing;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        unsigned int c = 0;
        p += std::max(ImTextCharFromUtf8(&c, p, end), 1);
        if (c < 0x20) continue;  // line breaks and tabs are layout, not glyphs
        if (c > 0xFFFF || im_font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)
            missing.push_back(static_cast<char32_t>(c));
    }
    return missing;
}

}  // namespace ondrel::gui
