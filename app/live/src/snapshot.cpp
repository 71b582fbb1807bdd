#include "ondrel/live/snapshot.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "ondrel/platform/file_output.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::live {

namespace {

struct PngFailure {
    char message[256] = {};
    std::jmp_buf jump;
};

// Where the encoder's bytes go; the vector belongs to the caller of encode, so
// no longjmp ever skips its destructor.
struct PngSink {
    std::vector<std::uint8_t>* bytes = nullptr;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "");
    std::longjmp(failure->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // Raised outside the handler: a longjmp must not leave a live exception behind.
    if (!stored) png_error(png, "out of memory");
}

void on_png_flush(png_structp) {}

enum class Stage { header, data, done };

// Kept free of objects with destructors: libpng reports errors by longjmp.
Stage encode(PngSink& sink, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb,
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
    png_set_write_fn(png, &sink, on_png_write, on_png_flush);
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

// In the system's words, as a direct write to the target would have put it.
std::string cause_text(const platform::IoError& error) {
    if (error.os_error) return system_text(*error.os_error);
    if (error.kind == platform::IoErrorKind::is_a_directory) return system_text(EISDIR);
    if (error.kind == platform::IoErrorKind::permission_denied) return system_text(EACCES);
    return error.text;
}

// Failures that only writing the bytes out meets, not making the file.
bool failed_writing(const platform::IoError& error) {
    if (error.kind == platform::IoErrorKind::write_zero) return true;
    const int number = error.os_error.value_or(0);
    return number == ENOSPC || number == EDQUOT || number == EFBIG || number == EIO;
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
    std::vector<std::uint8_t> bytes;
    PngSink sink{&bytes};
    try {
        // Room for a picture that does not compress at all: no regrowth while
        // encoding, and pages never written cost nothing.
        bytes.reserve(rgb.size() + height + 4096);
    } catch (const std::bad_alloc&) {
        return tl::unexpected(std::string("PNG header: out of memory"));
    }
    PngFailure failure;
    const Stage stage = encode(sink, width, height, rgb.data(), failure);
    if (stage == Stage::header)
        return tl::unexpected(fmt::format("PNG header: {}", failure.message));
    if (stage == Stage::data) return tl::unexpected(fmt::format("PNG data: {}", failure.message));
    if (auto written = platform::write_file_atomic(path, bytes); !written) {
        if (failed_writing(written.error()))
            return tl::unexpected(fmt::format("PNG data: {}", cause_text(written.error())));
        return tl::unexpected(
            fmt::format("create PNG {}: {}", display_path(path), cause_text(written.error())));
    }
    return bytes.size();
}

}  // namespace ondrel::live
