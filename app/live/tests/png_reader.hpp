/*
 * Decodes a whole PNG file into packed 8-bit RGB, whatever colour type the file itself has, so
 * that a test can compare it byte for byte with the buffer it wrote.
 */
#pragma once

// Reads a PNG back for the tests through libpng's simplified API.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ondrel::live {

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

inline std::optional<DecodedPng> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Must be set before PNG_IMAGE_SIZE is used, which computes from it: 640x360 gives 691200
    // bytes.
    image.format = PNG_FORMAT_RGB;
    DecodedPng decoded;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

}  // namespace ondrel::live
