/*
 * Picks a font for every report character, cuts each used font down to its characters and gives
 * each character a two-byte code. Sources are tried in order, and the resulting fonts each own a
 * disjoint set of characters, so later lookups can stop at the first match. The lookup functions
 * then serve measuring and drawing from the same tables, which keeps widths and encoded bytes in
 * step. Characters must pass through load_report_font first: a gap is a returned error there, but
 * an exception in encode_text_runs.
 */
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "cff_charset.hpp"
#include "font_subset.hpp"
#include "ondrel/embed/report_fonts.hpp"
#include "ondrel/pdf/opentype.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {
namespace {

const PdfError kInvalidFont = PdfError::Unsupported{"invalid bundled report font"};
const PdfError kSubsetFailed = PdfError::Unsupported{"could not subset bundled report font"};
// Codes run from 1 to 65535, the most a two-byte code can hold while code 0 stays unassigned.
constexpr std::size_t kMaxCodes = 65535;

std::int64_t round_half_away(float value) {
    return static_cast<std::int64_t>(std::round(value));
}

tl::expected<EmbeddedReportFont, PdfError> load_one(const ReportFontSource& source,
                                                    const OpenTypeFace& face,
                                                    const std::set<char32_t>& characters) {
    // PDF glyph metrics count thousandths of an em. With 2048 units per em, an advance of 1229
    // scales to about 600.1 and is stored as 600.
    const float scale = 1000.0f / static_cast<float>(face.units_per_em);
    std::map<char32_t, std::uint16_t> original;
    std::set<std::uint16_t> glyphs;
    for (const char32_t c : characters) {
        if (original.size() == kMaxCodes) {
            return tl::unexpected(PdfError::Unsupported{"too many distinct report characters"});
        }
        // load_report_font assigns only characters the face covers, so the fallback to glyph 0 is
        // not reached from there.
        const std::uint16_t glyph = glyph_for(face, c).value_or(0);
        original[c] = glyph;
        glyphs.insert(glyph);
    }
    const auto subset = subset_font(face.file, source.face_index, glyphs, characters);
    if (!subset) return tl::unexpected(kSubsetFailed);

    EmbeddedReportFont font;
    font.key = source.key;
    font.is_cff = has_cff_outlines(face);
    std::uint16_t code = 0;
    // Characters are numbered in ascending order, so a set of A and B gets codes 1 and 2. The
    // advance is read from the full face by original glyph number, while the stored glyph is the
    // renumbered one from the subset. The at call throws if the subset has no entry for a
    // requested glyph.
    for (const auto& [c, glyph] : original) {
        const float advance = static_cast<float>(advance_width(face, glyph).value_or(0));
        font.glyphs[c] =
            ReportGlyph{round_half_away(advance * scale), ++code, subset->glyph_ids.at(glyph)};
    }
    // A CFF font is embedded as its bare CFF table, not as the whole OpenType file, so the subset
    // is parsed again to find that table. The charset is then rewritten in place so that CIDs
    // equal glyph numbers, as the encoding CMap assumes.
    if (font.is_cff) {
        const auto cut = read_face(subset->file);
        if (!cut) return tl::unexpected(kInvalidFont);
        const auto cff = find_table(*cut, "CFF ");
        if (!cff) return tl::unexpected(PdfError::MissingStructure{"subset CFF program"});
        font.program.assign(cff->begin(), cff->end());
        if (!make_cff_charset_identity(font.program)) return tl::unexpected(kSubsetFailed);
    } else {
        font.program = subset->file;
    }
    // The tag depends only on the characters assigned to this font, giving a name such as
    // BBAAAA+Inter. The same set always yields the same name.
    font.base_font = fmt::format("{}+{}", make_subset_tag(hash_report_characters(characters)),
                                 source.postscript_name);
    for (std::size_t i = 0; i < 4; ++i) {
        font.bbox[i] = static_cast<float>(face.bounding_box[i]) * scale;
    }
    font.ascent = static_cast<float>(ascender(face)) * scale;
    font.descent = static_cast<float>(descender(face)) * scale;
    font.cap_height = static_cast<float>(cap_height(face)) * scale;
    return font;
}

}  // namespace

tl::expected<std::vector<ReportFontSource>, PdfError> bundled_report_fonts() {
    const auto cjk_file = embed::noto_sans_cjk_regular();
    // The collection holds the Japanese, Korean, Chinese and mono faces; the
    // simplified Chinese one is picked by name, since the order is the packager's.
    const auto cjk_face = find_face_by_postscript_name(cjk_file, "NotoSansCJKsc-Regular");
    if (!cjk_face) return tl::unexpected(kInvalidFont);
    // Order sets priority: a character present in both fonts is taken from Inter, and the CJK face
    // only fills the gaps.
    return std::vector<ReportFontSource>{
        {embed::inter_variable(), 0, "Inter", "Latin"},
        {cjk_file, *cjk_face, "NotoSansCJKsc-Regular", "CJK"},
    };
}

tl::expected<std::vector<EmbeddedReportFont>, PdfError> load_report_font(
    const std::set<char32_t>& characters) {
    const auto sources = bundled_report_fonts();
    if (!sources) return tl::unexpected(sources.error());
    return load_report_font(characters, *sources);
}

tl::expected<std::vector<EmbeddedReportFont>, PdfError> load_report_font(
    const std::set<char32_t>& characters, std::span<const ReportFontSource> sources) {
    std::vector<OpenTypeFace> faces;
    for (const auto& source : sources) {
        auto face = read_face(source.file, source.face_index);
        if (!face) return tl::unexpected(kInvalidFont);
        faces.push_back(std::move(*face));
    }
    // Runs parallel to sources and faces: one index names the same font in all three.
    std::vector<std::set<char32_t>> assigned(sources.size());
    for (const char32_t c : characters) {
        bool found = false;
        for (std::size_t i = 0; i < faces.size() && !found; ++i) {
            if (glyph_for(faces[i], c)) {
                assigned[i].insert(c);
                found = true;
            }
        }
        // One character without a glyph fails the whole load, before any subsetting is done.
        if (!found) return tl::unexpected(PdfError::MissingGlyph{c});
    }
    std::vector<EmbeddedReportFont> fonts;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Fonts that received no character are left out, so the result may be shorter than
        // sources, and is empty for an empty character set.
        if (assigned[i].empty()) continue;
        auto font = load_one(sources[i], faces[i], assigned[i]);
        if (!font) return tl::unexpected(font.error());
        fonts.push_back(std::move(*font));
    }
    return fonts;
}

// Returns a pointer into the given fonts, valid only while they stay alive and unchanged. Null
// means that no font holds the character.
const ReportGlyph* find_report_glyph(std::span<const EmbeddedReportFont> fonts,
                                     char32_t character) {
    for (const auto& font : fonts) {
        if (const auto it = font.glyphs.find(character); it != font.glyphs.end())
            return &it->second;
    }
    return nullptr;
}

std::vector<TextRun> encode_text_runs(std::span<const EmbeddedReportFont> fonts,
                                      std::u32string_view line) {
    std::vector<TextRun> runs;
    for (const char32_t c : line) {
        const EmbeddedReportFont* owner = nullptr;
        const ReportGlyph* glyph = nullptr;
        for (const auto& font : fonts) {
            if (const auto it = font.glyphs.find(c); it != font.glyphs.end()) {
                owner = &font;
                glyph = &it->second;
                break;
            }
        }
        if (glyph == nullptr) {
            throw std::logic_error("all report characters are validated before layout");
        }
        // A new run starts only when the font changes. Latin, CJK, Latin text gives three runs,
        // and an empty line gives none.
        if (runs.empty() || runs.back().key != owner->key) runs.push_back(TextRun{owner->key, {}});
        // High byte first, as the CMap code space expects: code 258 becomes the bytes 01 02.
        runs.back().bytes += static_cast<char>(glyph->code >> 8);
        runs.back().bytes += static_cast<char>(glyph->code & 0xFF);
    }
    return runs;
}

// 64-bit FNV-1a over four bytes per character, high byte first. The set iterates in sorted order,
// so insertion order has no effect, and the multiplication wraps modulo 2 to the 64th by design of
// the hash.
std::uint64_t hash_report_characters(const std::set<char32_t>& characters) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char32_t c : characters) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            h ^= (static_cast<std::uint32_t>(c) >> shift) & 0xFF;
            h *= 0x100000001b3ULL;
        }
    }
    return h;
}

// Writes six base-26 digits as capital letters, lowest digit first. A hash of 27 gives remainder 1
// twice and then zeros, so the tag is BBAAAA.
std::string make_subset_tag(std::uint64_t hash) {
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

}  // namespace ondrel::pdf
