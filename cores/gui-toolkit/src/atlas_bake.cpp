#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "font_faces.hpp"

namespace ondrel::gui {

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

}  // namespace ondrel::gui
