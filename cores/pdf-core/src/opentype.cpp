/*
 * Parses OpenType and TrueType files, single fonts and collections alike, and answers questions
 * about one face. read_face checks the table directory and the tables it needs, then returns a
 * face made of views into the file's bytes; the query functions find their table in that face and
 * read fields at fixed offsets. Reads go through ByteReader, whose optional results show when data
 * ends too early. Character lookup goes through the Unicode cmap subtables collected by read_face,
 * with one lookup function for each layout.
 */
#include "ondrel/pdf/opentype.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <ondrel/bytes/byte_reader.hpp>

namespace ondrel::pdf {
namespace {

using bytes::ByteReader;

// Packs four characters big-endian, the way the file stores them, so "ttcf" becomes 0x74746366 and
// compares directly with a u32 read. The array size of 5 counts the closing NUL and rejects tags
// of another length at compile time.
constexpr std::uint32_t tag_value(const char (&t)[5]) {
    return (std::uint32_t{static_cast<unsigned char>(t[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(t[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(t[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(t[3])};
}

tl::unexpected<FontReadError> fail(std::string message) {
    return tl::unexpected(FontReadError{std::move(message)});
}

// The bytes of one cmap subtable by the length its header gives.
std::optional<std::span<const std::uint8_t>> cmap_subtable(ByteReader cmap, std::size_t offset) {
    const auto format = cmap.u16(offset);
    if (!format) return std::nullopt;
    std::optional<std::uint32_t> length;
    // The older formats keep a 16-bit length right after the format; 10, 12 and 13 have two
    // reserved bytes first and then a 32-bit length. Other formats have no lookup here and are
    // reported as absent.
    switch (*format) {
        case 0:
        case 2:
        case 4:
        case 6:
            if (const auto l = cmap.u16(offset + 2)) length = *l;
            break;
        case 10:
        case 12:
        case 13:
            length = cmap.u32(offset + 4);
            break;
        default:
            return std::nullopt;
    }
    if (!length) return std::nullopt;
    return cmap.slice(offset, *length);
}

// The 256 one-byte glyph ids follow a 6-byte header, so 'A' (65) is read at byte 71. The result
// may be 0, which glyph_for treats as no glyph.
std::optional<std::uint32_t> lookup_format0(ByteReader t, char32_t c) {
    if (c > 0xFF) return std::nullopt;
    return t.u8(6 + c);
}

// Serves mixed one- and two-byte codes. The high byte picks a sub-header through a 256-entry key
// table, and the low byte is then looked up within that sub-header's range. One-byte codes use
// sub-header 0.
std::optional<std::uint32_t> lookup_format2(ByteReader t, char32_t c) {
    if (c > 0xFFFF) return std::nullopt;
    const std::uint32_t high = c >> 8;
    const std::uint32_t low = c & 0xFF;
    std::uint32_t sub_header = 0;
    if (high == 0) {
        // A one-byte code is only one when its byte does not lead a two-byte code.
        const auto key = t.u16(6 + 2 * low);
        if (!key || *key != 0) return std::nullopt;
    } else {
        const auto key = t.u16(6 + 2 * high);
        if (!key || *key == 0) return std::nullopt;
        // Keys are stored as the sub-header index times 8, so a key of 16 means sub-header 2.
        sub_header = *key / 8;
    }
    // Sub-headers start at 518, after the 6-byte header and 256 two-byte keys, and take 8 bytes
    // each; sub-header 2 is at 534.
    const std::size_t at = 518 + std::size_t{sub_header} * 8;
    const auto first = t.u16(at), count = t.u16(at + 2);
    const auto delta = t.i16(at + 4);
    const auto range_offset = t.u16(at + 6);
    if (!first || !count || !delta || !range_offset) return std::nullopt;
    if (low < *first || low >= std::uint32_t{*first} + *count) return std::nullopt;
    // The range offset counts from the position of the range offset field itself, hence at + 6 as
    // the base.
    const auto glyph = t.u16(at + 6 + *range_offset + 2 * (low - *first));
    if (!glyph || *glyph == 0) return std::nullopt;
    return (*glyph + *delta) & 0xFFFF;
}

// Finds the segment that could hold the character by binary search, then derives the glyph either
// from a delta or through the glyph id array. Four parallel arrays describe the segments, with one
// 16-bit value per segment in each.
std::optional<std::uint32_t> lookup_format4(ByteReader t, char32_t c) {
    if (c > 0xFFFF) return std::nullopt;
    const auto seg_x2 = t.u16(6);
    if (!seg_x2) return std::nullopt;
    const std::size_t segments = *seg_x2 / 2;
    // The extra 2 bytes before the starts are a padding field after the ends. With 4 segments
    // seg_x2 is 8, and the arrays begin at 14, 24, 32 and 40.
    const std::size_t ends = 14, starts = 16 + *seg_x2, deltas = 16 + 2 * std::size_t{*seg_x2},
                      range_offsets = 16 + 3 * std::size_t{*seg_x2};
    // First segment whose end is not below c; the ends are sorted.
    std::size_t lo = 0, hi = segments;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const auto end = t.u16(ends + 2 * mid);
        if (!end) return std::nullopt;
        if (*end < c) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == segments) return std::nullopt;
    const auto start = t.u16(starts + 2 * lo);
    const auto delta = t.u16(deltas + 2 * lo);
    const auto range_offset = t.u16(range_offsets + 2 * lo);
    // The search looked only at segment ends, so a character in the gap before this segment also
    // arrives here and is turned away by its start.
    if (!start || !delta || !range_offset || c < *start) return std::nullopt;
    // Deltas work modulo 65536, which lets an unsigned field express a negative shift: 0x41 +
    // 0xFFE3 = 0x10024, masked to glyph 0x24.
    if (*range_offset == 0) return (c + *delta) & 0xFFFF;
    // As in format 2, the offset is relative to its own field. A 0 in the glyph array means no
    // glyph and must be caught before the delta is added, or it would look like a real id.
    const auto glyph = t.u16(range_offsets + 2 * lo + *range_offset + 2 * (c - *start));
    if (!glyph || *glyph == 0) return std::nullopt;
    return (*glyph + *delta) & 0xFFFF;
}

// One dense run of characters with a glyph id each. If the run starts at 32, 'A' (65) is entry 33
// and is read at byte 76.
std::optional<std::uint32_t> lookup_format6(ByteReader t, char32_t c) {
    const auto first = t.u16(6), count = t.u16(8);
    if (!first || !count || c < *first || c >= std::uint32_t{*first} + *count) return std::nullopt;
    return t.u16(10 + 2 * (c - *first));
}

std::optional<std::uint32_t> lookup_format10(ByteReader t, char32_t c) {
    const auto first = t.u32(12), count = t.u32(16);
    // Comparing the distance from the first character with the count avoids adding two 32-bit
    // values, whose sum could wrap.
    if (!first || !count || c < *first || c - *first >= *count) return std::nullopt;
    return t.u16(20 + 2 * std::size_t{c - *first});
}

// Shared by formats 12 and 13, which differ only in what a group's glyph means. For a group
// starting at U+1F600 with glyph 500, U+1F603 gives 503 in format 12, while format 13 (constant)
// gives 500 for the whole group. The binary search relies on sorted groups that do not overlap.
std::optional<std::uint32_t> lookup_groups(ByteReader t, char32_t c, bool constant) {
    const auto groups = t.u32(12);
    // Checking the whole group array once is what allows the unchecked dereferences in the loop
    // below.
    if (!groups || !t.fits(16, std::size_t{*groups} * 12)) return std::nullopt;
    std::size_t lo = 0, hi = *groups;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::size_t at = 16 + mid * 12;
        const std::uint32_t start = *t.u32(at), end = *t.u32(at + 4);
        if (end < c) {
            lo = mid + 1;
        } else if (start > c) {
            hi = mid;
        } else {
            const std::uint32_t glyph = *t.u32(at + 8);
            return constant ? glyph : glyph + (c - start);
        }
    }
    return std::nullopt;
}

// A subtable too short to hold its format reads as 0xFFFF and ends in the default case.
std::optional<std::uint32_t> lookup(std::span<const std::uint8_t> subtable, char32_t c) {
    const ByteReader t(subtable);
    switch (t.u16(0).value_or(0xFFFF)) {
        case 0:
            return lookup_format0(t, c);
        case 2:
            return lookup_format2(t, c);
        case 4:
            return lookup_format4(t, c);
        case 6:
            return lookup_format6(t, c);
        case 10:
            return lookup_format10(t, c);
        case 12:
            return lookup_groups(t, c, false);
        case 13:
            return lookup_groups(t, c, true);
        default:
            return std::nullopt;
    }
}

// Gives the position of a face's table directory. A collection lists 32-bit offsets from byte 12,
// so face 2 is read at byte 20; a plain font has only face 0, at the start of the file.
std::optional<std::uint32_t> face_offset(ByteReader file, std::uint32_t face_index) {
    if (file.u32(0) == tag_value("ttcf")) return file.u32(12 + std::size_t{face_index} * 4);
    if (face_index != 0) return std::nullopt;
    return 0;
}

// Fields past the end of a short table keep 0, while cap_height is optional so that "not stored"
// differs from a stored zero.
struct Os2 {
    std::uint16_t version = 0;
    std::uint16_t selection = 0;
    std::int16_t typo_ascender = 0;
    std::int16_t typo_descender = 0;
    std::uint16_t win_ascent = 0;
    std::uint16_t win_descent = 0;
    std::optional<std::int16_t> cap_height;
};

std::optional<Os2> read_os2(const OpenTypeFace& face) {
    const auto table = find_table(face, "OS/2");
    if (!table) return std::nullopt;
    const ByteReader t(*table);
    Os2 os2;
    const auto version = t.u16(0);
    if (!version) return std::nullopt;
    os2.version = *version;
    os2.selection = t.u16(62).value_or(0);
    os2.typo_ascender = t.i16(68).value_or(0);
    os2.typo_descender = t.i16(70).value_or(0);
    os2.win_ascent = t.u16(74).value_or(0);
    os2.win_descent = t.u16(76).value_or(0);
    // The cap height exists from table version 2 on; in older versions these bytes are not part of
    // the table.
    if (os2.version >= 2) os2.cap_height = t.i16(88);
    return os2;
}

// A missing table or field reads as 0, which callers take as "no value".
std::int16_t hhea_field(const OpenTypeFace& face, std::size_t offset) {
    const auto table = find_table(face, "hhea");
    return table ? ByteReader(*table).i16(offset).value_or(0) : 0;
}

// The rule for ascender and descender alike; `windows` is already signed.
std::int32_t vertical_metric(const OpenTypeFace& face, std::size_t hhea_offset, bool ascending) {
    const auto os2 = read_os2(face);
    // Dereferences os2, so it may be called only where os2 is known to be set; both uses below
    // come after such a check.
    const auto typo = [&] { return ascending ? os2->typo_ascender : os2->typo_descender; };
    // Bit 7 of the selection flags is the font's own request to use its typographic metrics,
    // defined from version 4 on. It wins over hhea.
    if (os2 && os2->version >= 4 && (os2->selection & 0x80) != 0) return typo();
    const std::int32_t hhea = hhea_field(face, hhea_offset);
    // A nonzero hhea value comes next. Without an OS/2 table there is nothing further to try, so
    // even 0 is returned.
    if (hhea != 0 || !os2) return hhea;
    if (typo() != 0) return typo();
    // The Windows descent is stored as a positive distance below the baseline, so 400 becomes -400
    // to match the sign of the other sources.
    return ascending ? std::int32_t{os2->win_ascent} : -std::int32_t{os2->win_descent};
}

}  // namespace

// Anything that is not a collection counts as one face, without a look at its tag; read_face does
// that check.
tl::expected<std::uint32_t, FontReadError> count_faces(std::span<const std::uint8_t> file) {
    const ByteReader f(file);
    const auto tag = f.u32(0);
    if (!tag) return fail("not a font file");
    if (*tag != tag_value("ttcf")) return 1;
    const auto count = f.u32(8);
    if (!count || !f.fits(12, std::size_t{*count} * 4)) return fail("font collection cut off");
    return *count;
}

// The tables and cmap subtables of the returned face are views into file, so those bytes must
// outlive the face. Any table that reaches past the end of the file fails the whole face, even one
// that nothing here reads.
tl::expected<OpenTypeFace, FontReadError> read_face(std::span<const std::uint8_t> file,
                                                    std::uint32_t face_index) {
    const ByteReader f(file);
    const auto faces = count_faces(file);
    if (!faces) return tl::unexpected(faces.error());
    if (face_index >= *faces) return fail(fmt::format("no face {} in the font file", face_index));
    const auto offset = face_offset(f, face_index);
    if (!offset) return fail("font collection cut off");
    const auto version = f.u32(*offset);
    if (!version || (*version != 0x00010000 && *version != tag_value("OTTO") &&
                     *version != tag_value("true"))) {
        return fail("not an OpenType or TrueType font");
    }
    const auto table_count = f.u16(*offset + 4);
    if (!table_count) return fail("table directory cut off");

    OpenTypeFace face;
    face.file = file;
    for (std::size_t i = 0; i < *table_count; ++i) {
        // Each 16-byte record holds tag, checksum, offset and length. The offset counts from the
        // start of the file, not of the face, which is how faces in a collection can share tables.
        const std::size_t record = *offset + 12 + i * 16;
        const auto tag = f.slice(record, 4);
        const auto table_offset = f.u32(record + 8), length = f.u32(record + 12);
        if (!tag || !table_offset || !length) return fail("table directory cut off");
        const auto bytes = f.slice(*table_offset, *length);
        FontTable table;
        for (std::size_t k = 0; k < table.tag.size(); ++k)
            table.tag[k] = static_cast<char>((*tag)[k]);
        if (!bytes) {
            return fail(fmt::format("table '{}' is cut off",
                                    std::string_view(table.tag.data(), table.tag.size())));
        }
        table.bytes = *bytes;
        face.tables.push_back(table);
    }

    const auto head = find_table(face, "head");
    // The size check covers every field read below, the last of which ends at byte 44, so the
    // dereferences cannot hit an empty optional.
    if (!head || head->size() < 54) return fail("no usable head table");
    const ByteReader h(*head);
    face.units_per_em = *h.u16(18);
    if (face.units_per_em < 16 || face.units_per_em > 16384)
        return fail("units per em out of range");
    face.bounding_box = {*h.i16(36), *h.i16(38), *h.i16(40), *h.i16(42)};

    const auto maxp = find_table(face, "maxp");
    if (!maxp || maxp->size() < 6) return fail("no usable maxp table");
    face.glyph_count = *ByteReader(*maxp).u16(4);

    const auto hhea = find_table(face, "hhea");
    // The table is not kept here, but advance_width later reads the metric count at byte 34, which
    // this length guarantees.
    if (!hhea || hhea->size() < 36) return fail("no usable hhea table");

    const auto cmap = find_table(face, "cmap");
    if (!cmap) return fail("no cmap table");
    const ByteReader c(*cmap);
    const auto map_count = c.u16(2);
    if (!map_count || !c.fits(4, std::size_t{*map_count} * 8)) return fail("cmap table cut off");
    for (std::size_t i = 0; i < *map_count; ++i) {
        const std::uint16_t platform = *c.u16(4 + i * 8);
        const std::uint16_t encoding = *c.u16(6 + i * 8);
        // Platform 0 is Unicode; on platform 3 (Windows), encoding 1 covers the basic plane and 10
        // the full range. Other maps use different character codes and would give wrong glyphs for
        // Unicode input.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        // A subtable that is cut off or in an unhandled format is skipped without an error, so a
        // face can end up with no maps at all; glyph_for then finds nothing.
        if (const auto subtable = cmap_subtable(c, *c.u32(8 + i * 8))) {
            face.unicode_maps.push_back(*subtable);
        }
    }
    return face;
}

tl::expected<std::uint32_t, FontReadError> find_face_by_postscript_name(
    std::span<const std::uint8_t> file, std::string_view wanted) {
    const auto faces = count_faces(file);
    if (!faces) return tl::unexpected(faces.error());
    for (std::uint32_t i = 0; i < *faces; ++i) {
        const auto face = read_face(file, i);
        // A face that fails to parse, or has no name, never matches and does not stop the search.
        // The first match wins.
        if (face && postscript_name(*face) == wanted) return i;
    }
    return fail(fmt::format("no face named {} in the font file", wanted));
}

// Tags are compared with all four characters, so short ones need their padding, as in "CFF ". If a
// tag occurs twice, the first record is used.
std::optional<std::span<const std::uint8_t>> find_table(const OpenTypeFace& face,
                                                        std::string_view tag) {
    for (const auto& table : face.tables) {
        if (std::string_view(table.tag.data(), table.tag.size()) == tag) return table.bytes;
    }
    return std::nullopt;
}

// Maps are tried in file order until one gives a usable glyph, so a later full-range map can
// supply what a basic-plane map lacks. Glyph 0 is the "missing" glyph, and ids at or above
// glyph_count do not exist in the font; both move on to the next map.
std::optional<std::uint16_t> glyph_for(const OpenTypeFace& face, char32_t character) {
    for (const auto& map : face.unicode_maps) {
        const auto glyph = lookup(map, character);
        if (glyph && *glyph != 0 && *glyph < face.glyph_count) {
            return static_cast<std::uint16_t>(*glyph);
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> advance_width(const OpenTypeFace& face, std::uint16_t glyph) {
    const auto hmtx = find_table(face, "hmtx");
    if (!hmtx || glyph >= face.glyph_count) return std::nullopt;
    // hhea_field reads signed values; the cast restores counts above 32767, such as 40000, which
    // arrives as -25536.
    const std::uint16_t metrics = static_cast<std::uint16_t>(hhea_field(face, 34));
    if (metrics == 0) return std::nullopt;
    // Glyphs past the last full metric share its advance.
    const std::size_t index = std::min<std::size_t>(glyph, metrics - 1u);
    // Full metrics take 4 bytes, with the advance first. With 3 metrics, glyph 10 uses index 2 and
    // is read at byte 8.
    return ByteReader(*hmtx).u16(index * 4);
}

std::int32_t ascender(const OpenTypeFace& face) {
    return vertical_metric(face, 4, true);
}

std::int32_t descender(const OpenTypeFace& face) {
    return vertical_metric(face, 6, false);
}

// Falls back to the ascender when the font does not store a cap height.
std::int32_t cap_height(const OpenTypeFace& face) {
    const auto os2 = read_os2(face);
    if (os2 && os2->cap_height) return *os2->cap_height;
    return ascender(face);
}

bool has_cff_outlines(const OpenTypeFace& face) {
    return find_table(face, "CFF ").has_value();
}

// Searches the name records for id 6, the PostScript name, and returns the first one in an
// encoding it can read.
std::optional<std::string> postscript_name(const OpenTypeFace& face) {
    const auto table = find_table(face, "name");
    if (!table) return std::nullopt;
    const ByteReader t(*table);
    const auto count = t.u16(2), strings = t.u16(4);
    if (!count || !strings) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t at = 6 + i * 12;
        const auto platform = t.u16(at), encoding = t.u16(at + 2), id = t.u16(at + 6);
        const auto length = t.u16(at + 8), offset = t.u16(at + 10);
        // A record that is cut off ends the search, since the following ones would lie further
        // past the end. A record whose string is out of bounds is only skipped.
        if (!platform || !encoding || !id || !length || !offset) return std::nullopt;
        if (*id != 6) continue;
        const auto bytes = t.slice(std::size_t{*strings} + *offset, *length);
        if (!bytes) continue;
        std::string text;
        if (*platform == 3) {
            // Windows names are UTF-16 big-endian. An odd last byte is dropped, and units outside
            // ASCII become '?'.
            for (std::size_t k = 0; k + 1 < bytes->size(); k += 2) {
                const unsigned unit = bytes::load_be16(bytes->data() + k);
                text += unit < 0x80 ? static_cast<char>(unit) : '?';
            }
        } else if (*platform == 1 && *encoding == 0) {
            text.assign(bytes->begin(), bytes->end());
        } else {
            continue;
        }
        return text;
    }
    return std::nullopt;
}

}  // namespace ondrel::pdf
