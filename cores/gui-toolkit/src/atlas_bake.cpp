/*
 * Turns a plan of fonts into one coverage texture and the glyph tables ImGui draws from.
 * Characters are first reduced to distinct slots shared between fonts; the slots are measured in
 * parallel, packed with a few fixed rectangles, then rasterised straight into the atlas. The
 * fonts' glyph lists are made from the slots, borrowed glyphs join them, and the lookup tables
 * come last because they need the final lists. A cache carries bitmaps from one bake to the next,
 * and a stop request is noticed between the main stages and between chunks of parallel work.
 */
#include "atlas_bake.hpp"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace ondrel::gui {

// The atlas follows the arithmetic of ImGui's own stb_truetype builder, so
// that every glyph's metrics, and with them every text width, stay as they
// were when ImGui baked it.

namespace {

// Empty pixels to the left of and above a rectangle's content, so that filtered sampling at its
// border does not pick up a neighbour.
constexpr int kPadding = 1;
constexpr int kMaxHeight = 32 * 1024;
// ImGui's IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 2 by + 1.
constexpr int kLinesWidth = kBakedLineRows + 1;

float truncated(float f) {
    return static_cast<float>(static_cast<int>(f));
}
// Differs from std::round below zero, because the cast cuts toward zero: -2.75 gives -2, not -3.
float rounded(float f) {
    return truncated(f + 0.5F);
}

// A font is known by the address of its bytes, not by their contents, so the same file loaded
// twice gets separate bitmaps. The oversampling is part of the key because it changes the bitmap's
// width.
struct GlyphKey {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t face = 0;
    float pixels = 0.0F;
    int oversample = 0;
    char32_t c = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::uint32_t pixels = 0;
        std::memcpy(&pixels, &k.pixels, sizeof pixels);
        std::size_t h = std::hash<const void*>{}(k.bytes);
        for (const std::size_t v : {std::size_t{k.face}, std::size_t{pixels},
                                    static_cast<std::size_t>(k.oversample), std::size_t{k.c}})
            h = h * 1000003U ^ v;
        return h;
    }
};

// A rasterised glyph as stb_truetype's packer describes it.
struct GlyphBitmap {
    // Counts oversampled columns, while the offsets and the advance below are in pixels of the
    // drawn text: at oversample 2 a bitmap 15 columns wide covers 7.5 pixels.
    int width = 0;
    int height = 0;
    float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0;
    float advance = 0;
    std::vector<std::uint8_t> pixels;  // width x height, empty until rasterised
};

struct Face {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t face = 0;
    stbtt_fontinfo info{};
    bool ok = false;
};

// One rectangle of the atlas: a glyph bitmap shared by every font that draws
// that character from the same face at the same pixel size.
struct Slot {
    GlyphKey key;
    const Face* face = nullptr;
    int glyph = 0;
    float scale = 0.0F;
    GlyphBitmap bitmap;
    // The bitmap came out of the cache with its pixels, so it is neither measured nor rasterised
    // again.
    bool cached = false;
    int x = 0;
    int y = 0;
    bool packed = false;
};

struct Placed {
    std::size_t slot = 0;
    // Index into the font's sources. It is kept beside the slot because the vertical offset and
    // pixel snapping belong to the source and are not part of the key that fonts share.
    std::size_t source = 0;
};

// Runs `work(i)` for every i below `count`, on the caller's thread and up to
// `threads - 1` more, in chunks; stops early once `stopped()`.
template <typename Work, typename Stopped>
void parallel_for(std::size_t count, std::size_t threads, Work work, Stopped stopped) {
    constexpr std::size_t kChunk = 64;
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (;;) {
            if (stopped()) return;
            // Claims a range no other thread gets: with 150 items the claims start at 0, 64 and
            // 128, and the next one, 192, ends the loop.
            const std::size_t begin = next.fetch_add(kChunk);
            if (begin >= count) return;
            for (std::size_t i = begin; i < std::min(begin + kChunk, count); ++i) work(i);
        }
    };
    // A helper is started only per 256 items, since a thread costs more than a little work saves:
    // 1000 items with 8 threads allowed start 3 helpers, 200 items start none.
    const std::size_t helpers = std::min(threads > 0 ? threads - 1 : 0, count / (4 * kChunk));
    std::vector<std::thread> pool;
    try {
        for (std::size_t i = 0; i < helpers; ++i) pool.emplace_back(run);
    } catch (const std::system_error&) {
        // Fewer helpers: the caller's thread does the rest.
    }
    run();
    // The helpers use `next`, `work` and `stopped` from this frame, so they must end before it
    // does. `work` must not throw, as an exception leaving a helper ends the program.
    for (std::thread& t : pool) t.join();
}

// What ImFont::BuildLookupTable makes of the glyphs: the glyphs with a tab
// (four spaces wide), the advance and glyph of every character up to the
// largest, the 4K pages in use, and the fallback (the missing-glyph box).
void build_lookup(BakedFont& font) {
    std::vector<ImFontGlyph> glyphs;
    glyphs.reserve(font.glyph_list.size() + 1);
    int max_codepoint = 0;
    for (const BakedGlyph& g : font.glyph_list) {
        ImFontGlyph& out = glyphs.emplace_back();
        out.Colored = 0;
        out.Visible = (g.x0 != g.x1) && (g.y0 != g.y1) ? 1 : 0;
        out.Codepoint = g.c;
        out.AdvanceX = g.advance;
        out.X0 = g.x0;
        out.Y0 = g.y0;
        out.X1 = g.x1;
        out.Y1 = g.y1;
        out.U0 = g.u0;
        out.V0 = g.v0;
        out.U1 = g.u1;
        out.V1 = g.v1;
        max_codepoint = std::max(max_codepoint, static_cast<int>(g.c));
    }
    // Both tables are indexed by the character itself, so their length follows the largest one: a
    // font reaching U+FFFD needs 65534 entries, however few glyphs it has.
    const auto size = static_cast<std::size_t>(max_codepoint) + 1;
    font.index_advance = HeapArray<float>(size);
    font.index_lookup = HeapArray<ImWchar>(size);
    std::fill(font.index_advance.begin(), font.index_advance.end(), -1.0F);
    std::fill(font.index_lookup.begin(), font.index_lookup.end(), static_cast<ImWchar>(-1));
    const auto index = [&](std::size_t at) {
        const std::size_t c = glyphs[at].Codepoint;
        font.index_advance[c] = glyphs[at].AdvanceX;
        font.index_lookup[c] = static_cast<ImWchar>(at);
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        index(i);
        const std::size_t page = glyphs[i].Codepoint / 4096;
        // One bit per page of 4096 characters: U+4E00 lies in page 4, which is bit 4 of byte 0.
        font.used_pages[page >> 3] |= static_cast<ImU8>(1U << (page & 7));
    }
    const auto find = [&](char32_t c) -> ImFontGlyph* {
        if (c >= font.index_lookup.size() || font.index_lookup[c] == static_cast<ImWchar>(-1))
            return nullptr;
        return &glyphs[font.index_lookup[c]];
    };
    if (const ImFontGlyph* space = find(U' ')) {
        // Index 9 fits the tables because a font with a space has at least 33 entries. Indexing
        // the new glyph also overrides a tab the font brought itself.
        ImFontGlyph tab = *space;
        tab.Codepoint = '\t';
        tab.AdvanceX *= 4.0F;
        glyphs.push_back(tab);
        index(glyphs.size() - 1);
    }
    for (const char32_t c : {U' ', U'\t'}) {
        if (ImFontGlyph* g = find(c)) g->Visible = 0;
    }
    // The first of these the font holds stands in for missing characters. The box is normally
    // there; the others matter when it found no room in the atlas.
    for (const char32_t c : {kMissingGlyphBox, U'\uFFFD', U'?', U' '}) {
        if (find(c) == nullptr) continue;
        font.fallback_char = static_cast<ImWchar>(c);
        font.fallback = font.index_lookup[c];
        break;
    }
    if (font.fallback >= 0) {
        font.fallback_advance = glyphs[static_cast<std::size_t>(font.fallback)].AdvanceX;
        // Gives characters without a glyph the fallback's width, so measured text matches what is
        // drawn. index_lookup keeps its mark for them, so they can still be told apart.
        for (float& advance : font.index_advance) {
            if (advance < 0.0F) advance = font.fallback_advance;
        }
    }
    font.im_glyphs = HeapArray<ImFontGlyph>(glyphs.size());
    std::copy(glyphs.begin(), glyphs.end(), font.im_glyphs.begin());
}

}  // namespace

struct GlyphCache::Impl {
    std::unordered_map<GlyphKey, GlyphBitmap, GlyphKeyHash> bitmaps;
};

GlyphCache::GlyphCache() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
GlyphCache::~GlyphCache() = default;

std::optional<AtlasBake> bake_atlas(const BakePlan& plan, const BakeOptions& options) {
    const auto stopped = [&] {
        // Relaxed is enough: the flag publishes no other data, and seeing it a little late only
        // costs some extra work.
        return options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
    };
    GlyphCache::Impl* cache = options.cache != nullptr ? &options.cache->impl() : nullptr;

    // The faces, each read once.
    std::vector<std::unique_ptr<Face>> faces;
    // The faces sit behind unique_ptr so that the pointers kept in the slots survive the vector
    // growing. A face that cannot be opened is kept too, with `ok` false, and is not tried again.
    const auto face_of = [&](const BakeSource& s) -> const Face* {
        for (const auto& f : faces) {
            if (f->bytes == s.bytes.data() && f->face == s.face) return f.get();
        }
        auto f = std::make_unique<Face>();
        f->bytes = s.bytes.data();
        f->face = s.face;
        const int offset = stbtt_GetFontOffsetForIndex(s.bytes.data(), static_cast<int>(s.face));
        f->ok = offset >= 0 && stbtt_InitFont(&f->info, s.bytes.data(), offset) != 0;
        faces.push_back(std::move(f));
        return faces.back().get();
    };

    // Every font's characters, each from the first source that has it.
    std::vector<Slot> slots;
    // Holds indices rather than pointers, since `slots` may move its elements as it grows.
    std::unordered_map<GlyphKey, std::size_t, GlyphKeyHash> slot_of;
    std::vector<std::vector<std::pair<char32_t, Placed>>> placed(plan.fonts.size());
    for (std::size_t fi = 0; fi < plan.fonts.size(); ++fi) {
        const BakeFontPlan& font = plan.fonts[fi];
        std::vector<const Face*> source_faces;
        for (const BakeSource& s : font.sources) source_faces.push_back(face_of(s));
        for (const char32_t c : font.chars) {
            for (std::size_t si = 0; si < font.sources.size(); ++si) {
                const Face* face = source_faces[si];
                if (!face->ok) continue;
                const int glyph = stbtt_FindGlyphIndex(&face->info, static_cast<int>(c));
                // Glyph 0 means the face lacks the character, so the next source is asked. A
                // character no source has gets no entry and is drawn with the fallback.
                if (glyph == 0) continue;
                const BakeSource& s = font.sources[si];
                const GlyphKey key{s.bytes.data(), s.face, s.pixels, s.oversample, c};
                auto [it, added] = slot_of.try_emplace(key, slots.size());
                if (added) slots.push_back({key, face, glyph, 0.0F, {}, false, 0, 0, false});
                placed[fi].push_back({c, {it->second, si}});
                break;
            }
        }
    }
    if (stopped()) return std::nullopt;

    // Their boxes, from the cache or measured as stb_truetype's packer does
    // (for outlines in CFF that means running the glyph's program).
    for (Slot& slot : slots) {
        slot.scale = stbtt_ScaleForPixelHeight(&slot.face->info, slot.key.pixels);
        if (cache == nullptr) continue;
        const auto it = cache->bitmaps.find(slot.key);
        if (it == cache->bitmaps.end()) continue;
        // Moved rather than copied, which works because slot keys are distinct and an entry is
        // wanted at most once. The bitmaps go back at the end of the bake; one stopped before that
        // loses them, and the next bake rasterises them again.
        slot.bitmap = std::move(it->second);
        cache->bitmaps.erase(it);
        slot.cached = true;
    }
    const auto measure = [&](std::size_t i) {
        Slot& slot = slots[i];
        if (slot.cached) return;
        const int h_over = slot.key.oversample;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&slot.face->info, slot.glyph,
                                        slot.scale * static_cast<float>(h_over), slot.scale, 0.0F,
                                        0.0F, &x0, &y0, &x1, &y1);
        int advance = 0;
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&slot.face->info, slot.glyph, &advance, &lsb);
        GlyphBitmap& b = slot.bitmap;
        // The horizontal filter smears each sample over h_over columns, so the bitmap needs h_over
        // - 1 more. At oversample 2 a box from 1 to 15 becomes 15 columns wide; a space, whose box
        // is empty, gets width 1 and height 0.
        b.width = x1 - x0 + h_over - 1;
        b.height = y1 - y0;
        const float recip_h = 1.0F / static_cast<float>(h_over);
        // Shifts the glyph back by the filter's delay, -0.25 pixels at oversample 2 and none at 1.
        // With x0 = 1 and width 15, xoff is 0.25 and xoff2 is 7.75.
        const float sub_x = static_cast<float>(-(h_over - 1)) / (2.0F * static_cast<float>(h_over));
        const float sub_y = -0.0F;
        b.advance = slot.scale * static_cast<float>(advance);
        b.xoff = static_cast<float>(x0) * recip_h + sub_x;
        b.yoff = static_cast<float>(y0) * 1.0F + sub_y;
        b.xoff2 = static_cast<float>(x0 + b.width) * recip_h + sub_x;
        b.yoff2 = static_cast<float>(y0 + b.height) * 1.0F + sub_y;
    };
    parallel_for(slots.size(), options.threads, measure, stopped);
    if (stopped()) return std::nullopt;
    if (cache != nullptr) cache->bitmaps.clear();  // what this bake did not use

    // The rectangles: the white pixel, the baked lines, a box per font, the
    // glyphs. The width as ImGui picks it from the glyphs' surface.
    struct Box {
        int width = 0;
        int height = 0;
        float advance = 0.0F;
    };
    std::vector<Box> boxes;
    for (const BakeFontPlan& font : plan.fonts) {
        // At size 13 the advance is 8 and the box 6 by 9. The minimums keep a tiny font's box at
        // least 3 by 4, so that it still has a hollow inside.
        const float advance = std::max(std::round(font.size * 0.6F), 4.0F);
        boxes.push_back({std::max(static_cast<int>(advance) - 2, 3),
                         std::max(static_cast<int>(std::round(font.size * 0.72F)), 4), advance});
    }
    std::vector<stbrp_rect> rects;
    const auto add_rect = [&](int w, int h) {
        stbrp_rect r{};
        r.id = static_cast<int>(rects.size());
        r.w = w + kPadding;
        r.h = h + kPadding;
        rects.push_back(r);
    };
    // The order of these calls fixes the ids looked up later: 0 is the white pixel, 1 the line
    // rows, 2 + fi the box of font fi, and first_glyph + i slot i. With 3 fonts the glyphs start
    // at id 5.
    add_rect(2, 2);
    add_rect(kLinesWidth, kBakedLineRows);
    for (const Box& b : boxes) add_rect(b.width, b.height);
    const std::size_t first_glyph = rects.size();
    double surface = 0.0;
    for (const Slot& slot : slots) {
        add_rect(slot.bitmap.width, slot.bitmap.height);
        surface += static_cast<double>(rects.back().w) * rects.back().h;
    }
    const int surface_sqrt = static_cast<int>(std::sqrt(surface)) + 1;
    // A glyph surface of 600000 pixels has a root of 775 here, above 1024 * 0.7 = 716.8, so the
    // width is 1024. The height is whatever the packing then uses.
    const int width = surface_sqrt >= 4096 * 0.7   ? 4096
                      : surface_sqrt >= 2048 * 0.7 ? 2048
                      : surface_sqrt >= 1024 * 0.7 ? 1024
                                                   : 512;
    // One node per column lets the packer place rectangles to the exact pixel; with fewer it may
    // round widths up.
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
    stbrp_context packer{};
    stbrp_init_target(&packer, width - kPadding, kMaxHeight - kPadding, nodes.data(),
                      static_cast<int>(nodes.size()));
    stbrp_pack_rects(&packer, rects.data(), static_cast<int>(rects.size()));
    int height = 0;
    for (const stbrp_rect& r : rects) {
        if (r.was_packed != 0) height = std::max(height, r.y + r.h);
    }
    // Leaves an empty row under the lowest content, as rectangles carry padding only above and to
    // the left. It also keeps the start address of a glyph of height 0 inside the pixels.
    height += 1;
    if (stopped()) return std::nullopt;

    AtlasBake out;
    out.width = width;
    out.height = height;
    out.pixels =
        HeapArray<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const float u_scale = 1.0F / static_cast<float>(width);
    const float v_scale = 1.0F / static_cast<float>(height);
    const auto pixel = [&](int x, int y) -> std::uint8_t& {
        return out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
    };
    // Rectangles are sorted by the packer; find each by its id.
    std::vector<const stbrp_rect*> by_id(rects.size());
    for (const stbrp_rect& r : rects) by_id[static_cast<std::size_t>(r.id)] = &r;

    const stbrp_rect& white = *by_id[0];
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) pixel(white.x + kPadding + x, white.y + kPadding + y) = 0xFF;
    }
    // The centre of a solid pixel, so that filtering reads full coverage.
    out.white_u = (static_cast<float>(white.x + kPadding) + 0.5F) * u_scale;
    out.white_v = (static_cast<float>(white.y + kPadding) + 0.5F) * v_scale;
    // As ImGui draws them: a row per width, its pixels solid between two
    // empty ones.
    const stbrp_rect& lines = *by_id[1];
    for (int n = 0; n < kBakedLineRows; ++n) {
        const int x = lines.x + kPadding;
        const int y = lines.y + kPadding + n;
        // Centres the n solid pixels. For n = 3 they are columns 31 to 33, and the coordinates run
        // from 30 to 35 to take in one empty column on either side, which gives the line its soft
        // edges.
        const int pad_left = (kLinesWidth - n) / 2;
        for (int i = 0; i < n; ++i) pixel(x + pad_left + i, y) = 0xFF;
        const float u0 = static_cast<float>(x + pad_left - 1) * u_scale;
        const float u1 = static_cast<float>(x + pad_left + n + 1) * u_scale;
        const float v =
            (static_cast<float>(y) * v_scale + static_cast<float>(y + 1) * v_scale) * 0.5F;
        out.lines[static_cast<std::size_t>(n)] = {u0, v, u1, v};
    }

    // Rasterised in place, in parallel over disjoint rectangles.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const stbrp_rect& r = *by_id[first_glyph + i];
        slots[i].packed = r.was_packed != 0;
        slots[i].x = r.x + kPadding;
        slots[i].y = r.y + kPadding;
    }
    const auto rasterise = [&](std::size_t i) {
        Slot& slot = slots[i];
        if (!slot.packed) return;
        GlyphBitmap& b = slot.bitmap;
        std::uint8_t* at = &pixel(slot.x, slot.y);
        if (slot.cached) {
            // Copied row by row because cached rows are packed tightly, while rows in the atlas
            // are `width` bytes apart.
            for (int y = 0; y < b.height; ++y) {
                std::memcpy(at + static_cast<std::ptrdiff_t>(y) * width,
                            b.pixels.data() + static_cast<std::ptrdiff_t>(y) * b.width,
                            static_cast<std::size_t>(b.width));
            }
            return;
        }
        if (b.width <= 0 || b.height <= 0) return;
        float sub_x = 0.0F;
        float sub_y = 0.0F;
        const int h_over = slot.key.oversample;
        // Must use the same scale and oversampling as `measure`, which sized the rectangle. The
        // shifts returned in sub_x and sub_y are ignored because `measure` already put them into
        // the offsets.
        stbtt_MakeGlyphBitmapSubpixelPrefilter(&slot.face->info, at, b.width, b.height, width,
                                               slot.scale * static_cast<float>(h_over), slot.scale,
                                               0.0F, 0.0F, h_over, 1, &sub_x, &sub_y, slot.glyph);
    };
    parallel_for(slots.size(), options.threads, rasterise, stopped);
    if (stopped()) return std::nullopt;

    // Each font's glyphs, placed on its baseline as ImGui places them.
    for (std::size_t fi = 0; fi < plan.fonts.size(); ++fi) {
        const BakeFontPlan& font = plan.fonts[fi];
        BakedFont& baked = out.fonts.emplace_back();
        baked.family = font.family;
        baked.name = font.name;
        baked.size = font.size;
        baked.glyphs = font.glyphs;
        baked.ellipsis = font.ellipsis;
        if (!font.sources.empty()) {
            const BakeSource& first = font.sources.front();
            baked.font_size = first.pixels;
            const Face* face = face_of(first);
            if (face->ok) {
                const float scale = stbtt_ScaleForPixelHeight(&face->info, first.pixels);
                int ascent = 0;
                int descent = 0;
                int gap = 0;
                stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
                // One is added away from zero before cutting: 10.2 becomes 11 and a descent of
                // -2.6 becomes -3, but a whole 10.0 also becomes 11. Without a usable first face
                // both stay 0.
                baked.ascent =
                    truncated(static_cast<float>(ascent) * scale + (ascent > 0 ? 1.0F : -1.0F));
                baked.descent =
                    truncated(static_cast<float>(descent) * scale + (descent > 0 ? 1.0F : -1.0F));
            }
        }
        const float baseline = rounded(baked.ascent);
        baked.glyph_list.reserve(placed[fi].size() + 1);
        for (const auto& [c, at] : placed[fi]) {
            const Slot& slot = slots[at.slot];
            if (!slot.packed) continue;
            const BakeSource& s = font.sources[at.source];
            const GlyphBitmap& b = slot.bitmap;
            // Bitmap offsets are relative to the baseline and negative above it; this makes them
            // relative to the top of the line. With the baseline at 11, a yoff of -9 becomes 2.
            const float off_y = s.offset_y + baseline;
            // The plan must hold no character above U+FFFF, since it is narrowed to 16 bits here.
            // Pixel snapping rounds only the advance, 6.6 to 7, and leaves the outline's position
            // alone.
            baked.glyph_list.push_back({static_cast<char16_t>(c), b.xoff, b.yoff + off_y, b.xoff2,
                                        b.yoff2 + off_y, static_cast<float>(slot.x) * u_scale,
                                        static_cast<float>(slot.y) * v_scale,
                                        static_cast<float>(slot.x + b.width) * u_scale,
                                        static_cast<float>(slot.y + b.height) * v_scale,
                                        s.pixel_snap ? rounded(b.advance) : b.advance});
        }
        // The missing-glyph box: a hollow rectangle the size of a capital,
        // standing on the baseline.
        const Box& box = boxes[fi];
        const stbrp_rect& r = *by_id[2 + fi];
        if (r.was_packed != 0) {
            const int x = r.x + kPadding;
            const int y = r.y + kPadding;
            for (int dy = 0; dy < box.height; ++dy) {
                for (int dx = 0; dx < box.width; ++dx) {
                    const bool edge =
                        dx == 0 || dy == 0 || dx == box.width - 1 || dy == box.height - 1;
                    pixel(x + dx, y + dy) = edge ? 0xFF : 0;
                }
            }
            // Appended after the font's own glyphs, so the lookup prefers it should a source have
            // the same character. At size 13 with the baseline at 11 it spans x 1 to 7 and y 2 to
            // 11.
            baked.glyph_list.push_back(
                {static_cast<char16_t>(kMissingGlyphBox), 1.0F,
                 baseline - static_cast<float>(box.height), 1.0F + static_cast<float>(box.width),
                 baseline, static_cast<float>(x) * u_scale, static_cast<float>(y) * v_scale,
                 static_cast<float>(x + box.width) * u_scale,
                 static_cast<float>(y + box.height) * v_scale, box.advance});
        }
    }

    // Borrowed glyphs: the same bitmaps, scaled, on the borrower's baseline.
    for (const BakeBorrow& borrow : plan.borrows) {
        BakedFont& to = out.fonts[borrow.to];
        const BakedFont& from = out.fonts[borrow.from];
        const float from_base = std::round(from.ascent);
        const float to_base = std::round(to.ascent);
        const float r = borrow.ratio;
        // A glyph the borrower already has, its own or from an earlier borrow, is kept. The search
        // below needs borrow.chars to be sorted.
        std::vector<char16_t> have;
        for (const BakedGlyph& g : to.glyph_list) have.push_back(g.c);
        std::sort(have.begin(), have.end());
        std::vector<BakedGlyph> added;
        for (const BakedGlyph& g : from.glyph_list) {
            if (!std::binary_search(borrow.chars.begin(), borrow.chars.end(), char32_t{g.c}) ||
                std::binary_search(have.begin(), have.end(), g.c))
                continue;
            // Scaled about the baseline, not the top of the line, so that borrowed and own glyphs
            // stand level: a top of 2 over a baseline of 11, at ratio 0.9 onto a baseline of 10,
            // lands at 1.9. The texture coordinates stay, as no pixels are added.
            added.push_back({g.c, g.x0 * r, (g.y0 - from_base) * r + to_base, g.x1 * r,
                             (g.y1 - from_base) * r + to_base, g.u0, g.v0, g.u1, g.v1,
                             g.advance * r});
        }
        to.glyph_list.insert(to.glyph_list.end(), added.begin(), added.end());
    }

    for (BakedFont& font : out.fonts) build_lookup(font);

    // What this bake rasterised, for the next one.
    if (cache != nullptr) {
        // Bitmaps taken from the cache are returned as they are; new ones are first copied out of
        // the atlas. This moves the bitmaps away, so it has to follow the glyph lists, which read
        // their sizes and offsets.
        for (Slot& slot : slots) {
            // Without a place in the atlas the glyph was not rasterised, so there are no pixels to
            // copy out.
            if (!slot.packed) continue;
            GlyphBitmap& b = slot.bitmap;
            if (!slot.cached) {
                b.pixels.resize(static_cast<std::size_t>(std::max(b.width, 0)) *
                                static_cast<std::size_t>(std::max(b.height, 0)));
                for (int y = 0; y < b.height; ++y) {
                    std::memcpy(b.pixels.data() + static_cast<std::ptrdiff_t>(y) * b.width,
                                &pixel(slot.x, slot.y + y), static_cast<std::size_t>(b.width));
                }
            }
            cache->bitmaps.emplace(slot.key, std::move(b));
        }
    }
    return out;
}

}  // namespace ondrel::gui
