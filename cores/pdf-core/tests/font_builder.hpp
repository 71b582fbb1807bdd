/*
 * Assembles OpenType files in memory from big-endian fields. The table functions each return the
 * bytes of one table, filled in at the offsets a reader looks at and mostly zero elsewhere; cmap
 * subtables go into a cmap table first. The tables are then joined behind a directory, and several
 * such faces can be placed in one collection.
 */
#pragma once

// Builds small font files byte by byte for the reader's tests and fuzz seeds.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ondrel::pdf::testing {

// A growing big-endian byte buffer. The append methods return the buffer itself so that calls can
// be chained, and values are cut to the field's width: u16(0x12345) appends 23 45.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Bytes& tag(const std::string& t) {
        for (const char c : t) u8(static_cast<unsigned char>(c));
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& put(const std::vector<std::uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // Overwrites two bytes that must already exist; the buffer does not grow.
    void set_u16(std::size_t at, unsigned v) {
        b[at] = static_cast<std::uint8_t>(v >> 8);
        b[at + 1] = static_cast<std::uint8_t>(v);
    }
};

using Tables = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The table directory, then the tables 4-byte aligned; `base` is where this
// face starts in a collection.
inline std::vector<std::uint8_t> sfnt(const Tables& tables, std::size_t base = 0) {
    Bytes dir;
    dir.u32(0x00010000).u16(static_cast<unsigned>(tables.size())).u16(0).u16(0).u16(0);
    // The directory takes 12 bytes plus 16 per table, which holds only for four-letter tags.
    // Offsets count from the start of the whole file, hence the base.
    std::size_t offset = base + 12 + 16 * tables.size();
    Bytes data;
    for (const auto& [tag, bytes] : tables) {
        dir.tag(tag)
            .u32(0)
            .u32(static_cast<std::uint32_t>(offset))
            .u32(static_cast<std::uint32_t>(bytes.size()));
        data.put(bytes);
        while (data.b.size() % 4 != 0) data.u8(0);
        // Taken after padding, while the directory keeps the unpadded length. With five tables the
        // first starts at 92; a 54-byte head is padded to 56, so the next starts at 148.
        offset = base + 12 + 16 * tables.size() + data.b.size();
    }
    return dir.put(data.b).b;
}

inline std::vector<std::uint8_t> head_table(unsigned units_per_em, int x_min, int y_min, int x_max,
                                            int y_max) {
    Bytes t;
    t.u32(0x00010000).u32(0).u32(0).u32(0x5F0F3CF5).u16(0).u16(units_per_em).zeros(16);
    // Negative values are stored as two's complement: -100 becomes FF9C.
    t.u16(static_cast<unsigned>(x_min) & 0xFFFF).u16(static_cast<unsigned>(y_min) & 0xFFFF);
    t.u16(static_cast<unsigned>(x_max) & 0xFFFF).u16(static_cast<unsigned>(y_max) & 0xFFFF);
    t.zeros(10);
    return t.b;
}

inline std::vector<std::uint8_t> maxp_table(unsigned glyphs) {
    return Bytes{}.u32(0x00005000).u16(glyphs).b;
}

inline std::vector<std::uint8_t> hhea_table(int ascender, int descender, unsigned metrics) {
    Bytes t;
    t.u32(0x00010000).u16(static_cast<unsigned>(ascender) & 0xFFFF);
    // The zeros bring the metric count to offset 34, where readers expect it.
    t.u16(static_cast<unsigned>(descender) & 0xFFFF).zeros(26).u16(metrics);
    return t.b;
}

struct Os2Fields {
    unsigned version = 4;
    unsigned selection = 0;
    int typo_ascender = 0, typo_descender = 0;
    unsigned win_ascent = 0, win_descent = 0;
    int cap_height = 0;
};

inline std::vector<std::uint8_t> os2_table(const Os2Fields& f) {
    Bytes t;
    t.u16(f.version).zeros(60).u16(f.selection).zeros(4);
    t.u16(static_cast<unsigned>(f.typo_ascender) & 0xFFFF);
    t.u16(static_cast<unsigned>(f.typo_descender) & 0xFFFF).zeros(2);
    t.u16(f.win_ascent).u16(f.win_descent).zeros(10);
    t.u16(static_cast<unsigned>(f.cap_height) & 0xFFFF).zeros(6);
    // Cuts the table right after win_descent, so older versions have no cap height field to read.
    if (f.version < 2) t.b.resize(78);
    return t.b;
}

inline std::vector<std::uint8_t> name_table(const std::string& postscript) {
    Bytes t;
    // One Windows Unicode record with name ID 6, the PostScript name. The 6-byte header and the
    // 12-byte record put the text at 18.
    t.u16(0).u16(1).u16(18).u16(3).u16(1).u16(0x409).u16(6);
    t.u16(static_cast<unsigned>(postscript.size() * 2)).u16(0);
    // Widens bytes to UTF-16 units, which is right for ASCII names.
    for (const char c : postscript) t.u16(static_cast<unsigned char>(c));
    return t.b;
}

// cmap with the given (platform, encoding, subtable) records in order.
inline std::vector<std::uint8_t> cmap_table(
    const std::vector<std::tuple<unsigned, unsigned, std::vector<std::uint8_t>>>& maps) {
    Bytes t;
    t.u16(0).u16(static_cast<unsigned>(maps.size()));
    // Subtable offsets count from the start of the cmap table; with two records the first subtable
    // is at 20.
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(maps.size());
    for (const auto& [platform, encoding, sub] : maps) {
        t.u16(platform).u16(encoding).u32(offset);
        offset += static_cast<std::uint32_t>(sub.size());
    }
    for (const auto& [platform, encoding, sub] : maps) t.put(sub);
    return t.b;
}

// Format 12 (or 13) groups of (first, last, glyph).
inline std::vector<std::uint8_t> cmap_groups(
    unsigned format,
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>& groups) {
    Bytes t;
    t.u16(format).u16(0).u32(16 + 12 * static_cast<std::uint32_t>(groups.size())).u32(0);
    t.u32(static_cast<std::uint32_t>(groups.size()));
    for (const auto& [first, last, glyph] : groups) t.u32(first).u32(last).u32(glyph);
    return t.b;
}

// Format 4 of delta segments (first, last, delta), closed by the 0xFFFF segment.
inline std::vector<std::uint8_t> cmap_format4(
    const std::vector<std::tuple<unsigned, unsigned, unsigned>>& segments) {
    // The closing segment counts as well. The fixed fields take 16 bytes and a segment takes 8.
    const unsigned count = static_cast<unsigned>(segments.size()) + 1;
    Bytes t;
    t.u16(4).u16(16 + 8 * count).u16(0).u16(count * 2).u16(0).u16(0).u16(0);
    // Format 4 keeps four parallel arrays, not records: ends, starts, deltas and range offsets.
    // Readers search the ends, so segments must come in ascending order.
    for (const auto& [first, last, delta] : segments) t.u16(last);
    t.u16(0xFFFF).u16(0);
    for (const auto& [first, last, delta] : segments) t.u16(first);
    t.u16(0xFFFF);
    for (const auto& [first, last, delta] : segments) t.u16(delta);
    // Delta 1 sends 0xFFFF to 0 by wrapping at 16 bits, so the closing segment maps to the missing
    // glyph.
    t.u16(1);
    // A zero range offset means the glyph is the code plus the delta, modulo 65536.
    for (std::size_t i = 0; i < count; ++i) t.u16(0);
    return t.b;
}

}  // namespace ondrel::pdf::testing
