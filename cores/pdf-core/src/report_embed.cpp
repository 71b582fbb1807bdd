/*
 * Turns loaded report fonts into PDF objects and returns the resource dictionary through which
 * page content selects them. Each font becomes a chain of program stream, descriptor, CID font,
 * two CMaps and a Type0 font on top, added from the bottom up because each dictionary needs the
 * references of the objects it names. Both CMaps are generated from the same glyph table: one
 * turns a two-byte code into a glyph number, the other turns it into UTF-16. Codes and subset
 * glyph numbers must be final by then, since the page text is written with the same codes.
 */
#include <fmt/format.h>

#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {
namespace {

// A CMap may hold at most 100 entries between one begin and end operator, so 250 entries are
// written as blocks of 100, 100 and 50. An empty list writes no block.
constexpr std::size_t kEntriesPerBlock = 100;

std::string cmap_text(std::string_view ordering, std::string_view cmap_name, int cmap_type,
                      std::string_view block_kind, const std::vector<std::string>& entries) {
    std::string out;
    out += "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
    out += fmt::format("/CIDSystemInfo << /Registry (Adobe) /Ordering ({}) /Supplement 0 >> def\n",
                       ordering);
    out += fmt::format("/CMapName /{} def\n/CMapType {} def\n/WMode 0 def\n", cmap_name, cmap_type);
    // Codes are two bytes wide, matching the high and low byte that encode_text_runs writes for
    // each character.
    out += "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t first = 0; first < entries.size(); first += kEntriesPerBlock) {
        const std::size_t count = std::min(kEntriesPerBlock, entries.size() - first);
        out += fmt::format("{} begin{}\n", count, block_kind);
        for (std::size_t i = first; i < first + count; ++i) out += entries[i];
        out += fmt::format("end{}\n", block_kind);
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

Dictionary identity_system_info() {
    Dictionary info;
    info.set("Registry", literal("Adobe"));
    info.set("Ordering", literal("Identity"));
    info.set("Supplement", 0);
    return info;
}

// Copies the text into the stream, so callers may pass a view of a temporary string.
Stream stream_of(Dictionary dictionary, std::string_view text) {
    return Stream{std::move(dictionary), std::vector<std::uint8_t>(text.begin(), text.end())};
}

Array real_array(std::span<const float> values) {
    Array out;
    for (const float v : values) out.push_back(Real::of(v));
    return out;
}

}  // namespace

std::string encoding_cmap_text(const EmbeddedReportFont& font) {
    std::vector<std::string> entries;
    for (const auto& [c, glyph] : font.glyphs) {
        // The code is written in hexadecimal but the CID in decimal: code 10 for subset glyph 7
        // becomes <000A> 7.
        entries.push_back(fmt::format("<{:04X}> {}\n", glyph.code, glyph.glyph));
    }
    return cmap_text("Identity", "Report-Encoding", 1, "cidchar", entries);
}

std::string to_unicode_cmap_text(const EmbeddedReportFont& font) {
    std::vector<std::string> entries;
    for (const auto& [c, glyph] : font.glyphs) {
        std::string units;
        const auto cp = static_cast<std::uint32_t>(c);
        // ToUnicode values are UTF-16, so characters above U+FFFF need a surrogate pair. For
        // U+1F600 the offset is 0xF600, which gives D83D from the upper ten bits and DE00 from the
        // lower ten.
        if (cp >= 0x10000) {
            units = fmt::format("{:04X}{:04X}", 0xD800 + ((cp - 0x10000) >> 10),
                                0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units = fmt::format("{:04X}", cp);
        }
        entries.push_back(fmt::format("<{:04X}> <{}>\n", glyph.code, units));
    }
    return cmap_text("UCS", "Report-Unicode", 2, "bfchar", entries);
}

tl::expected<Dictionary, PdfError> embed_report_font(std::span<const EmbeddedReportFont> fonts,
                                                     Document& document) {
    Dictionary resources;
    for (const auto& font : fonts) {
        Stream program;
        program.dictionary.set("Length1", static_cast<std::int64_t>(font.program.size()));
        if (font.is_cff) program.dictionary.set("Subtype", name("CIDFontType0C"));
        program.data = font.program;
        const Reference program_ref = document.add(std::move(program));

        Dictionary descriptor;
        descriptor.set("Type", name("FontDescriptor"));
        descriptor.set("FontName", name(font.base_font));
        descriptor.set("Flags", 4);
        descriptor.set("FontBBox", real_array(font.bbox));
        descriptor.set("ItalicAngle", 0);
        descriptor.set("Ascent", Real::of(font.ascent));
        descriptor.set("Descent", Real::of(font.descent));
        descriptor.set("CapHeight", Real::of(font.cap_height));
        descriptor.set("StemV", 80);
        descriptor.set(font.is_cff ? "FontFile3" : "FontFile2", program_ref);
        const Reference descriptor_ref = document.add(std::move(descriptor));

        // Widths are keyed by subset glyph, not by character. Two characters sharing a glyph
        // produce one entry, and emplace keeps the first width.
        std::map<std::uint16_t, std::int64_t> widths;
        for (const auto& [c, glyph] : font.glyphs) widths.emplace(glyph.glyph, glyph.width);
        Array w;
        // Each glyph is written as its number followed by a one-element array, so glyph 7 of width
        // 600 becomes 7 [600].
        for (const auto& [glyph, width] : widths) {
            w.push_back(std::int64_t{glyph});
            w.push_back(Array{width});
        }
        Dictionary cid_font;
        cid_font.set("Type", name("Font"));
        cid_font.set("Subtype", name(font.is_cff ? "CIDFontType0" : "CIDFontType2"));
        cid_font.set("BaseFont", name(font.base_font));
        cid_font.set("CIDSystemInfo", identity_system_info());
        cid_font.set("FontDescriptor", descriptor_ref);
        cid_font.set("DW", 1000);
        cid_font.set("W", std::move(w));
        // TrueType CIDs are glyph numbers already, hence the identity map. CFF fonts take no such
        // entry and rely on the charset that load_one rewrites inside the program.
        if (!font.is_cff) cid_font.set("CIDToGIDMap", name("Identity"));
        const Reference cid_ref = document.add(std::move(cid_font));

        Dictionary encoding;
        encoding.set("Type", name("CMap"));
        // The name and system info repeat what encoding_cmap_text puts in the stream body, and the
        // two must stay equal.
        encoding.set("CMapName", name("Report-Encoding"));
        encoding.set("CIDSystemInfo", identity_system_info());
        const Reference encoding_ref =
            document.add(stream_of(std::move(encoding), encoding_cmap_text(font)));

        const Reference unicode_ref = document.add(stream_of({}, to_unicode_cmap_text(font)));

        Dictionary type0;
        type0.set("Type", name("Font"));
        type0.set("Subtype", name("Type0"));
        type0.set("BaseFont", name(font.base_font));
        type0.set("Encoding", encoding_ref);
        type0.set("DescendantFonts", Array{cid_ref});
        type0.set("ToUnicode", unicode_ref);
        // The key is the resource name that draw_text_run passes to Tf, so it must differ between
        // fonts.
        resources.set(font.key, document.add(std::move(type0)));
    }
    return resources;
}

}  // namespace ondrel::pdf
