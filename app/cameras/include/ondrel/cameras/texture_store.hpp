#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ondrel::cameras {

using TextureId = std::uint64_t;

// An opaque RGB picture, 3 bytes a pixel, rows top to bottom without gaps.
struct RgbImage {
    std::span<const std::uint8_t> rgb;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Where camera frames are shown. The window supplies one on the GPU (linear
// filtering, clamp to edge, no mipmaps); tests supply their own.
class TextureStore {
  public:
    virtual ~TextureStore() = default;
    [[nodiscard]] virtual TextureId create(const std::string& name, const RgbImage& image) = 0;
    // Replaces the content of an existing texture; its id stays the same.
    virtual void update(TextureId id, const RgbImage& image) = 0;
    virtual void release(TextureId id) = 0;
};

}  // namespace ondrel::cameras
