/*
 * Tests the font reader on small fonts built in memory, so that the expected values follow
 * directly from the bytes. A common set of five tables makes a minimal valid face; the tests swap,
 * add or damage tables before the file is joined and read. They cover character lookup, advances,
 * vertical metrics, collections and broken files.
 */
#include "ondrel/pdf/opentype.hpp"

#include <gtest/gtest.h>

#include "font_builder.hpp"

namespace ondrel::pdf {
namespace {

using namespace testing;

// Three pairs of advance and side bearing. The count must agree with the 3 given to hhea in the
// base tables.
std::vector<std::uint8_t> hmtx_table() {
    return Bytes{}.u16(500).u16(0).u16(600).u16(0).u16(700).u16(0).b;
}

// Tests replace tables by position, with head at 0, maxp at 1 and hhea at 2, so the order here
// must not change.
Tables base_tables(std::vector<std::uint8_t> cmap) {
    return {{"head", head_table(2048, -100, -200, 1900, 1800)},
            {"maxp", maxp_table(20)},
            {"hhea", hhea_table(1000, -300, 3)},
            {"hmtx", hmtx_table()},
            {"cmap", std::move(cmap)}};
}

std::vector<std::uint8_t> format2() {
    Bytes t;
    t.u16(2).u16(538).u16(0);
    // Keys are the subheader's index times 8: lead byte 0x81 uses subheader 1, other bytes use
    // subheader 0.
    for (unsigned i = 0; i < 256; ++i) t.u16(i == 0x81 ? 8 : 0);
    // The range offset counts from its own position. This one is at byte 524, and 10 further is
    // 534, the first glyph entry, 5.
    t.u16(0x5A).u16(1).u16(0).u16(10);  // one-byte codes: Z only
    // From byte 532, 4 further is 536, the second glyph entry, 9. The two entries end the table at
    // 538 bytes, its stated length.
    t.u16(0x40).u16(1).u16(0).u16(4);   // lead byte 0x81: 0x8140 only
    t.u16(5).u16(9);
    return t.b;
}

TEST(OpenType, CharacterMapsInTableOrderFirstGlyphWins) {
    Bytes format0_mac, format0;
    format0_mac.u16(0).u16(262).u16(0).zeros(256);
    // The glyph array of format 0 starts after a 6-byte header, so the entry for a character is at
    // 6 plus its code. Glyph 19 would show up if the Macintosh map were used.
    format0_mac.b[6 + 'A'] = 19;
    format0.u16(0).u16(262).u16(0).zeros(256);
    format0.b[6 + 'D'] = 7;
    // Conflicts with glyph 2 from the earlier format 4 map, which must win.
    format0.b[6 + 'A'] = 9;
    Bytes format10;
    // Trimmed array from U+10000: two entries, glyphs 14 and 15.
    format10.u16(10).u16(0).u32(24).u32(0).u32(0x10000).u32(2).u16(14).u16(15);
    Bytes format6;
    format6.u16(6).u16(14).u16(0).u16(0x100).u16(2).u16(16).u16(17);
    const auto cmap = cmap_table({
        {1, 0, format0_mac.b},                   // Macintosh: not Unicode
        {3, 0, cmap_format4({{'A', 'A', 18}})},  // Windows symbol: skipped
        {0, 3, cmap_format4({{'A', 'C', 0x10000 - 0x41 + 2}, {'D', 'D', 0x10000 - 'D'}})},
        {3, 1, format0.b},
        {3, 10,
         cmap_groups(12, {{0x2603, 0x2603, 25}, {0x4E00, 0x4E02, 12}, {0x1F600, 0x1F600, 11}})},
        {3, 10, cmap_groups(13, {{0x20000, 0x2000F, 13}})},
        {0, 4, format10.b},
        {3, 1, format6.b},
        {3, 1, format2()},
    });
    const auto file = sfnt(base_tables(cmap));
    const auto face = read_face(file);
    ASSERT_TRUE(face) << face.error().message;
    // Nine records less the Macintosh and the symbol one.
    EXPECT_EQ(face->unicode_maps.size(), 7u);
    // Format 12 counts up within a group, so U+4E01 is 12 + 1 = 13, while format 13 gives the
    // whole group one glyph. A gets 2 since 0x41 plus the delta is 0x10002, cut to 16 bits.
    const struct {
        char32_t c;
        std::optional<std::uint16_t> glyph;
    } cases[] = {
        {U'A', 2},
        {U'B', 3},
        {U'C', 4},
        {U'D', 7},  // format 4 gives glyph 0, the next map has it
        {U'E', std::nullopt},
        {U'\U0001F600', 11},
        {U'\u4E01', 13},
        {U'\U00020005', 13},
        {U'\U00010001', 15},
        {U'\u0101', 17},
        {U'Z', 5},
        {U'\u8140', 9},
        {U'\u8141', std::nullopt},
        {U'\u2603', std::nullopt},  // glyph 25 is past the font's 20 glyphs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glyph_for(*face, c.c), c.glyph) << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

TEST(OpenType, AdvancesRepeatTheLastMetricAndStopAtTheGlyphCount) {
    const auto file = sfnt(base_tables(cmap_table({})));
    const auto face = read_face(file).value();
    EXPECT_EQ(face.units_per_em, 2048);
    EXPECT_EQ(face.bounding_box, (std::array<std::int16_t, 4>{-100, -200, 1900, 1800}));
    EXPECT_EQ(advance_width(face, 0), 500);
    // Glyph 2 has the last metric of its own; glyphs 3 to 19 share its advance of 700. Glyph 20
    // has none, because maxp counts 20 glyphs from 0.
    EXPECT_EQ(advance_width(face, 2), 700);
    EXPECT_EQ(advance_width(face, 19), 700);
    EXPECT_EQ(advance_width(face, 20), std::nullopt);
    EXPECT_FALSE(has_cff_outlines(face));
    EXPECT_EQ(postscript_name(face), std::nullopt);
}

TEST(OpenType, VerticalMetricsFollowTheOs2AndHheaRules) {
    // The cases fix the order of choice: typographic values if bit 0x80 is set from version 4 on,
    // then hhea, then typographic, then Windows values when the earlier ones are zero. The Windows
    // descent is positive in the table, so 250 comes out as -250. Without a cap height field the
    // ascender stands in, as 1000 does for version 1.
    const struct {
        const char* what;
        std::optional<Os2Fields> os2;
        int hhea_ascender, hhea_descender;
        int ascender, descender, cap;
    } cases[] = {
        {"typographic metrics flagged", Os2Fields{4, 0x80, 900, -200, 1100, 250, 700}, 1000, -300,
         900, -200, 700},
        {"flag clear: hhea", Os2Fields{4, 0, 900, -200, 1100, 250, 700}, 1000, -300, 1000, -300,
         700},
        {"flag before version 4 ignored", Os2Fields{3, 0x80, 900, -200, 1100, 250, 700}, 1000, -300,
         1000, -300, 700},
        {"hhea zero: typographic", Os2Fields{4, 0, 800, -150, 1100, 250, 700}, 0, 0, 800, -150,
         700},
        {"all zero but Windows", Os2Fields{4, 0, 0, 0, 1100, 250, 700}, 0, 0, 1100, -250, 700},
        {"version 1 has no cap height", Os2Fields{1, 0, 0, 0, 0, 0, 0}, 1000, -300, 1000, -300,
         1000},
        {"no OS/2 at all", std::nullopt, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Tables tables = base_tables(cmap_table({}));
        tables[2].second = hhea_table(c.hhea_ascender, c.hhea_descender, 3);
        if (c.os2) tables.emplace_back("OS/2", os2_table(*c.os2));
        const auto file = sfnt(tables);
        const auto face = read_face(file).value();
        EXPECT_EQ(ascender(face), c.ascender) << c.what;
        EXPECT_EQ(descender(face), c.descender) << c.what;
        EXPECT_EQ(cap_height(face), c.cap) << c.what;
    }
}

TEST(OpenType, FacesOfACollectionArePickedByPostScriptName) {
    Tables first = base_tables(cmap_table({}));
    first.emplace_back("name", name_table("First-Regular"));
    Tables second = base_tables(cmap_table({}));
    second.emplace_back("name", name_table("Second-Bold"));
    // A different em size tells the two faces apart when reading by index.
    second[0].second = head_table(1000, 0, 0, 0, 0);
    // Tag, version and face count take 12 bytes, then 4 for each face offset. The first face
    // starts at 20, and both faces need their own start as base for their table offsets.
    const std::size_t header = 12 + 4 * 2;
    const auto one = sfnt(first, header);
    const auto two = sfnt(second, header + one.size());
    Bytes file;
    file.tag("ttcf")
        .u32(0x00010000)
        .u32(2)
        .u32(header)
        .u32(static_cast<std::uint32_t>(header + one.size()));
    file.put(one).put(two);
    EXPECT_EQ(count_faces(file.b), 2u);
    EXPECT_EQ(find_face_by_postscript_name(file.b, "Second-Bold"), 1u);
    EXPECT_EQ(read_face(file.b, 1).value().units_per_em, 1000);
    EXPECT_EQ(postscript_name(read_face(file.b, 0).value()), "First-Regular");
    EXPECT_FALSE(find_face_by_postscript_name(file.b, "Third"));
    // Face indexes run from 0, so 2 is past the end.
    EXPECT_FALSE(read_face(file.b, 2));
}

TEST(OpenType, MalformedFilesAreErrorsNotCrashes) {
    const auto good = sfnt(base_tables(cmap_table({})));
    Tables no_head = base_tables(cmap_table({}));
    no_head.erase(no_head.begin());
    Tables zero_em = base_tables(cmap_table({}));
    zero_em[0].second = head_table(0, 0, 0, 0, 0);
    Tables short_maxp = base_tables(cmap_table({}));
    // Leaves the version and cuts off the glyph count at offset 4.
    short_maxp[1].second.resize(4);
    auto past_end = good;
    // The offset field is 8 bytes into a directory record, after tag and checksum. Its high byte
    // turns 92 into 0x7F00005C.
    past_end[12 + 8] = 0x7F;  // first table's offset far past the end
    auto lying_collection = Bytes{}.tag("ttcf").u32(0x00010000).u32(1000).b;
    // The cut directory ends 2 bytes into its second record. The collection claims 1000 faces but
    // has no offsets at all.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"web font wrapper", Bytes{}.tag("wOFF").zeros(40).b},
        {"directory cut off", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"table past the end", past_end},
        {"no head", sfnt(no_head)},
        {"zero units per em", sfnt(zero_em)},
        {"short maxp", sfnt(short_maxp)},
        {"collection count past the end", lying_collection},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(read_face(bytes)) << what;
    // The undamaged font must still be readable, or the failures above would prove nothing. A
    // plain font has one face, so index 1 is refused.
    EXPECT_TRUE(read_face(good));
    EXPECT_FALSE(read_face(good, 1));
}

}  // namespace
}  // namespace ondrel::pdf
