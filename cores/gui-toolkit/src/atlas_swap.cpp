#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include <imgui_internal.h>

#include "atlas_bake.hpp"
#include "context_state.hpp"
#include "font_baker.hpp"
#include "font_faces.hpp"

namespace ondrel::gui {

// Where a bake becomes the atlas in use: between frames, on the UI thread.
// The window draws a frame's lists before the next frame starts, so no
// glyph of a replaced atlas is drawn after it.

namespace {

std::size_t bake_threads() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

bool covers(const std::vector<char32_t>& baked, const std::vector<char32_t>& wanted) {
    return std::includes(baked.begin(), baked.end(), wanted.begin(), wanted.end());
}

}  // namespace

namespace {

void* heap_alloc(std::size_t size, void*) {
    return std::malloc(size);
}
void heap_free(void* p, void*) {
    std::free(p);
}

// Takes the array over: ImGui frees it with free().
template <typename T>
void adopt(ImVector<T>& to, HeapArray<T>& from) {
    to.clear();
    to.Size = to.Capacity = static_cast<int>(from.size());
    to.Data = from.release();
}

}  // namespace

void Context::State::install_atlas(AtlasBake& bake) {
    // ImGui's own allocator is malloc and free too; said here, because the
    // atlas takes over arrays made with malloc.
    ImGui::SetAllocatorFunctions(&heap_alloc, &heap_free, nullptr);
    ImFontAtlas& atlas = *imgui->IO.Fonts;
    atlas.Clear();
    fonts.clear();
    atlas.TexWidth = bake.width;
    atlas.TexHeight = bake.height;
    atlas.TexUvScale =
        ImVec2(1.0F / static_cast<float>(bake.width), 1.0F / static_cast<float>(bake.height));
    atlas.TexPixelsAlpha8 = bake.pixels.release();
    atlas.TexUvWhitePixel = ImVec2(bake.white_u, bake.white_v);
    for (std::size_t n = 0; n < bake.lines.size(); ++n) {
        const auto& l = bake.lines[n];
        atlas.TexUvLines[n] = ImVec4(l[0], l[1], l[2], l[3]);
    }
    atlas.TexReady = true;
    std::size_t glyph_count = 0;
    for (BakedFont& baked : bake.fonts) {
        ImFont* font = IM_NEW(ImFont)();
        font->FontSize = baked.font_size;
        font->ContainerAtlas = &atlas;
        font->Ascent = baked.ascent;
        font->Descent = baked.descent;
        font->EllipsisChar = static_cast<ImWchar>(baked.ellipsis);
        adopt(font->Glyphs, baked.im_glyphs);
        adopt(font->IndexAdvanceX, baked.index_advance);
        adopt(font->IndexLookup, baked.index_lookup);
        std::memcpy(font->Used4kPagesMap, baked.used_pages.data(), baked.used_pages.size());
        font->FallbackChar = baked.fallback_char;
        font->FallbackGlyph = baked.fallback >= 0 ? &font->Glyphs[baked.fallback] : nullptr;
        font->FallbackAdvanceX = baked.fallback_advance;
        font->DirtyLookupTables = false;
        glyph_count += static_cast<std::size_t>(font->Glyphs.Size);
        atlas.Fonts.push_back(font);
        fonts.push_back({baked.family, baked.name, baked.size, font, baked.glyphs});
    }
    imgui->IO.FontDefault =
        font_entry(FontId{default_size, FontFamily::Proportional, {}}, nullptr).font;
    std::size_t on_demand = 0;
    for (const auto& g : family_glyphs) on_demand += g->demand.size();
    ++atlas_builds;
    atlas_info = {bake.width,
                  bake.height,
                  static_cast<std::size_t>(bake.width) * static_cast<std::size_t>(bake.height),
                  fonts.size(),
                  glyph_count,
                  on_demand,
                  atlas_builds};
    fonts_changed = true;
}

void Context::State::bake_now() {
    const bool demand = admit_glyph_demand() || demand_dirty;
    std::vector<char32_t> extra = bakeable(required_glyphs);
    std::optional<AtlasBake> bake;
    if (ahead) {
        // Waited for even when it no longer fits: its thread ends here.
        std::optional<AtlasBake> early = ahead->atlas.get();
        if (!demand && ahead->definitions == definitions_version && covers(ahead->extra, extra)) {
            bake = std::move(early);
            extra = std::move(ahead->extra);
        }
        ahead.reset();
    }
    if (!bake) bake = bake_atlas(plan_fonts(extra), {nullptr, bake_threads(), nullptr});
    if (!bake) return;
    install_atlas(*bake);
    installed_generation = ++bake_generation;
    installed_definitions = definitions_version;
    installed_extra = std::move(extra);
    fonts_dirty = false;
    demand_dirty = false;
    // The background has the other languages to bake, if there are any.
    background_dirty = wanted_extra() != installed_extra;
}

void Context::State::start_ahead_bake() {
    if (ahead) (void)ahead->atlas.get();
    std::vector<char32_t> extra = bakeable(required_glyphs);
    BakePlan plan = plan_fonts(extra);
    // Beside the UI thread, which makes the window meanwhile.
    const std::size_t threads = std::max<std::size_t>(bake_threads() - 1, 1);
    ahead = AheadBake{std::async(std::launch::async,
                                 [plan = std::move(plan), threads] {
                                     return bake_atlas(plan, {nullptr, threads, nullptr});
                                 }),
                      definitions_version, std::move(extra)};
}

void Context::State::build_fonts() {
    // Rasterising the definitions waits for the first frame; until then (a
    // measure before it) the pixel font alone.
    BakePlan plan;
    plan.owned = pixel_font_data();
    BakeFontPlan font{FontFamily::Proportional, {}, default_size, 0, {}, {}, 0x0085};
    for (char32_t c = 0x20; c < 0x7F; ++c) font.chars.push_back(c);
    font.sources.push_back({*plan.owned, 0, default_size, 1, true, 1.0F});
    plan.fonts.push_back(std::move(font));
    if (family_glyphs.empty()) {
        auto glyphs = std::make_shared<FamilyGlyphs>();
        glyphs->builtin = true;
        family_glyphs.push_back(glyphs);
    }
    if (auto bake = bake_atlas(plan, {nullptr, 1, nullptr})) install_atlas(*bake);
    fonts_dirty = true;
}

bool Context::State::lacks_required_glyphs() const {
    return !covers(installed_extra, bakeable(required_glyphs));
}

void Context::State::submit_background_bake() {
    if (!baker) {
        // Beside the UI thread, whose frames keep one core.
        baker = std::make_shared<FontBaker>(repaint, std::max<std::size_t>(bake_threads() - 1, 1));
    }
    std::vector<char32_t> extra = wanted_extra();
    BakeJob job{plan_fonts(extra), ++bake_generation, definitions_version, std::move(extra)};
    baker->submit(std::move(job));
    background_dirty = false;
    demand_dirty = false;
}

std::vector<char32_t> Context::State::wanted_extra() const {
    std::vector<char32_t> extra = extra_glyphs;
    extra.insert(extra.end(), required_glyphs.begin(), required_glyphs.end());
    return bakeable(std::move(extra));
}

void Context::State::ensure_fonts() {
    // The atlas is locked while a frame runs: changes wait for the next one.
    if (imgui->IO.Fonts->Locked) return;
    if (baker) {
        if (auto done = baker->take_finished(); done && done->generation > installed_generation &&
                                                done->definitions == definitions_version) {
            install_atlas(done->atlas);
            installed_generation = done->generation;
            installed_definitions = done->definitions;
            installed_extra = std::move(done->extra);
        }
    }
    if (admit_glyph_demand()) demand_dirty = background_dirty = true;
    if (fonts_dirty || installed_definitions != definitions_version || lacks_required_glyphs())
        bake_now();
    // Extra characters changed back to what is baked need no bake.
    if (background_dirty && !demand_dirty && wanted_extra() == installed_extra)
        background_dirty = false;
    if (background_dirty) submit_background_bake();
}

void Context::State::finish_fonts() {
    if (imgui->IO.Fonts->Locked) return;
    ensure_fonts();
    if (baker) baker->wait_idle();
    ensure_fonts();
}

}  // namespace ondrel::gui
