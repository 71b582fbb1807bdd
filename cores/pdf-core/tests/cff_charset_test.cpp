/*
 * Checks that a CID-keyed CFF program can have its charset rewritten in place so that glyph n has
 * CID n. A small builder makes programs with a chosen charset; the tests read that charset,
 * rewrite the same byte vector and read it again. The last test takes its program from a subset of
 * a bundled report font instead of the builder.
 */
#include "cff_charset.hpp"

#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "font_subset.hpp"
#include "ondrel/pdf/opentype.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {
namespace {

using testing::Bytes;

// A CID-keyed CFF program with `glyphs` one-byte charstrings and the given charset.
std::vector<std::uint8_t> cid_cff(const std::vector<std::uint8_t>& charset, unsigned glyphs,
                                  bool cid_keyed = true) {
    // The charset directly follows the Top DICT: 4 header bytes, 6 of Name INDEX, 5 of INDEX
    // framing and a 17-byte dict make 32. A change to the dict's size must change this number too.
    const std::uint32_t charset_at = 32;
    const auto charstrings_at = static_cast<std::uint32_t>(charset_at + charset.size());
    Bytes dict;
    if (cid_keyed) {
        dict.u8(139).u8(139).u8(139).u8(12).u8(30);  // ROS 0 0 0
    } else {
        dict.u8(139).u8(139).u8(139).u8(139).u8(0);  // version, padding to the same size
    }
    // Prefix 29 marks a five-byte integer, so the dict keeps its length whatever the offsets are.
    // Operator 15 is charset, 17 is CharStrings.
    dict.u8(29).u32(charset_at).u8(15);
    dict.u8(29).u32(charstrings_at).u8(17);
    Bytes cff;
    cff.u8(1).u8(0).u8(4).u8(1);
    cff.u16(1).u8(1).u8(1).u8(2).u8('X');
    cff.u16(1).u8(1).u8(1).u8(static_cast<unsigned>(1 + dict.b.size())).put(dict.b);
    cff.put(charset);
    cff.u16(glyphs).u8(2);
    // An INDEX has one more offset than entries, counted from 1. With 300 glyphs the last is 301,
    // which needs the two-byte size.
    for (unsigned i = 0; i <= glyphs; ++i) cff.u16(1 + i);
    for (unsigned i = 0; i < glyphs; ++i) cff.u8(14);
    return cff.b;
}

std::vector<std::uint16_t> identity(unsigned glyphs) {
    std::vector<std::uint16_t> cids;
    for (unsigned i = 0; i < glyphs; ++i) cids.push_back(static_cast<std::uint16_t>(i));
    return cids;
}

TEST(CffCharset, RewritesEveryCharsetFormatToIdentity) {
    // The charset data leaves out glyph 0, which is CID 0 by definition. In format 1, first 500
    // with 1 left gives 500 and 501.
    const struct {
        const char* what;
        std::vector<std::uint8_t> charset;
        unsigned glyphs;
        std::vector<std::uint16_t> before;
    } cases[] = {
        {"format 0", Bytes{}.u8(0).u16(900).u16(30).u16(7).b, 4, {0, 900, 30, 7}},
        {"format 0, one glyph", Bytes{}.u8(0).u16(77).b, 2, {0, 77}},
        {"format 1 ranges", Bytes{}.u8(1).u16(500).u8(1).u16(10).u8(0).b, 4, {0, 500, 501, 10}},
        {"format 2 range", Bytes{}.u8(2).u16(4000).u16(2).b, 4, {0, 4000, 4001, 4002}},
        {"only glyph 0", Bytes{}.u8(0).b, 1, {0}},
    };
    for (const auto& c : cases) {
        auto cff = cid_cff(c.charset, c.glyphs);
        ASSERT_EQ(read_cff_charset(cff), c.before) << c.what;
        ASSERT_TRUE(make_cff_charset_identity(cff)) << c.what;
        EXPECT_EQ(read_cff_charset(cff), identity(c.glyphs)) << c.what;
    }
    // 300 glyphs in one format 2 range: identity fits in format 2 as well.
    auto wide = cid_cff(Bytes{}.u8(2).u16(1000).u16(298).b, 300);
    ASSERT_TRUE(make_cff_charset_identity(wide));
    EXPECT_EQ(read_cff_charset(wide), identity(300));
}

TEST(CffCharset, RefusesProgramsItCannotRewrite) {
    const auto charset = Bytes{}.u8(0).u16(5).b;
    auto not_cid = cid_cff(charset, 2, false);
    EXPECT_FALSE(make_cff_charset_identity(not_cid));
    auto cut = cid_cff(charset, 2);
    // Keeps the charset's format byte at 32 and cuts off its CID and the CharStrings.
    cut.resize(33);
    EXPECT_FALSE(make_cff_charset_identity(cut));
    std::vector<std::uint8_t> empty;
    EXPECT_FALSE(make_cff_charset_identity(empty));
}

TEST(CffCharset, TheCjkSubsetKeepsOriginalCidsUntilRewritten) {
    const auto sources = bundled_report_fonts().value();
    const auto& cjk = sources.at(1);
    const auto face = read_face(cjk.file, cjk.face_index).value();
    std::set<std::uint16_t> glyphs = {0};
    const std::set<char32_t> chars = {U'\u4E2D', U'\u6587', U'\u4E22'};
    for (const char32_t c : chars) glyphs.insert(glyph_for(face, c).value());
    const auto subset = subset_font(cjk.file, cjk.face_index, glyphs, chars).value();
    const auto cut = read_face(subset.file).value();
    const auto table = find_table(cut, "CFF ").value();
    std::vector<std::uint8_t> cff(table.begin(), table.end());
    const auto before = read_cff_charset(cff).value();
    // Glyph 0 and one glyph for each of the three characters.
    ASSERT_EQ(before.size(), 4u);
    EXPECT_NE(before, identity(4));  // a reader would pick the wrong glyph by CID
    ASSERT_TRUE(make_cff_charset_identity(cff));
    EXPECT_EQ(read_cff_charset(cff), identity(4));
}

}  // namespace
}  // namespace ondrel::pdf
