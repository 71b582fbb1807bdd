#include "ondrel/live/snapshot.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "ondrel/text/utf8.hpp"

namespace ondrel::live {

namespace {

struct PngFailure {
    char message[256] = {};
    std::jmp_buf jump;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "");
    std::longjmp(failure->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

enum class Stage { header, data, done };

// Kept free of objects with destructors: libpng reports errors by longjmp.
Stage encode(std::FILE* file, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb,
             PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return Stage::header;
    }
    png_infop info = png_create_info_struct(png);
    volatile Stage stage = Stage::header;
    if (info == nullptr || setjmp(failure.jump) != 0) {
        if (info == nullptr)
            std::snprintf(failure.message, sizeof failure.message, "out of memory");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return stage;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Camera pictures gain little from harder compression; speed matters more.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    stage = Stage::data;
    for (std::uint32_t row = 0; row < height; ++row) {
        png_write_row(png, rgb + std::size_t{row} * width * 3);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return Stage::done;
}

std::string system_text(int error) {
    return std::error_code(error, std::system_category()).message();
}

}  // namespace

std::string display_path(const std::filesystem::path& path) {
    return text::decode_utf8_lossy(path.native());
}

tl::expected<std::uint64_t, std::string> write_png_snapshot(const std::filesystem::path& path,
                                                            std::uint32_t width,
                                                            std::uint32_t height,
                                                            std::span<const std::uint8_t> rgb) {
    if (rgb.size() != std::size_t{width} * height * 3 || width == 0 || height == 0) {
        return tl::unexpected(std::string("PNG header: image size does not match its pixels"));
    }
    const auto parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error) return tl::unexpected(fmt::format("create snapshot dir: {}", error.message()));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return tl::unexpected(
            fmt::format("create PNG {}: {}", display_path(path), system_text(errno)));
    }
    std::vector<char> buffer(8192);  // outlives the stream, as setvbuf needs
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    PngFailure failure;
    const Stage stage = encode(file, width, height, rgb.data(), failure);
    // A failed flush on close means the picture is not on disk whole.
    const bool flushed = std::fflush(file) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (stage == Stage::header)
        return tl::unexpected(fmt::format("PNG header: {}", failure.message));
    if (stage == Stage::data) return tl::unexpected(fmt::format("PNG data: {}", failure.message));
    if (!flushed || !closed) {
        return tl::unexpected(
            fmt::format("PNG data: {}", system_text(flushed ? EIO : flush_error)));
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace ondrel::live
