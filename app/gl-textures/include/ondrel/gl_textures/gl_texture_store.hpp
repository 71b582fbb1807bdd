#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ondrel/cameras/texture_store.hpp"

namespace ondrel::gl_textures {

// What uploading frames has cost so far.
struct UploadStats {
    std::uint64_t uploads = 0;   // pictures copied to the GPU
    std::uint64_t rejected = 0;  // pictures not of the camera frame's size
    std::chrono::nanoseconds time{0};
};

// Camera frames on the window's GPU: one RGB8 texture of the camera frame's
// size per camera, linear filtering, clamped to the edge, no mipmaps. The id
// is the GL texture name, which the GUI renderer binds as it is. Every call,
// the destructor included, needs the window's GL context current on the
// calling thread; the destructor deletes what is left, so the store must go
// before the context does.
class GlTextureStore final : public cameras::TextureStore {
  public:
    GlTextureStore() = default;
    ~GlTextureStore() override;
    GlTextureStore(const GlTextureStore&) = delete;
    GlTextureStore& operator=(const GlTextureStore&) = delete;

    // A picture of another size or with too few bytes is not uploaded: the
    // texture is created black, or keeps what it showed.
    [[nodiscard]] cameras::TextureId create(const std::string& name,
                                            const cameras::RgbImage& image) override;
    void update(cameras::TextureId id, const cameras::RgbImage& image) override;
    void release(cameras::TextureId id) override;

    [[nodiscard]] std::size_t live_count() const { return names_.size(); }
    [[nodiscard]] const UploadStats& stats() const { return stats_; }

  private:
    std::unordered_map<cameras::TextureId, std::string> names_;
    UploadStats stats_;
};

// Whether a picture is a whole camera frame: the frame's size and width ×
// height × 3 bytes.
[[nodiscard]] bool is_camera_frame(const cameras::RgbImage& image);

}  // namespace ondrel::gl_textures
