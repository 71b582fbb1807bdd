#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <imgui.h>

#include "atlas_bake.hpp"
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
    std::vector<char32_t> chars;  // sorted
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
        if (it == out.end()) it = out.insert(out.end(), SharedGlyphs{key, {}});
        it->chars.push_back(c);
    }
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

// The characters of the base ranges, ascending.
std::vector<char32_t> base_chars() {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i + 1 < std::size(base_ranges); i += 2) {
        for (char32_t c = base_ranges[i]; c <= base_ranges[i + 1]; ++c) out.push_back(c);
    }
    return out;
}

void add_sorted(std::vector<char32_t>& to, const std::vector<char32_t>& chars) {
    to.insert(to.end(), chars.begin(), chars.end());
    std::sort(to.begin(), to.end());
    to.erase(std::unique(to.begin(), to.end()), to.end());
}

BakeSource source_of(const FontData& data, float pixels,
                     const std::shared_ptr<const std::vector<std::uint8_t>>& pixel_font) {
    if (!data.builtin_default) return {data.bytes, data.face_index, pixels, 2, false, 0.0F};
    // The toolkit's pixel font: crisp only on whole pixels, and one pixel
    // lower per 13 of its size, as ImGui places it.
    return {*pixel_font, 0, pixels, 1, true, 1.0F * std::floor(pixels / 13.0F)};
}

}  // namespace

const std::shared_ptr<const std::vector<std::uint8_t>>& Context::State::pixel_font_data() {
    if (!pixel_font) {
        // ImGui keeps its pixel font compressed; its atlas unpacks it.
        ImFontAtlas unpack;
        unpack.AddFontDefault();
        const ImFontConfig& config = unpack.ConfigData.back();
        const auto* bytes = static_cast<const std::uint8_t*>(config.FontData);
        pixel_font =
            std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + config.FontDataSize);
    }
    return pixel_font;
}

BakePlan Context::State::plan_fonts(const std::vector<char32_t>& extra_chars) {
    BakePlan plan;
    plan.owned = pixel_font_data();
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
    const std::vector<char32_t> base = base_chars();
    if (planned.empty()) {
        // Never without a font: the built-in one alone.
        auto glyphs = std::make_shared<FamilyGlyphs>();
        glyphs->builtin = true;
        family_glyphs.push_back(glyphs);
        BakeFontPlan font{FontFamily::Proportional, {}, default_size, 0, {}, base, 0x0085};
        font.sources.push_back(source_of(FontData::builtin(), default_size, plan.owned));
        plan.fonts.push_back(std::move(font));
        return plan;
    }
    const std::vector<char32_t> extra = bakeable(extra_chars);
    const std::vector<SharedGlyphs> shared = shared_glyphs(planned, extra);
    const SharedAnchors shared_anchors = plan_shared_anchors(planned, shared);

    // The index in the plan of each family's sizes.
    std::vector<std::vector<std::size_t>> baked(planned.size());
    for (std::size_t fi = 0; fi < planned.size(); ++fi) {
        const PlannedFamily& family = planned[fi];
        const FamilyGlyphs& glyphs = *family_glyphs[fi];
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
        own = bakeable(std::move(own));

        const std::vector<float>& sizes = family.sizes;
        const std::vector<bool> anchors = extra_glyph_anchors(sizes);
        baked[fi].resize(sizes.size());
        std::optional<std::size_t> anchor;
        for (std::size_t i = sizes.size(); i-- > 0;) {
            BakeFontPlan font{
                family.family->family, family.family->name, sizes[i], fi, {}, base, 0xFFFF};
            if (anchors[i]) add_sorted(font.chars, own);
            for (const std::size_t set : shared_anchors.anchored[fi][i])
                add_sorted(font.chars, shared[set].chars);
            for (const PlannedMember& m : family.members) {
                font.sources.push_back(source_of(m.data, sizes[i] * m.scale, plan.owned));
                if (m.data.builtin_default) font.ellipsis = 0x0085;
            }
            if (anchors[i]) {
                anchor = plan.fonts.size();
            } else if (anchor) {
                plan.borrows.push_back(
                    {plan.fonts.size(), *anchor, own, sizes[i] / plan.fonts[*anchor].size});
            }
            baked[fi][i] = plan.fonts.size();
            plan.fonts.push_back(std::move(font));
        }
    }
    for (const SharedBorrow& b : shared_anchors.borrows) {
        plan.borrows.push_back({baked[b.family][b.size], baked[b.anchor_family][b.anchor_size],
                                shared[b.set].chars, b.ratio});
    }
    return plan;
}

}  // namespace ondrel::gui
