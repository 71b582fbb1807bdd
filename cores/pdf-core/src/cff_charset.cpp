/*
 * Finds the charset of a CID-keyed CFF program and either lists the CID of each glyph or
 * overwrites the charset with the identity mapping. Both public functions start with
 * locate_charset, which walks the header, the name INDEX and the top dictionary INDEX to get the
 * charset offset and the glyph count. The position, byte size and glyph count it returns bound the
 * reads and writes that follow. The parsing helpers report cut-off or malformed bytes as nullopt,
 * which locate_charset turns into an error text.
 */
#include "cff_charset.hpp"

#include <algorithm>
#include <optional>

namespace ondrel::pdf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Big-endian read of up to four bytes. The second test subtracts rather than adds, so a huge `at`
// cannot wrap around and pass.
std::optional<std::uint32_t> read_be(const Bytes& b, std::size_t at, std::size_t width) {
    if (at > b.size() || width > b.size() - at) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | b[at + i];
    return v;
}

struct Index {
    std::uint32_t count = 0;
    std::size_t data_start = 0;  // byte before the first element (offsets are 1-based)
    std::vector<std::uint32_t> offsets;
    std::size_t end = 0;
};

// Parses an INDEX: a 16-bit count, an offset size, count + 1 offsets, then the data. The extra
// offset marks the end of the last element, so element i spans offsets[i] to offsets[i + 1].
std::optional<Index> read_index(const Bytes& b, std::size_t at) {
    Index index;
    const auto count = read_be(b, at, 2);
    if (!count) return std::nullopt;
    index.count = *count;
    // An empty INDEX is just its two count bytes, with no offset size or offsets, so whatever
    // follows starts right behind them.
    if (index.count == 0) {
        index.end = at + 2;
        return index;
    }
    const auto off_size = read_be(b, at + 2, 1);
    if (!off_size || *off_size < 1 || *off_size > 4) return std::nullopt;
    for (std::size_t i = 0; i <= index.count; ++i) {
        const auto offset = read_be(b, at + 3 + i * *off_size, *off_size);
        if (!offset || *offset < 1) return std::nullopt;
        index.offsets.push_back(*offset);
    }
    // The header takes 3 bytes plus the offsets, less 1 because offsets count from 1. With at = 4,
    // one element and one-byte offsets, data_start is 8 and offset 1 lands on byte 9, the first
    // data byte.
    index.data_start = at + 2 + (index.count + 1) * std::size_t{*off_size};
    index.end = index.data_start + index.offsets.back();
    if (index.end > b.size()) return std::nullopt;
    return index;
}

// A member stays empty when the dictionary has no such operator, which locate_charset must tell
// apart from an offset that is present.
struct TopDict {
    std::optional<std::int64_t> charset;
    std::optional<std::int64_t> char_strings;
    bool cid_keyed = false;
};

// In a DICT the operands come before their operator, so numbers pile up in `operands` until an
// operator byte takes them and clears the list. The byte ranges below tell number encodings from
// operators.
std::optional<TopDict> read_top_dict(const Bytes& b, std::size_t from, std::size_t to) {
    TopDict dict;
    std::vector<std::int64_t> operands;
    std::size_t i = from;
    while (i < to) {
        const std::uint8_t b0 = b[i];
        const auto need = [&](std::size_t n) { return i + n <= to; };
        if (b0 == 28) {
            if (!need(3)) return std::nullopt;
            operands.push_back(static_cast<std::int16_t>((b[i + 1] << 8) | b[i + 2]));
            i += 3;
        } else if (b0 == 29) {
            if (!need(5)) return std::nullopt;
            operands.push_back(static_cast<std::int32_t>(*read_be(b, i + 1, 4)));
            i += 5;
        } else if (b0 == 30) {
            // A real: skip its nibbles up to the end nibble; no offset is ever real.
            ++i;
            while (i < to && (b[i] & 0x0F) != 0x0F && (b[i] >> 4) != 0x0F) ++i;
            if (i >= to) return std::nullopt;
            ++i;
            operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            // One-byte integers run from -107 (byte 32) to 107 (byte 246); byte 139 is 0.
            operands.push_back(b0 - 139);
            ++i;
        } else if (b0 >= 247 && b0 <= 250) {
            if (!need(2)) return std::nullopt;
            // Two-byte integers carry on where the one-byte form ends: 247, 0 gives 108 and 250,
            // 255 gives 1131. The next branch mirrors this for -108 to -1131.
            operands.push_back((b0 - 247) * 256 + b[i + 1] + 108);
            i += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            if (!need(2)) return std::nullopt;
            operands.push_back(-(b0 - 251) * 256 - b[i + 1] - 108);
            i += 2;
        } else if (b0 <= 21) {
            int op = b0;
            if (b0 == 12) {
                if (!need(2)) return std::nullopt;
                // Two-byte operators are mapped to 1200 plus their second byte, which keeps them
                // clear of the one-byte operators 0 to 21.
                op = 1200 + b[i + 1];
                ++i;
            }
            ++i;
            if (op == 15 && !operands.empty()) dict.charset = operands.back();
            if (op == 17 && !operands.empty()) dict.char_strings = operands.back();
            if (op == 1230) dict.cid_keyed = true;  // ROS
            operands.clear();
        } else {
            return std::nullopt;
        }
    }
    return dict;
}

// Size in bytes of a charset of the given format for glyphs - 1 entries.
std::optional<std::size_t> charset_size(const Bytes& b, std::size_t at, std::uint32_t glyphs) {
    const auto format = read_be(b, at, 1);
    if (!format) return std::nullopt;
    // Glyph 0 is implied and has no entry. The glyph count must be at least 1 or this wraps
    // around; locate_charset rejects an empty CharStrings INDEX first.
    const std::uint32_t entries = glyphs - 1;
    if (*format == 0) return 1 + std::size_t{entries} * 2;
    if (*format != 1 && *format != 2) return std::nullopt;
    const std::size_t count_width = *format == 1 ? 1 : 2;
    std::size_t pos = at + 1;
    std::uint32_t covered = 0;
    while (covered < entries) {
        const auto left = read_be(b, pos + 2, count_width);
        if (!left) return std::nullopt;
        // A range stores its first CID and how many more follow, so it covers one more than
        // `left`. In format 1, 299 entries split as 256 + 43 take 1 + 3 + 3 = 7 bytes.
        covered += *left + 1;
        pos += 2 + count_width;
    }
    return pos - at;
}

// Builds the charset in whichever format is shortest, preferring the lower format on a tie. One
// entry takes 3 bytes in format 0; 256 entries take 4 in format 1; 257 would need 7 there, so
// format 2 wins with 5.
Bytes identity_charset(std::uint32_t glyphs) {
    const std::uint32_t entries = glyphs - 1;
    const std::size_t format0 = 1 + std::size_t{entries} * 2;
    const std::size_t format1 = 1 + 3 * ((std::size_t{entries} + 255) / 256);
    const std::size_t format2 = 1 + 4 * ((std::size_t{entries} + 65535) / 65536);
    Bytes out;
    const auto put16 = [&out](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    if (format0 <= format1 && format0 <= format2) {
        out.push_back(0);
        for (std::uint32_t cid = 1; cid <= entries; ++cid) put16(cid);
    } else if (format1 <= format2) {
        out.push_back(1);
        for (std::uint32_t first = 1; first <= entries; first += 256) {
            put16(first);
            out.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(255, entries - first)));
        }
    } else {
        out.push_back(2);
        for (std::uint32_t first = 1; first <= entries; first += 65536) {
            put16(first);
            put16(std::min<std::uint32_t>(65535, entries - first));
        }
    }
    return out;
}

struct Charset {
    std::size_t at = 0;
    std::size_t size = 0;
    std::uint32_t glyphs = 0;
};

tl::expected<Charset, std::string> locate_charset(const Bytes& cff) {
    const auto header_size = read_be(cff, 2, 1);
    if (!header_size) return tl::unexpected(std::string("CFF header cut off"));
    const auto names = read_index(cff, *header_size);
    if (!names) return tl::unexpected(std::string("CFF name index cut off"));
    const auto top = read_index(cff, names->end);
    if (!top || top->count == 0) return tl::unexpected(std::string("CFF top dictionary missing"));
    const auto dict =
        read_top_dict(cff, top->data_start + top->offsets[0], top->data_start + top->offsets[1]);
    if (!dict || !dict->cid_keyed) {
        return tl::unexpected(std::string("CFF program is not CID-keyed"));
    }
    // Charset values 0 to 2 name predefined charsets instead of giving an offset, so there are no
    // bytes to read or replace. The same tests keep negative values from reaching the casts to
    // size_t below.
    if (!dict->charset || *dict->charset <= 2 || !dict->char_strings || *dict->char_strings <= 0) {
        return tl::unexpected(std::string("CFF program has no charset of its own"));
    }
    const auto char_strings = read_index(cff, static_cast<std::size_t>(*dict->char_strings));
    if (!char_strings || char_strings->count == 0) {
        return tl::unexpected(std::string("CFF glyphs cut off"));
    }
    const auto at = static_cast<std::size_t>(*dict->charset);
    const auto size = charset_size(cff, at, char_strings->count);
    if (!size || at + *size > cff.size()) return tl::unexpected(std::string("CFF charset cut off"));
    return Charset{at, *size, char_strings->count};
}

}  // namespace

// Expands the charset into one CID per glyph, indexed by glyph id. The unchecked dereferences rely
// on locate_charset having measured the whole charset within the buffer.
tl::expected<std::vector<std::uint16_t>, std::string> read_cff_charset(const Bytes& cff) {
    const auto charset = locate_charset(cff);
    if (!charset) return tl::unexpected(charset.error());
    std::vector<std::uint16_t> cids = {0};
    const std::uint8_t format = cff[charset->at];
    std::size_t pos = charset->at + 1;
    while (cids.size() < charset->glyphs) {
        const std::uint32_t first = *read_be(cff, pos, 2);
        if (format == 0) {
            cids.push_back(static_cast<std::uint16_t>(first));
            pos += 2;
            continue;
        }
        const std::size_t width = format == 1 ? 1 : 2;
        const std::uint32_t left = *read_be(cff, pos + 2, width);
        // A range may run past the last glyph, so the glyph count ends the loop as well. First CID
        // 5 with `left` 2 yields 5, 6 and 7.
        for (std::uint32_t k = 0; k <= left && cids.size() < charset->glyphs; ++k) {
            cids.push_back(static_cast<std::uint16_t>(first + k));
        }
        pos += 2 + width;
    }
    return cids;
}

tl::expected<void, std::string> make_cff_charset_identity(Bytes& cff) {
    const auto charset = locate_charset(cff);
    if (!charset) return tl::unexpected(charset.error());
    // The identity charset in its shortest format never outgrows any charset of
    // the same glyph count, so it goes where the old one was.
    const Bytes identity = identity_charset(charset->glyphs);
    if (identity.size() > charset->size)
        return tl::unexpected(std::string("CFF charset too small"));
    // Overwriting in place keeps the program's length and its stored offsets valid. Old bytes left
    // behind a shorter charset are not read, since parsing stops once every glyph is covered.
    std::copy(identity.begin(), identity.end(),
              cff.begin() + static_cast<std::ptrdiff_t>(charset->at));
    return {};
}

}  // namespace ondrel::pdf
