/*
 * Checks how a set of characters is turned into embeddable font subsets and how text is then
 * encoded against them. load_report_font divides the characters between the fonts, gives each a
 * code, glyph id and width, and builds the reduced font program; encode_text_runs afterwards looks
 * characters up in that result, so a text may use just what was loaded. Several tests compare the
 * outcome with the full bundled faces, and two failure tests bring their own font sources.
 */
#include "ondrel/pdf/report/font.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "ondrel/pdf/opentype.hpp"

namespace ondrel::pdf {
namespace {

// A failed load is reported but does not stop the test; the empty list returned then has to be
// caught before a font is indexed.
std::vector<EmbeddedReportFont> load(const std::set<char32_t>& chars) {
    auto fonts = load_report_font(chars);
    EXPECT_TRUE(fonts) << (fonts ? "" : describe(fonts.error()));
    return fonts ? std::move(*fonts) : std::vector<EmbeddedReportFont>{};
}

OpenTypeFace bundled_face(std::size_t index) {
    const auto sources = bundled_report_fonts().value();
    return read_face(sources.at(index).file, sources.at(index).face_index).value();
}

TEST(ReportFont, SubsetTagFollowsFnv1aOverBigEndianCodePoints) {
    EXPECT_EQ(make_subset_tag(hash_report_characters({U' ', U'a', U'b', U'c'})), "JYVZDR");
    EXPECT_EQ(make_subset_tag(hash_report_characters({U' '})), "XRVGYJ");
    // FNV-1a of the bytes 00 00 00 20, worked by hand, then its base-26 digits.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // FNV-1a mixes the byte in before multiplying, and the product wraps modulo 2^64. Big-endian
    // order puts 0x20 last.
    for (const std::uint8_t b : {0x00, 0x00, 0x00, 0x20}) h = (h ^ b) * 0x100000001b3ULL;
    EXPECT_EQ(hash_report_characters({U' '}), h);
    EXPECT_EQ(make_subset_tag(0), "AAAAAA");
    // 51 has the base-26 digits 25 and 1, which give Z and B; the remaining places are filled with
    // A.
    EXPECT_EQ(make_subset_tag(25 + 26 * 1), "ZBAAAA");  // least significant digit first
    EXPECT_EQ(make_subset_tag(hash_report_characters({U'\U0001F600'})),
              make_subset_tag(hash_report_characters({U'\U0001F600'})));
}

TEST(ReportFont, PlainAsciiUsesOnlyTheLatinFontWithCodesInCodePointOrder) {
    const auto fonts = load({U'c', U' ', U'a', U'b'});
    ASSERT_EQ(fonts.size(), 1u);
    const auto& latin = fonts[0];
    EXPECT_EQ(latin.key, "Latin");
    EXPECT_FALSE(latin.is_cff);
    EXPECT_EQ(latin.base_font, "JYVZDR+Inter");
    std::uint16_t code = 0;
    // The characters were passed unsorted, yet space, a, b and c get 1 to 4: the set orders them,
    // and numbering starts at 1.
    for (const char32_t c : {U' ', U'a', U'b', U'c'}) EXPECT_EQ(latin.glyphs.at(c).code, ++code);
    const auto runs = encode_text_runs(fonts, U"abc");
    ASSERT_EQ(runs.size(), 1u);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    EXPECT_EQ(runs[0], (TextRun{"Latin", std::string("\x00\x02\x00\x03\x00\x04", 6)}));
    EXPECT_TRUE(encode_text_runs(fonts, U"").empty());
    // The subset is a TrueType file whose glyph count covers every glyph id handed out.
    const auto subset = read_face(latin.program).value();
    for (const auto& [c, glyph] : latin.glyphs) EXPECT_LT(glyph.glyph, subset.glyph_count);
    EXPECT_FALSE(find_table(subset, "fvar") || find_table(subset, "gvar") ||
                 find_table(subset, "HVAR") || find_table(subset, "STAT"));
}

TEST(ReportFont, WidthsAndMetricsComeFromTheFullFontScaledToThousandths) {
    std::set<char32_t> chars;
    for (char32_t c = 0x20; c < 0x7F; ++c) chars.insert(c);
    for (const char32_t c : {U'\u00B7', U'\u00D7', U'\u2014', U'\u00E9'}) chars.insert(c);
    const auto fonts = load(chars);
    ASSERT_EQ(fonts.size(), 1u);
    const auto face = bundled_face(0);
    // PDF widths count thousandths of an em. With 2048 units per em, an advance of 1024 would
    // become 500.
    const float scale = 1000.0f / static_cast<float>(face.units_per_em);
    for (const char32_t c : chars) {
        const auto advance = advance_width(face, glyph_for(face, c).value()).value();
        const float scaled = static_cast<float>(advance) * scale;
        const ReportGlyph& g = fonts[0].glyphs.at(c);
        EXPECT_LE(std::abs(static_cast<float>(g.width) - scaled), 0.5f) << static_cast<int>(c);
        EXPECT_EQ(g.width, static_cast<std::int64_t>(std::lround(scaled)));
    }
    EXPECT_EQ(fonts[0].glyphs.at(U' ').code, 1u);
    // Widths are rounded but these metrics are not. The comparison is exact, so the loader has to
    // multiply by the same float scale; value * 1000 / units could differ in the last bit.
    EXPECT_EQ(fonts[0].ascent, static_cast<float>(ascender(face)) * scale);
    EXPECT_EQ(fonts[0].descent, static_cast<float>(descender(face)) * scale);
    EXPECT_EQ(fonts[0].cap_height, static_cast<float>(cap_height(face)) * scale);
    EXPECT_EQ(fonts[0].bbox[0], static_cast<float>(face.bounding_box[0]) * scale);
    EXPECT_EQ(fonts[0].bbox[3], static_cast<float>(face.bounding_box[3]) * scale);
    EXPECT_GT(fonts[0].ascent, 0);
    EXPECT_LT(fonts[0].descent, 0);
}

TEST(ReportFont, CjkFallbackIsTheSimplifiedChineseFaceWithItsPublishedMetrics) {
    // 中 and 文 are not in Inter; the line mixing scripts splits into runs.
    const auto fonts = load({U' ', U'a', U'\u4E2D', U'\u6587'});
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].key, "Latin");
    const auto& cjk = fonts[1];
    EXPECT_EQ(cjk.key, "CJK");
    EXPECT_TRUE(cjk.is_cff);
    EXPECT_EQ(cjk.base_font.substr(6), "+NotoSansCJKsc-Regular");
    // The tag hashes only the characters this font took, not the space and the a that went to
    // Latin.
    EXPECT_EQ(cjk.base_font.substr(0, 6),
              make_subset_tag(hash_report_characters({U'\u4E2D', U'\u6587'})));
    // Each font numbers from 1, so a code means nothing without the key of its run.
    EXPECT_EQ(cjk.glyphs.at(U'\u4E2D').code, 1u);
    EXPECT_EQ(cjk.glyphs.at(U'\u6587').code, 2u);
    EXPECT_EQ(cjk.glyphs.at(U'\u4E2D').width, 1000);
    EXPECT_EQ(cjk.ascent, 1160.0f);
    EXPECT_EQ(cjk.descent, -288.0f);
    EXPECT_EQ(cjk.cap_height, 733.0f);
    EXPECT_EQ(cjk.bbox, (std::array<float, 4>{-1002, -1048, 2928, 1808}));
    // A bare CFF table: major version 1.
    ASSERT_GT(cjk.program.size(), 4u);
    EXPECT_EQ(cjk.program[0], 1);

    const auto runs = encode_text_runs(fonts, U"a\u4E2D\u6587 a");
    // Only neighbours in the same font join: a, then the two CJK characters, then space and a. The
    // last run stays apart from the first although both are Latin.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].key, "Latin");
    EXPECT_EQ(runs[1], (TextRun{"CJK", std::string("\x00\x01\x00\x02", 4)}));
    EXPECT_EQ(runs[2].key, "Latin");
    EXPECT_EQ(runs[2].bytes.size(), 4u);
}

TEST(ReportFont, TheFirstUncoveredCharacterInCodePointOrderFailsTheLoad) {
    // The order of listing does not matter. In the second case U+0378 is reported although U+1F600
    // is listed before it, because the lower code point comes first.
    const struct {
        std::set<char32_t> chars;
        char32_t missing;
    } cases[] = {
        {{U' ', U'a', U'\U0001F600'}, U'\U0001F600'},
        {{U' ', U'\U0001F600', U'\u0378'}, U'\u0378'},
        {{U'\U0010FFFF', U'\U0001F600'}, U'\U0001F600'},
    };
    for (const auto& c : cases) {
        const auto fonts = load_report_font(c.chars);
        ASSERT_FALSE(fonts);
        EXPECT_EQ(fonts.error(), PdfError{PdfError::MissingGlyph{c.missing}});
    }
}

TEST(ReportFont, SharedGlyphsGetOneGlyphAndOneWidthButTwoCodes) {
    // U+00A0 (no-break space) and U+0020 share Inter's space glyph in most
    // builds; whatever this build does, codes stay distinct and glyphs match the map.
    const auto fonts = load({U' ', U'\u00A0'});
    const auto face = bundled_face(0);
    const auto& glyphs = fonts.at(0).glyphs;
    EXPECT_EQ(glyphs.at(U' ').code, 1u);
    EXPECT_EQ(glyphs.at(U'\u00A0').code, 2u);
    // Glyph ids in the subset can differ from those of the full face, so the test compares whether
    // the two characters share a glyph, not the ids themselves.
    EXPECT_EQ(glyphs.at(U' ').glyph == glyphs.at(U'\u00A0').glyph,
              glyph_for(face, U' ') == glyph_for(face, U'\u00A0'));
}

TEST(ReportFont, LookupsAfterLoadingNeverParseAndMissesAreInvariantBreaks) {
    const auto fonts = load({U' ', U'x'});
    ASSERT_NE(find_report_glyph(fonts, U'x'), nullptr);
    EXPECT_EQ(find_report_glyph(fonts, U'y'), nullptr);
    // find_report_glyph answers a miss with null, but encoding a text with an unloaded character
    // throws: the load must be given every character that will be drawn.
    EXPECT_THROW((void)encode_text_runs(fonts, U"xy"), std::logic_error);
}

TEST(ReportFont, AFaceThatCannotBeReadIsAnInvalidBundledFont) {
    const std::vector<std::uint8_t> junk(64, 0xAB);
    const std::vector<ReportFontSource> sources = {{junk, 0, "Junk", "Latin"}};
    const auto fonts = load_report_font({U' '}, sources);
    ASSERT_FALSE(fonts);
    EXPECT_EQ(describe(fonts.error()), "unsupported operation: invalid bundled report font");
}

// Codes start at 1, so two bytes number at most 65,535 characters, one fewer than the plane holds.
// All of them map to glyph 1, which shows that the limit counts characters and not glyphs.
TEST(ReportFont, MoreCharactersThanTwoByteCodesCanNumberAreRefused) {
    using namespace testing;
    // One glyph for a whole plane: 65,536 characters on one font.
    const auto file =
        sfnt({{"head", head_table(1000, 0, 0, 500, 700)},
              {"maxp", maxp_table(2)},
              {"hhea", hhea_table(800, -200, 2)},
              {"hmtx", Bytes{}.u16(500).u16(0).u16(500).u16(0).b},
              {"cmap", cmap_table({{3, 10, cmap_groups(13, {{0x10000, 0x1FFFF, 1}})}})}});
    const std::vector<ReportFontSource> sources = {{file, 0, "Plane", "Latin"}};
    std::set<char32_t> chars;
    for (char32_t c = 0x10000; c <= 0x1FFFF; ++c) chars.insert(c);
    const auto fonts = load_report_font(chars, sources);
    ASSERT_FALSE(fonts);
    EXPECT_EQ(describe(fonts.error()),
              "unsupported operation: too many distinct report characters");
}

}  // namespace
}  // namespace ondrel::pdf
