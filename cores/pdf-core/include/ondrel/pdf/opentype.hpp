#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::pdf {

struct FontReadError {
    std::string message;
    friend bool operator==(const FontReadError&, const FontReadError&) = default;
};

struct FontTable {
    std::array<char, 4> tag{};
    std::span<const std::uint8_t> bytes;
};

// One face of an OpenType or TrueType file (or of a collection), read without
// copying: every span points into the file's bytes, which must outlive it.
struct OpenTypeFace {
    std::span<const std::uint8_t> file;
    std::vector<FontTable> tables;
    std::uint16_t units_per_em = 0;
    std::array<std::int16_t, 4> bounding_box{};  // xMin, yMin, xMax, yMax
    std::uint16_t glyph_count = 0;
    // The Unicode character maps (platform 0, platform 3 with encoding 1 or 10)
    // in the table's own order.
    std::vector<std::span<const std::uint8_t>> unicode_maps;
};

// Number of faces: 1 for a plain font file, the count of a collection.
[[nodiscard]] tl::expected<std::uint32_t, FontReadError> count_faces(
    std::span<const std::uint8_t> file);

// Reads the head, maxp and cmap structure of one face; failure when the file is
// not a font or the tables a face needs are missing or cut off.
[[nodiscard]] tl::expected<OpenTypeFace, FontReadError> read_face(
    std::span<const std::uint8_t> file, std::uint32_t face_index = 0);

// The index of the face whose PostScript name is the given one.
[[nodiscard]] tl::expected<std::uint32_t, FontReadError> find_face_by_postscript_name(
    std::span<const std::uint8_t> file, std::string_view postscript_name);

[[nodiscard]] std::optional<std::span<const std::uint8_t>> find_table(const OpenTypeFace& face,
                                                                      std::string_view tag);

// The glyph of a character through the first Unicode map that has one
// (formats 0, 2, 4, 6, 10, 12, 13); none for glyph 0 everywhere.
[[nodiscard]] std::optional<std::uint16_t> glyph_for(const OpenTypeFace& face, char32_t character);

// Horizontal advance from hmtx, in font units.
[[nodiscard]] std::optional<std::uint16_t> advance_width(const OpenTypeFace& face,
                                                         std::uint16_t glyph);

// Vertical metrics in font units. Ascender and descender follow the OS/2
// typographic values when USE_TYPO_METRICS is set (OS/2 version 4 on), else
// hhea, falling back to OS/2 typographic and then Windows values when zero.
[[nodiscard]] std::int32_t ascender(const OpenTypeFace& face);
[[nodiscard]] std::int32_t descender(const OpenTypeFace& face);
// sCapHeight from OS/2 version 2 on, else the ascender.
[[nodiscard]] std::int32_t cap_height(const OpenTypeFace& face);

[[nodiscard]] bool has_cff_outlines(const OpenTypeFace& face);

// Name record 6, from a Windows Unicode or a Macintosh Roman record.
[[nodiscard]] std::optional<std::string> postscript_name(const OpenTypeFace& face);

}  // namespace ondrel::pdf
