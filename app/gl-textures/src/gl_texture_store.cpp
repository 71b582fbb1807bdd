#include "ondrel/gl_textures/gl_texture_store.hpp"

#include <GL/gl.h>

#include <vector>

#include "ondrel/live/watch_status.hpp"

namespace ondrel::gl_textures {

namespace {

// Leaves the GL state the GUI renderer relies on as it was found.
class SavedUnpackState {
  public:
    SavedUnpackState() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        // Rows of 640 × 3 bytes need no padding, but other sizes would.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~SavedUnpackState() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    }
    SavedUnpackState(const SavedUnpackState&) = delete;
    SavedUnpackState& operator=(const SavedUnpackState&) = delete;

  private:
    GLint texture_ = 0;
    GLint alignment_ = 4;
};

constexpr GLsizei kWidth = static_cast<GLsizei>(live::kFrameWidth);
constexpr GLsizei kHeight = static_cast<GLsizei>(live::kFrameHeight);

}  // namespace

bool is_camera_frame(const cameras::RgbImage& image) {
    return image.width == live::kFrameWidth && image.height == live::kFrameHeight &&
           image.rgb.size() == live::kFrameBytes;
}

GlTextureStore::~GlTextureStore() {
    for (const auto& [id, name] : names_) {
        const auto gl_name = static_cast<GLuint>(id);
        glDeleteTextures(1, &gl_name);
    }
}

cameras::TextureId GlTextureStore::create(const std::string& name, const cameras::RgbImage& image) {
    const SavedUnpackState saved;
    GLuint gl_name = 0;
    glGenTextures(1, &gl_name);
    glBindTexture(GL_TEXTURE_2D, gl_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const auto start = std::chrono::steady_clock::now();
    if (is_camera_frame(image)) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     image.rgb.data());
        ++stats_.uploads;
    } else {
        // Black rather than whatever the driver's fresh memory holds.
        const std::vector<std::uint8_t> black(live::kFrameBytes, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     black.data());
        ++stats_.rejected;
    }
    stats_.time += std::chrono::steady_clock::now() - start;
    names_.emplace(gl_name, name);
    return gl_name;
}

void GlTextureStore::update(cameras::TextureId id, const cameras::RgbImage& image) {
    if (!names_.contains(id)) return;
    if (!is_camera_frame(image)) {
        ++stats_.rejected;
        return;
    }
    const SavedUnpackState saved;
    const auto start = std::chrono::steady_clock::now();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE,
                    image.rgb.data());
    ++stats_.uploads;
    stats_.time += std::chrono::steady_clock::now() - start;
}

void GlTextureStore::release(cameras::TextureId id) {
    if (names_.erase(id) == 0) return;
    const auto gl_name = static_cast<GLuint>(id);
    glDeleteTextures(1, &gl_name);
}

}  // namespace ondrel::gl_textures
