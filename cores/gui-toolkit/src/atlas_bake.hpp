#pragma once

// The font atlas as plain data: what to bake (a plan the UI thread makes
// from the definitions), and what a bake made (the pixels and every baked
// font's glyphs). Baking touches no toolkit or ImGui state, so it runs on
// any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <imgui.h>

#include "ondrel/gui/fonts.hpp"

namespace ondrel::gui {

// An array from malloc. ImGui is given malloc and free as its allocator
// (install_atlas), so the atlas takes over what a bake made off the UI thread
// without copying it: the lookup tables alone run to megabytes.
template <typename T>
class HeapArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    HeapArray() = default;
    // Zeroed.
    explicit HeapArray(std::size_t n) {
        if (n == 0) return;
        data_ = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (data_ == nullptr) throw std::bad_alloc();
        size_ = n;
    }
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    HeapArray(HeapArray&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    HeapArray& operator=(HeapArray&& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        return *this;
    }
    ~HeapArray() { std::free(data_); }

    [[nodiscard]] T* data() { return data_; }
    [[nodiscard]] const T* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] T& operator[](std::size_t i) { return data_[i]; }
    [[nodiscard]] const T& operator[](std::size_t i) const { return data_[i]; }
    [[nodiscard]] T* begin() { return data_; }
    [[nodiscard]] T* end() { return data_ + size_; }
    // The caller frees it with free().
    [[nodiscard]] T* release() {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }

  private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// One font file's face rasterised into a baked font.
struct BakeSource {
    std::span<const std::uint8_t> bytes;
    std::uint32_t face = 0;
    float pixels = 0.0F;  // the height its ascender-to-descender line is scaled to
    int oversample = 2;   // horizontal samples
    bool pixel_snap = false;
    float offset_y = 0.0F;
};

// One family at one size. A character takes the first source that has it.
struct BakeFontPlan {
    FontFamily family = FontFamily::Proportional;
    std::string name;
    float size = 0.0F;
    std::size_t glyphs = 0;  // index of the family's glyph set
    std::vector<BakeSource> sources;
    std::vector<char32_t> chars;  // sorted, each once
    char16_t ellipsis = 0xFFFF;   // none: U+2026 where the font has it
};

// Glyphs a baked font takes from another, `ratio` times their size.
struct BakeBorrow {
    std::size_t to = 0;
    std::size_t from = 0;
    std::vector<char32_t> chars;
    float ratio = 1.0F;
};

struct BakePlan {
    std::vector<BakeFontPlan> fonts;
    std::vector<BakeBorrow> borrows;  // applied in order
    // Keeps data alive that the sources read and nobody else holds (the
    // toolkit's pixel font, decompressed).
    std::shared_ptr<const std::vector<std::uint8_t>> owned;
};

struct BakedGlyph {
    char16_t c = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

struct BakedFont {
    FontFamily family = FontFamily::Proportional;
    std::string name;
    float size = 0.0F;       // as asked
    float font_size = 0.0F;  // its first source's pixel height
    std::size_t glyphs = 0;  // index of the family's glyph set
    float ascent = 0.0F;
    float descent = 0.0F;
    char16_t ellipsis = 0xFFFF;
    std::vector<BakedGlyph> glyph_list;
    // As ImGui's ImFont holds them once its lookup tables are built: made
    // here, so that putting the atlas in use only copies them.
    HeapArray<ImFontGlyph> im_glyphs;
    HeapArray<float> index_advance;
    HeapArray<ImWchar> index_lookup;
    std::array<ImU8, sizeof(ImFont::Used4kPagesMap)> used_pages{};
    ImWchar fallback_char = 0;
    int fallback = -1;
    float fallback_advance = 0.0F;
};

// Rows of the baked anti-aliased lines, as ImGui's renderer samples them.
inline constexpr int kBakedLineRows = 64;

struct AtlasBake {
    int width = 0;
    int height = 0;
    HeapArray<std::uint8_t> pixels;  // coverage, one byte a pixel
    float white_u = 0.0F;
    float white_v = 0.0F;
    std::array<std::array<float, 4>, kBakedLineRows> lines{};
    std::vector<BakedFont> fonts;
};

// Bitmaps of glyphs already rasterised, by face, pixel size and character:
// a later bake that asks for them again copies them instead. Used by one
// thread at a time.
class GlyphCache {
  public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    struct Impl;
    [[nodiscard]] Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

struct BakeOptions {
    GlyphCache* cache = nullptr;  // none: rasterise everything
    std::size_t threads = 1;      // rasterising in parallel
    const std::atomic<bool>* stop = nullptr;
};

// Rasterises and packs the plan; nothing when stopped. The sources' bytes
// are read in place.
[[nodiscard]] std::optional<AtlasBake> bake_atlas(const BakePlan& plan, const BakeOptions& options);

}  // namespace ondrel::gui
