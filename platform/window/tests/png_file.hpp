/*
 * Writes an RGBA image to a PNG file through libpng, with eight bits a channel, and returns
 * whether that worked.
 */
#pragma once

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "ondrel/window/native_window.hpp"

namespace ondrel::window {

// Screenshots of the test windows, for looking at by eye.
inline bool write_png(const std::filesystem::path& path, const RgbaImage& img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On an error libpng jumps back to this point with a non-zero result, so the cleanup for a
    // failed write is here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        // Rows are packed without padding; the size_t keeps the product from overflowing 32 bits.
        png_write_row(png, img.pixels.data() + std::size_t{y} * img.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0;
}

}  // namespace ondrel::window
