#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pdf/document.hpp"
#include "ondrel/pdf/error.hpp"

namespace ondrel::pdf {

struct ReportGlyph {
    std::int64_t width = 0;   // advance in thousandths of an em, rounded
    std::uint16_t code = 0;   // two-byte code in the content stream, from 1
    std::uint16_t glyph = 0;  // glyph id in the subset font, which is also the CID
    friend bool operator==(const ReportGlyph&, const ReportGlyph&) = default;
};

// One font of a report, cut down to the report's characters.
struct EmbeddedReportFont {
    std::string base_font;              // subset tag + "+" + PostScript name
    std::vector<std::uint8_t> program;  // the subset font file, or its bare CFF table
    std::array<float, 4> bbox{};        // thousandths of an em
    std::string key;                    // resource name: "Latin" or "CJK"
    std::map<char32_t, ReportGlyph> glyphs;
    float ascent = 0;
    float descent = 0;
    float cap_height = 0;
    bool is_cff = false;
};

// A font the report can draw with; earlier sources win for a character.
struct ReportFontSource {
    std::span<const std::uint8_t> file;
    std::uint32_t face_index = 0;
    std::string postscript_name;
    std::string key;
};

// The fonts linked into the program: Inter, then Noto Sans CJK SC as fallback.
[[nodiscard]] tl::expected<std::vector<ReportFontSource>, PdfError> bundled_report_fonts();

// Gives every character a font, a code and a width, and subsets each font
// that gets characters. Fails for the first character (in code point order)
// that no font has.
[[nodiscard]] tl::expected<std::vector<EmbeddedReportFont>, PdfError> load_report_font(
    const std::set<char32_t>& characters);
[[nodiscard]] tl::expected<std::vector<EmbeddedReportFont>, PdfError> load_report_font(
    const std::set<char32_t>& characters, std::span<const ReportFontSource> sources);

// The glyph of a character in the first font that has it; null when none has.
[[nodiscard]] const ReportGlyph* find_report_glyph(std::span<const EmbeddedReportFont> fonts,
                                                   char32_t character);

struct TextRun {
    std::string key;    // font resource name
    std::string bytes;  // two big-endian bytes per character
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// A line as runs of consecutive characters in the same font. Every character
// must have been loaded: a miss throws std::logic_error.
[[nodiscard]] std::vector<TextRun> encode_text_runs(std::span<const EmbeddedReportFont> fonts,
                                                    std::u32string_view line);

// 64-bit FNV-1a over the code points, four big-endian bytes each.
[[nodiscard]] std::uint64_t hash_report_characters(const std::set<char32_t>& characters);
// Six capital letters, the least significant base-26 digit first.
[[nodiscard]] std::string make_subset_tag(std::uint64_t hash);

// Adds every font's objects to the document; returns the Font resource
// dictionary (key -> Type0 font).
[[nodiscard]] tl::expected<Dictionary, PdfError> embed_report_font(
    std::span<const EmbeddedReportFont> fonts, Document& document);

// The text of an encoding (code -> CID) or ToUnicode (code -> UTF-16) CMap.
[[nodiscard]] std::string encoding_cmap_text(const EmbeddedReportFont& font);
[[nodiscard]] std::string to_unicode_cmap_text(const EmbeddedReportFont& font);

}  // namespace ondrel::pdf
