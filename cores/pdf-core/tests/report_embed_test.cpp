/*
 * Checks how report fonts and page operations become PDF objects. The first tests compare the text
 * of a font's two CMaps, the next embeds loaded subsets and reads their objects back, and the last
 * ones build whole documents with pages, catalog and trailer. Objects are numbered in the order
 * they are created and looked up by fixed numbers, so a change in creation order breaks these
 * tests even if the PDF stays valid.
 */
#include <string>

#include <gtest/gtest.h>

#include "ondrel/pdf/info.hpp"
#include "ondrel/pdf/report/document_objects.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {
namespace {

// Keeps the order in which the dictionary yields its entries, so comparing the result with a list
// checks key order as well as presence.
std::vector<std::string> keys_of(const Dictionary& d) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.entries()) keys.push_back(k);
    return keys;
}

// For a stream this is the stream's own dictionary, so callers need not know which kind of object
// a number holds. The number must exist and hold one of the two.
const Dictionary& dictionary_at(const Document& doc, std::uint32_t number) {
    const Object* object = doc.find(number);
    if (object != nullptr && object->get<Stream>() != nullptr)
        return object->get<Stream>()->dictionary;
    return *object->get<Dictionary>();
}

std::string stream_text(const Document& doc, std::uint32_t number) {
    const auto& data = doc.find(number)->get<Stream>()->data;
    return std::string(data.begin(), data.end());
}

// Glyph values are width, code and glyph id. The second character has code 2 but glyph 7, so
// mixing up the two shows in the CMap texts, and it lies above U+FFFF, so it needs two UTF-16
// units.
EmbeddedReportFont two_character_font() {
    EmbeddedReportFont font;
    font.key = "Latin";
    font.base_font = "JYVZDR+Inter";
    font.glyphs[U' '] = ReportGlyph{280, 1, 1};
    font.glyphs[U'\U0001F600'] = ReportGlyph{1000, 2, 7};
    return font;
}

TEST(ReportEmbed, CMapTextsLineByLine) {
    const auto font = two_character_font();
    const std::string tail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const std::string space =
        "/WMode 0 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    EXPECT_EQ(encoding_cmap_text(font),
              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
              "/CMapName /Report-Encoding def\n/CMapType 1 def\n" +
                  space + "2 begincidchar\n<0001> 1\n<0002> 7\nendcidchar\n" + tail);
    // This CMap leads from the same codes to UTF-16. U+1F600 minus 0x10000 is 0xF600; its upper
    // ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
    EXPECT_EQ(to_unicode_cmap_text(font),
              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
              "/CMapName /Report-Unicode def\n/CMapType 2 def\n" +
                  space + "2 beginbfchar\n<0001> <0020>\n<0002> <D83DDE00>\nendbfchar\n" + tail);
    EmbeddedReportFont empty = font;
    empty.glyphs.clear();
    // A font without characters gets no block at all, not one that announces zero entries.
    EXPECT_EQ(encoding_cmap_text(empty).find("begincidchar"), std::string::npos);
}

// A CMap block may hold at most 100 entries, so a longer list has to be split. Each range below
// has 95 characters: 190 entries make one block of 100 and one of 90.
TEST(ReportEmbed, CMapEntriesComeInBlocksOfAHundred) {
    std::set<char32_t> chars;
    for (char32_t c = 0x20; c < 0x7F; ++c) chars.insert(c);
    for (char32_t c = 0xA1; c <= 0xFF; ++c) chars.insert(c);
    const auto fonts = load_report_font(chars).value();
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_EQ(fonts[0].glyphs.size(), 190u);
    const std::string text = to_unicode_cmap_text(fonts[0]);
    const auto first = text.find("100 beginbfchar\n<0001> <0020>\n");
    // Code 0x65 is 101, the first entry after the full block; the leading endbfchar shows that the
    // first block is closed before the second opens.
    const auto second = text.find("endbfchar\n90 beginbfchar\n<0065> <");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.find("<00BE> <00FF>\nendbfchar\nendcmap\n"), std::string::npos);
}

TEST(ReportEmbed, ObjectsPerFontInOrderWithTheirKeys) {
    const auto fonts = load_report_font({U' ', U'a', U'b', U'\u4E2D'}).value();
    ASSERT_EQ(fonts.size(), 2u);
    Document doc("1.5");
    const Dictionary resources = embed_report_font(fonts, doc).value();
    ASSERT_EQ(doc.max_number(), 12u);
    EXPECT_EQ(keys_of(resources), (std::vector<std::string>{"Latin", "CJK"}));
    // The resource entry names the last of a font's six objects, the Type0 font, because that is
    // the one content streams select.
    EXPECT_EQ(*resources.find("Latin"), Object{Reference{6}});
    EXPECT_EQ(*resources.find("CJK"), Object{Reference{12}});

    // Offsets from base: 1 font program, 2 descriptor, 3 CID font, 4 encoding CMap, 5 Unicode
    // CMap, 6 Type0 font. The references checked below point back to objects already numbered.
    for (std::uint32_t base : {0u, 6u}) {
        const bool cff = base == 6;
        const auto& font = fonts[cff ? 1 : 0];
        SCOPED_TRACE(font.key);
        const auto& program = dictionary_at(doc, base + 1);
        // No Length is present at this stage, only Length1. A CFF program also needs Subtype to
        // tell which kind of font file it is.
        EXPECT_EQ(keys_of(program), (cff ? std::vector<std::string>{"Length1", "Subtype"}
                                         : std::vector<std::string>{"Length1"}));
        EXPECT_EQ(*program.find("Length1"), Object{static_cast<std::int64_t>(font.program.size())});
        EXPECT_EQ(doc.find(base + 1)->get<Stream>()->data, font.program);

        const auto& descriptor = dictionary_at(doc, base + 2);
        EXPECT_EQ(keys_of(descriptor),
                  (std::vector<std::string>{"Type", "FontName", "Flags", "FontBBox", "ItalicAngle",
                                            "Ascent", "Descent", "CapHeight", "StemV",
                                            cff ? "FontFile3" : "FontFile2"}));
        EXPECT_EQ(*descriptor.find("FontName"), Object{name(font.base_font)});
        EXPECT_EQ(*descriptor.find("Flags"), Object{4});
        EXPECT_EQ(*descriptor.find(cff ? "FontFile3" : "FontFile2"), Object{Reference{base + 1}});

        const auto& cid = dictionary_at(doc, base + 3);
        std::vector<std::string> cid_keys = {
            "Type", "Subtype", "BaseFont", "CIDSystemInfo", "FontDescriptor", "DW", "W"};
        if (!cff) cid_keys.push_back("CIDToGIDMap");
        EXPECT_EQ(keys_of(cid), cid_keys);
        EXPECT_EQ(*cid.find("Subtype"), Object{name(cff ? "CIDFontType0" : "CIDFontType2")});
        EXPECT_EQ(*cid.find("DW"), Object{1000});
        // W: glyph id, [width] pairs, ascending by glyph id, one per distinct glyph.
        const Array& w = *cid.find("W")->get<Array>();
        // Holds because no two of these characters share a glyph; otherwise W would have fewer
        // pairs than the font has characters.
        ASSERT_EQ(w.size(), 2 * font.glyphs.size());
        std::int64_t previous = -1;
        for (std::size_t i = 0; i < w.size(); i += 2) {
            const std::int64_t glyph = *w[i].get<std::int64_t>();
            EXPECT_GT(glyph, previous);
            previous = glyph;
            bool found = false;
            // The map is keyed by character, so finding a glyph takes a scan. It runs on past a
            // match, so characters sharing a glyph must agree on its width.
            for (const auto& [c, g] : font.glyphs) {
                if (g.glyph == glyph) {
                    EXPECT_EQ(w[i + 1], Object{Array{g.width}});
                    found = true;
                }
            }
            EXPECT_TRUE(found);
        }

        EXPECT_EQ(keys_of(dictionary_at(doc, base + 4)),
                  (std::vector<std::string>{"Type", "CMapName", "CIDSystemInfo"}));
        EXPECT_EQ(stream_text(doc, base + 4), encoding_cmap_text(font));
        EXPECT_TRUE(dictionary_at(doc, base + 5).empty());
        EXPECT_EQ(stream_text(doc, base + 5), to_unicode_cmap_text(font));

        const auto& type0 = dictionary_at(doc, base + 6);
        EXPECT_EQ(keys_of(type0),
                  (std::vector<std::string>{"Type", "Subtype", "BaseFont", "Encoding",
                                            "DescendantFonts", "ToUnicode"}));
        EXPECT_EQ(*type0.find("DescendantFonts"), Object{Array{Reference{base + 3}}});
        EXPECT_EQ(*type0.find("ToUnicode"), Object{Reference{base + 5}});
    }
}

// Object numbers with one font: 1 page tree, 2 to 7 the font, 8 resources, 9 content, 10 page, 11
// catalog, 12 information dictionary. The last comes from write_info_dictionary, which has to run
// before the count.
TEST(ReportDocument, OnePageLatinReportHoldsTwelveObjectsBeforeSaving) {
    const auto fonts = load_report_font({U' ', U'O', U'K'}).value();
    const std::vector<PageOperations> pages = {{{"q", {}}, {"Q", {}}}};
    Document doc = build_pdf_objects(pages, fonts).value();
    DocumentInfo info;
    info.title = "Ondrel Proof Report \xE2\x80\x94 x";
    info.creator = "pdf-core";
    info.producer = "pdf-core report builder";
    ASSERT_TRUE(write_info_dictionary(doc, info));
    EXPECT_EQ(doc.objects().size(), 12u);
    // Pages was reserved first, fonts follow it.
    const auto& tree = dictionary_at(doc, 1);
    EXPECT_EQ(keys_of(tree), (std::vector<std::string>{"Type", "Kids", "Count"}));
    EXPECT_EQ(*dictionary_at(doc, 7).find("Type"), Object{name("Font")});
    const auto& page = dictionary_at(doc, 10);
    EXPECT_EQ(keys_of(page),
              (std::vector<std::string>{"Type", "Parent", "MediaBox", "Resources", "Contents"}));
    // Built outside the macro, because commas inside braces would split the macro's arguments.
    const Object media_box = Array{0, 0, Real{595}, Real{842}};
    EXPECT_EQ(*page.find("MediaBox"), media_box);
    EXPECT_EQ(*page.find("Parent"), Object{Reference{1}});
    EXPECT_EQ(stream_text(doc, 9), "q\nQ\n");
    const auto& resources = dictionary_at(doc, 8);
    EXPECT_EQ(keys_of(resources), std::vector<std::string>{"Font"});
    EXPECT_EQ(*resources.find("Font")->get<Dictionary>()->find("Latin"), Object{Reference{7}});
    const auto& catalog = dictionary_at(doc, 11);
    EXPECT_EQ(keys_of(catalog), (std::vector<std::string>{"Type", "Pages"}));
    EXPECT_EQ(*doc.trailer().find("Root"), Object{Reference{11}});
    EXPECT_EQ(*doc.trailer().find("Info"), Object{Reference{12}});
}

TEST(ReportDocument, PagesShareOneResourceObjectAndEmptyPagesStay) {
    const auto fonts = load_report_font({U' '}).value();
    const std::vector<PageOperations> pages = {{{"q", {}}, {"Q", {}}}, {}, {}};
    Document doc = build_pdf_objects(pages, fonts).value();
    const auto& tree = dictionary_at(doc, 1);
    const Array& kids = *tree.find("Kids")->get<Array>();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(*tree.find("Count"), Object{3});
    std::optional<Object> shared;
    for (const auto& kid : kids) {
        const auto& page = dictionary_at(doc, kid.get<Reference>()->number);
        if (!shared) shared = *page.find("Resources");
        EXPECT_EQ(*page.find("Resources"), *shared);
    }
    const auto& last = dictionary_at(doc, kids.back().get<Reference>()->number);
    // A page without operations still gets a content stream, of length zero.
    EXPECT_EQ(stream_text(doc, last.find("Contents")->get<Reference>()->number), "");
    // finish_pdf consumes the document, so the references taken above must not be used after this.
    const auto bytes = finish_pdf(std::move(doc)).value();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "%PDF-1.5\n");
}

// The space inside the operator name makes encoding fail. Content is encoded while the objects are
// built, so the error comes from build_pdf_objects and not from a later save.
TEST(ReportDocument, ContentThatCannotBeEncodedIsABackendError) {
    const auto fonts = load_report_font({U' '}).value();
    const std::vector<PageOperations> pages = {{{"T j", {}}}};
    const auto doc = build_pdf_objects(pages, fonts);
    ASSERT_FALSE(doc);
    EXPECT_TRUE(std::holds_alternative<PdfError::Backend>(doc.error().value));
}

}  // namespace
}  // namespace ondrel::pdf
