/*
 * Tests the document model from numbering to saved file, then the Info dictionary and the error
 * texts. Documents are put together from numbered objects with a trailer as the root, changed by
 * pruning, renumbering or compressing, and inspected in memory. Where the file format itself
 * matters, the bytes are saved to a temporary file and judged by qpdf and pdfinfo, so those tests
 * need both tools installed.
 */
#include "ondrel/pdf/document.hpp"

#include <string>

#include <gtest/gtest.h>

#include "ondrel/pdf/content.hpp"
#include "ondrel/pdf/error.hpp"
#include "ondrel/pdf/info.hpp"
#include "pdf_tools.hpp"

namespace ondrel::pdf {
namespace {

using testing::quoted;
using testing::run_tool;
using testing::write_temp_pdf;

// A one-page document drawing a frame, built only with the object writer.
Document framed_page(std::size_t pages = 1) {
    Document doc("1.5");
    // The page tree is stored last but gets its number first, because the pages' Parent entries
    // refer to it. With one page the numbers are 1 tree, 2 content, 3 page and 4 catalog.
    const std::uint32_t pages_number = doc.reserve();
    Array kids;
    for (std::size_t i = 0; i < pages; ++i) {
        const std::vector<Operation> ops = {{"q", {}},          {"G", {Real{0.74}}},
                                            {"w", {Real{0.5}}}, {"re", {48, 48, 499, 746}},
                                            {"S", {}},          {"Q", {}}};
        Stream content;
        content.data = encode_content(ops).value();
        const Reference content_ref = doc.add(std::move(content));
        Dictionary page;
        page.set("Type", name("Page"));
        page.set("Parent", Reference{pages_number});
        page.set("MediaBox", Array{0, 0, Real{595}, Real{842}});
        page.set("Contents", content_ref);
        kids.push_back(doc.add(std::move(page)));
    }
    Dictionary tree;
    tree.set("Type", name("Pages"));
    // Count has to be read before Kids is set, since that moves the array away.
    tree.set("Count", static_cast<std::int64_t>(kids.size()));
    tree.set("Kids", std::move(kids));
    doc.store(pages_number, std::move(tree));
    Dictionary catalog;
    catalog.set("Type", name("Catalog"));
    catalog.set("Pages", Reference{pages_number});
    doc.trailer().set("Root", doc.add(std::move(catalog)));
    return doc;
}

TEST(PdfDocument, NumbersFromOneAndStoresUnderReservedNumbers) {
    Document doc("1.5");
    EXPECT_EQ(doc.reserve(), 1u);
    EXPECT_EQ(doc.add(7).number, 2u);
    // A reserved number counts for numbering but has no object until something is stored under it.
    EXPECT_EQ(doc.find(1), nullptr);
    doc.store(1, name("Later"));
    ASSERT_NE(doc.find(1), nullptr);
    EXPECT_EQ(*doc.find(1), Object{name("Later")});
    doc.store(1, 9);  // replaces
    EXPECT_EQ(*doc.find(1), Object{9});
    EXPECT_EQ(doc.max_number(), 2u);
    // Storing past the end moves the counter along, so the next add gives 11 and not 3.
    doc.store(10, 1);
    EXPECT_EQ(doc.add(2).number, 11u);
}

TEST(PdfDocument, PrunesWhatTheTrailerCannotReachAndRenumbersFromOne) {
    Document doc("1.5");
    const Reference orphan = doc.add(literal("orphan"));
    const Reference leaf = doc.add(literal("leaf"));
    Dictionary cycle_a;
    // Reserved early so that the two dictionaries can refer to each other. The cycle shows that
    // the reachability walk ends on objects it has already seen.
    const std::uint32_t b_number = doc.reserve();
    cycle_a.set("Next", Reference{b_number});
    cycle_a.set("Leaf", leaf);
    cycle_a.set("Gone", Reference{99});  // refers to nothing
    const Reference a = doc.add(std::move(cycle_a));
    Dictionary cycle_b;
    cycle_b.set("Back", a);
    doc.store(b_number, std::move(cycle_b));
    doc.trailer().set("Root", a);

    doc.prune_unreachable();
    EXPECT_EQ(doc.find(orphan.number), nullptr);
    // The leaf and both halves of the cycle stay; the missing object 99 adds nothing.
    EXPECT_EQ(doc.objects().size(), 3u);

    doc.renumber();
    // Old numbers 2 (leaf), 3 (b), 4 (a) become 1, 2, 3.
    EXPECT_EQ(doc.max_number(), 3u);
    EXPECT_EQ(*doc.find(1), Object{literal("leaf")});
    EXPECT_EQ(*doc.trailer().find("Root"), Object{Reference{3}});
    // References inside the objects must follow the new numbers, not just the trailer: Next goes
    // from 3 to 2 and Leaf from 2 to 1. The dangling reference becomes null, so it cannot point at
    // an unrelated object that later gets its number.
    const Dictionary root = doc.resolve_dictionary(*doc.trailer().find("Root")).value();
    EXPECT_EQ(*root.find("Next"), Object{Reference{2}});
    EXPECT_EQ(*root.find("Leaf"), Object{Reference{1}});
    EXPECT_EQ(*root.find("Gone"), Object{Null{}});
}

TEST(PdfDocument, CompressesStreamsOnlyWhenItPays) {
    Document doc("1.5");
    Stream big;
    big.data.assign(4000, 'q');
    Stream tiny;
    tiny.data = {'Q'};
    Stream filtered;
    filtered.dictionary.set("Filter", name("DCTDecode"));
    // Zeros would deflate very well, so the unchanged size below shows that the existing Filter is
    // what keeps the stream as it is.
    filtered.data.assign(4000, 0);
    // Added as copies; the references are needed to find the stored streams after compression.
    const auto a = doc.add(big), b = doc.add(tiny), c = doc.add(filtered);
    doc.compress_streams();
    const auto& packed = *doc.find(a.number)->get<Stream>();
    EXPECT_LT(packed.data.size(), 100u);
    EXPECT_EQ(*packed.dictionary.find("Filter"), Object{name("FlateDecode")});
    // One byte cannot get smaller by deflating, so the stream stays raw and gets no Filter.
    EXPECT_EQ(doc.find(b.number)->get<Stream>()->dictionary.find("Filter"), nullptr);
    EXPECT_EQ(doc.find(c.number)->get<Stream>()->data.size(), 4000u);
}

TEST(PdfDocument, SavesAFileThatQpdfAcceptsWithCrossReferenceStream) {
    // Two page counts give cross-reference data of different length: 4 objects from the builder
    // for one page, 42 for twenty.
    for (const std::size_t pages : {1u, 20u}) {
        Document doc = framed_page(pages);
        doc.compress_streams();
        const auto bytes = doc.save();
        ASSERT_TRUE(bytes);
        const std::string text(bytes->begin(), bytes->end());
        // A match at position 0 means the file starts with this. The comment line of bytes above
        // 127 marks the file as binary for transfer tools.
        EXPECT_EQ(text.rfind("%PDF-1.5\n%\xBB\xAD\xC0\xDE\n", 0), 0u);
        EXPECT_NE(text.find("/Type /XRef"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
        const auto path = write_temp_pdf(*bytes, "pages-" + std::to_string(pages));
        const auto check = run_tool("qpdf --check " + quoted(path));
        EXPECT_EQ(check.status, 0) << check.output;
        // A zero status alone is not enough here; the message also confirms that the streams could
        // be decoded.
        EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
            << check.output;
        const auto info = testing::pdfinfo_fields(path);
        EXPECT_EQ(info.at("Pages"), std::to_string(pages));
        EXPECT_EQ(info.at("Page size"), "595 x 842 pts (A4)");
    }
}

TEST(PdfDocument, GapsInTheNumbersAreFreeEntries) {
    Document doc = framed_page();
    (void)doc.reserve();  // never stored
    doc.trailer().set("Root", *doc.trailer().find("Root"));
    const auto path = write_temp_pdf(doc.save().value(), "gap");
    const auto check = run_tool("qpdf --check " + quoted(path));
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST(PdfInfo, AddsTitleCreatorProducerInOrderAsTextStrings) {
    Document doc = framed_page();
    // The builder uses numbers 1 to 4, so the new Info object must be number 5.
    const std::uint32_t before = doc.max_number();
    DocumentInfo info;
    // The dash and the two Chinese characters do not fit ASCII, which forces the UTF-16 form
    // checked below. The creator is plain ASCII and stays a literal string.
    info.title = "Ondrel Proof Report \xE2\x80\x94 cam \xE6\xB5\x8B\xE8\xAF\x95";
    info.creator = "pdf-core";
    info.producer = "pdf-core report builder";
    ASSERT_TRUE(write_info_dictionary(doc, info));
    EXPECT_EQ(*doc.trailer().find("Info"), Object{Reference{before + 1}});
    const Dictionary written = *doc.find(before + 1)->get<Dictionary>();
    ASSERT_EQ(written.entries().size(), 3u);
    EXPECT_EQ(written.entries()[0].key, "Title");
    EXPECT_EQ(written.entries()[1].key, "Creator");
    EXPECT_EQ(written.entries()[2].key, "Producer");
    const auto* title = written.entries()[0].value.get<String>();
    ASSERT_NE(title, nullptr);
    // The hex string begins with the byte order mark FE FF, which tells readers that UTF-16BE
    // follows.
    EXPECT_EQ(title->form, String::Form::hex);
    EXPECT_EQ(title->bytes.substr(0, 2), "\xFE\xFF");
    EXPECT_EQ(written.entries()[1].value, Object{literal("pdf-core")});

    const auto path = write_temp_pdf(doc.save().value(), "info");
    const auto shown = testing::pdfinfo_fields(path);
    EXPECT_EQ(shown.at("Title"), *info.title);
    EXPECT_EQ(shown.at("Creator"), "pdf-core");
    EXPECT_EQ(shown.at("Producer"), "pdf-core report builder");
    // No dates were given, so none may appear.
    EXPECT_FALSE(shown.contains("CreationDate"));
    EXPECT_FALSE(shown.contains("ModDate"));
}

TEST(PdfInfo, MergesIntoAnExistingInfoKeepingItsNumberAndKeyOrder) {
    Document doc("1.5");
    Dictionary existing;
    existing.set("Producer", literal("old"));
    existing.set("Keywords", literal("kept"));
    const Reference ref = doc.add(existing);
    doc.trailer().set("Info", ref);
    ASSERT_EQ(find_document_info(doc).value(), existing);

    // The creator is left unset, so it must not show up in the merged dictionary. Producer is
    // replaced where it stands, Keywords is kept and Title goes to the end, which makes three
    // entries.
    DocumentInfo info;
    info.title = "T";
    info.producer = "new";
    ASSERT_TRUE(write_info_dictionary(doc, info));
    EXPECT_EQ(*doc.trailer().find("Info"), Object{ref});
    const auto& merged = doc.find(ref.number)->get<Dictionary>()->entries();
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], (DictionaryEntry{"Producer", literal("new")}));
    EXPECT_EQ(merged[1].key, "Keywords");
    EXPECT_EQ(merged[2], (DictionaryEntry{"Title", literal("T")}));

    // An inline Info is copied out and then stored as an object of its own.
    Document inline_doc("1.5");
    inline_doc.trailer().set("Info", existing);
    ASSERT_TRUE(write_info_dictionary(inline_doc, info));
    // The document had no objects, so the moved dictionary becomes number 1 and the trailer now
    // holds a reference to it.
    EXPECT_EQ(*inline_doc.trailer().find("Info"), Object{Reference{1}});

    // Anything else is no Info at all.
    Document odd("1.5");
    odd.trailer().set("Info", 5);
    // The lookup succeeds with no value here, unlike the dangling reference in the next test,
    // which is an error.
    EXPECT_EQ(find_document_info(odd).value(), std::nullopt);
}

TEST(PdfInfo, AnUnresolvableInfoReferenceIsABackendError) {
    Document doc("1.5");
    doc.trailer().set("Info", Reference{4});
    const auto found = find_document_info(doc);
    ASSERT_FALSE(found);
    EXPECT_TRUE(std::holds_alternative<PdfError::Backend>(found.error().value));
    // Writing fails as well, even with no field to set, because the broken reference is not
    // quietly replaced by a new Info.
    EXPECT_FALSE(write_info_dictionary(doc, DocumentInfo{}));
}

TEST(PdfError, DisplayTexts) {
    // Code points are shown in uppercase hex with at least four digits: a tab becomes U+0009,
    // while U+1F600 keeps its five.
    const struct {
        PdfError error;
        std::string text;
    } cases[] = {
        {PdfError::Backend{"object 4 0 R does not exist"},
         "PDF backend error: object 4 0 R does not exist"},
        {PdfError::Io{"No space left on device (os error 28)"},
         "I/O error: No space left on device (os error 28)"},
        {PdfError::MissingStructure{"subset CFF program"},
         "required PDF structure is missing: subset CFF program"},
        {PdfError::Unsupported{"invalid bundled report font"},
         "unsupported operation: invalid bundled report font"},
        {PdfError::MissingGlyph{U'\U0001F600'}, "report font does not contain U+1F600"},
        {PdfError::MissingGlyph{U'\u0378'}, "report font does not contain U+0378"},
        {PdfError::MissingGlyph{U'\t'}, "report font does not contain U+0009"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.error), c.text);
}

}  // namespace
}  // namespace ondrel::pdf
