#include "ondrel/gui/fonts.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "ondrel/embed/toolkit_fonts.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::gui {

namespace {

// Latin, Latin-1, Latin Extended-A, general punctuation (for "…"), arrows
// and the minus sign of signed figures. Anything else is baked when text
// meets it.
constexpr ImWchar base_ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000,
                                   0x206F, 0x2190, 0x21FF, 0x2212, 0x2212};
constexpr float default_size = 13.0F;
// ImGui keeps 16-bit characters.
constexpr char32_t last_char = 0xFFFF;

bool in_base_ranges(char32_t c) {
    for (std::size_t i = 0; i + 1 < std::size(base_ranges); i += 2) {
        if (c >= base_ranges[i] && c <= base_ranges[i + 1]) return true;
    }
    return false;
}

// The extra characters that can be baked: beyond the base ranges, sorted,
// each once.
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

int face_offset(const FontData& data) {
    return stbtt_GetFontOffsetForIndex(data.bytes.data(), static_cast<int>(data.face_index));
}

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
    if (ascent - descent <= 0 || y1 <= 0) return std::nullopt;
    return static_cast<float>(y1) / static_cast<float>(ascent - descent);
}

}  // namespace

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

    [[nodiscard]] bool has(char32_t c) {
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

    void queue(char32_t c) {
        if (is_pending[c]) return;
        is_pending[c] = true;
        pending.push_back(c);
    }

    void set_faces(const std::vector<std::pair<std::string, FontData>>& members) {
        faces.clear();
        builtin = false;
        for (const auto& [member, data] : members) {
            if (data.builtin_default) {
                builtin = true;
                continue;
            }
            stbtt_fontinfo info;
            if (stbtt_InitFont(&info, data.bytes.data(), face_offset(data)) != 0)
                faces.push_back(info);
        }
        std::fill(coverage.begin(), coverage.end(), std::uint8_t{0});
    }
};

namespace {

// The sizes of a family (ascending) at which its own extra glyphs are
// rasterised; every other size scales the bitmaps of the next larger one of
// these, at most 15 % away. Extra glyphs run to a thousand (the ideographs,
// kana and Hangul of every language), and rasterising them at every size
// would cost more than the rest of the atlas.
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

// Gives `font` the glyphs of `anchor` in `ranges` that it lacks: the same
// bitmaps, `r` times their size, standing on its own baseline. Each font's
// lookup table is built once, by finish_boxes: a build for every borrow
// took over a millisecond each with Hangul in the atlas.
void borrow_glyphs(ImFont& font, const ImFont& anchor, std::span<const ImWchar> ranges, float r) {
    const float from = std::round(anchor.Ascent);
    const float to = std::round(font.Ascent);
    for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
        for (unsigned c = ranges[i]; c <= ranges[i + 1]; ++c) {
            const auto wc = static_cast<ImWchar>(c);
            if (font.FindGlyphNoFallback(wc) != nullptr) continue;
            const ImFontGlyph* g = anchor.FindGlyphNoFallback(wc);
            if (g == nullptr) continue;
            font.AddGlyph(nullptr, wc, g->X0 * r, (g->Y0 - from) * r + to, g->X1 * r,
                          (g->Y1 - from) * r + to, g->U0, g->V0, g->U1, g->V1, g->AdvanceX * r);
        }
    }
}

// A face as several families hold it: the same data and face index.
struct FaceKey {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t face = 0;
    bool operator==(const FaceKey&) const = default;
};

struct PlannedMember {
    std::string name;
    FontData data;
    float scale = 1.0F;  // of the family's sizes, for a fallback face
    std::optional<stbtt_fontinfo> info;
    [[nodiscard]] FaceKey key() const { return {data.bytes.data(), data.face_index}; }
};

// A family to bake: its usable fonts in order and its sizes, ascending.
struct PlannedFamily {
    const FontFamilyFonts* family = nullptr;
    std::vector<PlannedMember> members;
    std::vector<float> sizes;

    // The member whose glyph `c` draws: the first that has it.
    [[nodiscard]] const PlannedMember* provider(char32_t c) const {
        for (const PlannedMember& m : members) {
            if (m.info && stbtt_FindGlyphIndex(&*m.info, static_cast<int>(c)) != 0) return &m;
        }
        return nullptr;
    }
    [[nodiscard]] const PlannedMember* member(const FaceKey& key) const {
        for (const PlannedMember& m : members) {
            if (m.info && m.key() == key) return &m;
        }
        return nullptr;
    }
};

// Extra characters that several families draw from one face (the CJK
// fallback behind every family, for one): their bitmaps differ only by the
// pixel size the face is rasterised at, so they are rasterised at a few
// anchor sizes over all those families, and every other font scales the
// bitmaps of the next larger anchor, at most 15 % away.
struct SharedGlyphs {
    FaceKey key;
    std::vector<char32_t> chars;
    std::vector<ImWchar> ranges;  // zero-terminated
};

// The extra characters that every family holding a face draws from it, per
// face that more than one family holds.
std::vector<SharedGlyphs> shared_glyphs(const std::vector<PlannedFamily>& families,
                                        const std::vector<char32_t>& extra) {
    std::vector<SharedGlyphs> out;
    for (const char32_t c : extra) {
        const PlannedMember* first = nullptr;
        for (const PlannedFamily& f : families) {
            first = f.provider(c);
            if (first != nullptr) break;
        }
        if (first == nullptr) continue;
        const FaceKey key = first->key();
        int holders = 0;
        bool same_everywhere = true;
        for (const PlannedFamily& f : families) {
            if (f.member(key) == nullptr) continue;
            ++holders;
            const PlannedMember* p = f.provider(c);
            same_everywhere = same_everywhere && p != nullptr && p->key() == key;
        }
        if (holders < 2 || !same_everywhere) continue;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const SharedGlyphs& g) { return g.key == key; });
        if (it == out.end()) it = out.insert(out.end(), SharedGlyphs{key, {}, {}});
        it->chars.push_back(c);
    }
    for (SharedGlyphs& g : out) g.ranges = extra_ranges(g.chars);
    return out;
}

// A baked font (family and size) that takes a shared set's glyphs from an
// anchor, `ratio` times their size.
struct SharedBorrow {
    std::size_t set = 0;
    std::size_t family = 0;
    std::size_t size = 0;
    std::size_t anchor_family = 0;
    std::size_t anchor_size = 0;
    float ratio = 1.0F;
};

struct SharedAnchors {
    // Per family and size: the shared sets it rasterises.
    std::vector<std::vector<std::vector<std::size_t>>> anchored;
    std::vector<SharedBorrow> borrows;
};

// Over every family that holds a shared face, its sizes by the pixel size
// the face is rasterised at, largest first: each is an anchor when more than
// 15 % smaller than the last anchor, and borrows from it otherwise.
SharedAnchors plan_shared_anchors(const std::vector<PlannedFamily>& families,
                                  const std::vector<SharedGlyphs>& shared) {
    SharedAnchors out;
    for (const PlannedFamily& f : families) out.anchored.emplace_back(f.sizes.size());
    for (std::size_t set = 0; set < shared.size(); ++set) {
        struct Size {
            std::size_t family;
            std::size_t size;
            float pixels;
        };
        std::vector<Size> sizes;
        for (std::size_t fi = 0; fi < families.size(); ++fi) {
            const PlannedMember* m = families[fi].member(shared[set].key);
            if (m == nullptr) continue;
            for (std::size_t i = 0; i < families[fi].sizes.size(); ++i)
                sizes.push_back({fi, i, families[fi].sizes[i] * m->scale});
        }
        std::stable_sort(sizes.begin(), sizes.end(),
                         [](const Size& a, const Size& b) { return a.pixels > b.pixels; });
        std::optional<Size> anchor;
        for (const Size& s : sizes) {
            if (!anchor || s.pixels < anchor->pixels * 0.85F) {
                anchor = s;
                out.anchored[s.family][s.size].push_back(set);
            } else {
                out.borrows.push_back({set, s.family, s.size, anchor->family, anchor->size,
                                       s.pixels / anchor->pixels});
            }
        }
    }
    return out;
}

// Adds the runs of zero-terminated `ranges` to `to`, without the zero.
void append_runs(std::vector<ImWchar>& to, const std::vector<ImWchar>& ranges) {
    if (!ranges.empty()) to.insert(to.end(), ranges.begin(), ranges.end() - 1);
}

// The box's place in the atlas for each baked font, reserved before the build.
struct BoxRect {
    ImFont* font = nullptr;
    int rect = -1;
};

// A hollow rectangle the size of a capital, one pixel thick.
int reserve_box(ImFontAtlas& atlas, ImFont* font, float size) {
    const float advance = std::max(std::round(size * 0.6F), 4.0F);
    const int width = std::max(static_cast<int>(advance) - 2, 3);
    const int height = std::max(static_cast<int>(std::round(size * 0.72F)), 4);
    return atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(kMissingGlyphBox), width, height,
                                        advance, ImVec2(1.0F, 0.0F));
}

// Draws the boxes into the built atlas, stands them on the baseline and makes
// them what each font draws for a character it lacks.
void finish_boxes(ImFontAtlas& atlas, const std::vector<BoxRect>& boxes) {
    for (const BoxRect& box : boxes) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(box.rect);
        if (atlas.TexPixelsAlpha8 != nullptr) {
            for (int y = 0; y < r->Height; ++y) {
                for (int x = 0; x < r->Width; ++x) {
                    const bool edge = x == 0 || y == 0 || x == r->Width - 1 || y == r->Height - 1;
                    atlas.TexPixelsAlpha8[(r->Y + y) * atlas.TexWidth + r->X + x] = edge ? 0xFF : 0;
                }
            }
        }
        ImFont& font = *box.font;
        for (ImFontGlyph& g : font.Glyphs) {
            if (g.Codepoint != kMissingGlyphBox) continue;
            const float baseline = std::round(font.Ascent);
            g.Y0 = baseline - static_cast<float>(r->Height);
            g.Y1 = baseline;
        }
        font.FallbackChar = static_cast<ImWchar>(kMissingGlyphBox);
        font.BuildLookupTable();
    }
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

// A fallback face is sized so that its x-height matches the first face's:
// ImGui sizes every face by its ascender-to-descender height, which makes a
// CJK face with its tall line (Noto Sans CJK: 1.448 em against Inter's 1.21)
// draw ideographs a sixth smaller than the Latin text beside them. Bounded,
// so an odd face cannot blow up or shrink to nothing.
float fallback_scale(const FontData& first, const FontData& fallback) {
    if (first.builtin_default || fallback.builtin_default) return 1.0F;
    const auto a = x_height_share(first);
    const auto b = x_height_share(fallback);
    if (!a || !b) return 1.0F;
    return std::clamp(*a / *b, 0.8F, 1.25F);
}

ImFont* add_to_atlas(ImFontAtlas& atlas, const std::string& name, const FontData& data, float size,
                     const ImWchar* ranges, bool merge, float scale = 1.0F) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    config.SizePixels = size * scale;
    config.GlyphRanges = ranges;
    config.FontNo = static_cast<int>(data.face_index);
    // Two horizontal samples keep sub-pixel placement at half the atlas of
    // three, for fallbacks as for a family's first font: ideographs at one
    // sample drew visibly softer than the Latin text beside them.
    config.OversampleH = 2;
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
    return atlas.AddFontFromMemoryTTF(bytes, static_cast<int>(data.bytes.size()), config.SizePixels,
                                      &config);
}

}  // namespace

// ---------------------------------------------------------------------------
// Definitions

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
    baked_ranges.clear();
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    base_only.assign(std::begin(base_ranges), std::end(base_ranges));
    base_only.push_back(0);
    // The on-demand sets stay with their family across rebuilds.
    std::vector<std::shared_ptr<FamilyGlyphs>> kept;
    kept.swap(family_glyphs);
    std::vector<PlannedFamily> planned;
    for (const auto& family : font_definitions.families) {
        std::vector<std::pair<std::string, FontData>> members;
        for (const auto& name : family.fonts) {
            const FontData* data = font_definitions.find_data(name);
            if (data != nullptr && usable(*data)) members.emplace_back(name, *data);
        }
        if (members.empty()) continue;
        std::shared_ptr<FamilyGlyphs> glyphs;
        for (auto& k : kept) {
            if (k && k->family == family.family && k->name == family.name) glyphs = std::move(k);
        }
        if (!glyphs) {
            glyphs = std::make_shared<FamilyGlyphs>();
            glyphs->family = family.family;
            glyphs->name = family.name;
        }
        glyphs->set_faces(members);
        family_glyphs.push_back(glyphs);
        PlannedFamily f{&family, {}, usable_sizes(family.sizes)};
        for (const auto& [name, data] : members) {
            PlannedMember m{name, data, 1.0F, std::nullopt};
            if (!f.members.empty()) m.scale = fallback_scale(members.front().second, data);
            stbtt_fontinfo info;
            if (!data.builtin_default &&
                stbtt_InitFont(&info, data.bytes.data(), face_offset(data)) != 0)
                m.info = info;
            f.members.push_back(std::move(m));
        }
        planned.push_back(std::move(f));
    }
    const std::vector<char32_t> extra = bakeable(extra_glyphs);
    const std::vector<SharedGlyphs> shared = shared_glyphs(planned, extra);
    const SharedAnchors shared_anchors = plan_shared_anchors(planned, shared);

    std::vector<BoxRect> boxes;
    // Each baked font and the one of its family whose extra glyphs it borrows.
    std::vector<std::pair<std::size_t, std::size_t>> borrowers;
    // The index in `fonts` of each family's sizes; none for a size left out.
    std::vector<std::vector<std::optional<std::size_t>>> baked(planned.size());
    for (std::size_t fi = 0; fi < planned.size(); ++fi) {
        const PlannedFamily& family = planned[fi];
        FamilyGlyphs& glyphs = *family_glyphs[fi];
        // Its own extra characters: those the shared sets do not bring, and
        // those text met.
        std::vector<char32_t> own = extra;
        for (const SharedGlyphs& set : shared) {
            if (family.member(set.key) == nullptr) continue;
            std::erase_if(own, [&](char32_t c) {
                return std::binary_search(set.chars.begin(), set.chars.end(), c);
            });
        }
        own.insert(own.end(), glyphs.demand.begin(), glyphs.demand.end());
        glyphs.extra = extra_ranges(std::move(own));

        const std::vector<float>& sizes = family.sizes;
        const std::vector<bool> anchors = extra_glyph_anchors(sizes);
        baked[fi].resize(sizes.size());
        std::optional<std::size_t> anchor;
        for (std::size_t i = sizes.size(); i-- > 0;) {
            std::vector<ImWchar>& ranges = baked_ranges.emplace_back(base_only);
            ranges.pop_back();
            if (anchors[i]) append_runs(ranges, glyphs.extra);
            for (const std::size_t set : shared_anchors.anchored[fi][i])
                append_runs(ranges, shared[set].ranges);
            ranges.push_back(0);
            ImFont* font = nullptr;
            for (const PlannedMember& m : family.members) {
                if (!m.data.builtin_default)
                    borrowed_font_data.push_back(const_cast<std::uint8_t*>(m.data.bytes.data()));
                ImFont* added = add_to_atlas(atlas, m.name, m.data, sizes[i], ranges.data(),
                                             font != nullptr, m.scale);
                if (font == nullptr) font = added;
            }
            if (font == nullptr) continue;
            if (anchors[i]) {
                anchor = fonts.size();
            } else if (anchor) {
                borrowers.emplace_back(fonts.size(), *anchor);
            }
            baked[fi][i] = fonts.size();
            boxes.push_back({font, reserve_box(atlas, font, sizes[i])});
            fonts.push_back({family.family->family, family.family->name, sizes[i], font, fi});
        }
    }
    const bool built = !fonts.empty() && atlas.Build();
    if (built) {
        for (const auto& [font, anchor] : borrowers) {
            const ImFont& from = *fonts[anchor].font;
            ImFont& to = *fonts[font].font;
            borrow_glyphs(to, from, family_glyphs[fonts[font].glyphs]->extra,
                          to.FontSize / from.FontSize);
        }
        for (const SharedBorrow& b : shared_anchors.borrows) {
            const auto to = baked[b.family][b.size];
            const auto from = baked[b.anchor_family][b.anchor_size];
            if (to && from)
                borrow_glyphs(*fonts[*to].font, *fonts[*from].font, shared[b.set].ranges, b.ratio);
        }
        finish_boxes(atlas, boxes);
    } else {
        // Never without a font: the built-in one alone.
        release_borrowed_fonts();
        atlas.Clear();
        fonts.clear();
        family_glyphs.clear();
        auto glyphs = std::make_shared<FamilyGlyphs>();
        glyphs->builtin = true;
        family_glyphs.push_back(glyphs);
        ImFont* font = add_to_atlas(atlas, "default", FontData::builtin(), default_size,
                                    base_only.data(), false);
        const BoxRect box{font, reserve_box(atlas, font, default_size)};
        fonts.push_back({FontFamily::Proportional, {}, default_size, font, 0});
        atlas.Build();
        finish_boxes(atlas, {box});
    }
    imgui->IO.FontDefault =
        font_entry(FontId{default_size, FontFamily::Proportional, {}}, nullptr).font;
    std::size_t glyph_count = 0;
    for (const ImFont* font : atlas.Fonts)
        glyph_count += static_cast<std::size_t>(font->Glyphs.Size);
    std::size_t on_demand = 0;
    for (const auto& g : family_glyphs) on_demand += g->demand.size();
    ++atlas_builds;
    atlas_info = {
        atlas.TexWidth,
        atlas.TexHeight,
        static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight),
        fonts.size(),
        glyph_count,
        on_demand,
        atlas_builds};
    fonts_dirty = false;
    fonts_changed = true;
}

bool Context::State::admit_glyph_demand() {
    std::size_t total = 0;
    bool any_pending = false;
    for (const auto& g : family_glyphs) {
        total += g->demand.size();
        any_pending = any_pending || !g->pending.empty();
    }
    if (!any_pending) return false;
    // Characters not drawn in the frame that just ran may give way, oldest
    // first; those still on screen never do, so a frame that meets more than
    // the limit leaves the rest as boxes instead of rebuilding every frame.
    struct Evictable {
        std::uint64_t last_use;
        FamilyGlyphs* family;
        char32_t c;
    };
    std::vector<Evictable> evictable;
    for (const auto& g : family_glyphs) {
        for (const char32_t c : g->demand) {
            if (g->last_use[c] < frame_nr) evictable.push_back({g->last_use[c], g.get(), c});
        }
    }
    std::sort(evictable.begin(), evictable.end(),
              [](const Evictable& a, const Evictable& b) { return a.last_use < b.last_use; });
    std::size_t next_out = 0;
    bool changed = false;
    for (const auto& g : family_glyphs) {
        for (const char32_t c : g->pending) {
            g->is_pending[c] = false;
            if (g->in_demand[c]) continue;
            if (total >= glyph_demand_limit) {
                if (next_out >= evictable.size()) continue;
                const Evictable out = evictable[next_out++];
                out.family->in_demand[out.c] = false;
                std::erase(out.family->demand, out.c);
                --total;
            }
            g->in_demand[c] = true;
            g->demand.push_back(c);
            g->last_use[c] = frame_nr;
            ++total;
            changed = true;
        }
        g->pending.clear();
        std::sort(g->demand.begin(), g->demand.end());
    }
    return changed;
}

void Context::State::ensure_fonts() {
    // The atlas is locked while a frame runs: changes wait for the next one.
    if (imgui->IO.Fonts->Locked) return;
    if (admit_glyph_demand()) fonts_dirty = true;
    if (fonts_dirty) build_fonts();
}

bool Context::State::note_text(std::string_view text, const FontEntry& entry, std::string* shown) {
    if (entry.glyphs >= family_glyphs.size()) return false;
    FamilyGlyphs& glyphs = *family_glyphs[entry.glyphs];
    const ImFont& font = *entry.font;
    bool rewritten = false;
    bool queued = false;
    std::size_t copied = 0;  // bytes of `text` already in `shown`
    const auto replace = [&](std::size_t at, std::size_t length, char32_t with) {
        if (shown == nullptr) return;
        if (!rewritten) shown->clear();
        rewritten = true;
        shown->append(text.substr(copied, at - copied));
        text::append_utf8(*shown, with);
        copied = at + length;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const text::DecodedChar d = text::decode_char(text, i);
        char32_t c = d.value;
        const bool ill_formed = c == 0xFFFD && text::utf8_sequence_length(text, i) == 0;
        if (c > last_char) {
            replace(i, d.length, kMissingGlyphBox);
        } else if (font.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) {
            glyphs.last_use[c] = frame_nr;
            if (ill_formed) replace(i, d.length, c);
        } else if (glyphs.has(c)) {
            glyphs.queue(c);
            queued = true;
            if (ill_formed) replace(i, d.length, c);
        } else {
            replace(i, d.length, kMissingGlyphBox);
        }
        i += d.length;
    }
    if (rewritten) shown->append(text.substr(copied));
    if (queued) repaint->request_repaint();
    return rewritten;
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
    std::erase(glyphs, kMissingGlyphBox);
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
    for (std::size_t i = 0; i < text.size();) {
        const text::DecodedChar d = text::decode_char(text, i);
        i += d.length;
        if (d.value < 0x20) continue;  // line breaks and tabs are layout, not glyphs
        if (d.value > last_char ||
            im_font->FindGlyphNoFallback(static_cast<ImWchar>(d.value)) == nullptr)
            missing.push_back(d.value);
    }
    return missing;
}

bool Context::family_has_glyph(const FontId& font, char32_t c) {
    build_fonts();
    const FontEntry& entry = state_->font_entry(font, nullptr);
    return entry.glyphs < state_->family_glyphs.size() &&
           state_->family_glyphs[entry.glyphs]->has(c);
}

void Context::set_glyph_demand_limit(std::size_t limit) {
    state_->glyph_demand_limit = limit;
}

}  // namespace ondrel::gui
