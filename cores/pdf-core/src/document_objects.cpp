/*
 * Assembles report pages and fonts into a document and turns a document into file bytes. Building
 * adds the font objects and one shared resource dictionary first, then each page, then the page
 * tree and the catalog that the trailer's Root names.
 */
#include "ondrel/pdf/report/document_objects.hpp"

namespace ondrel::pdf {

tl::expected<Document, PdfError> build_pdf_objects(std::span<const PageOperations> pages,
                                                   std::span<const EmbeddedReportFont> fonts) {
    Document document("1.5");
    // Pages and their tree refer to each other, so the tree's number is reserved now for each
    // Parent entry and its content is stored once all kids are known.
    const std::uint32_t pages_number = document.reserve();
    auto font_resources = embed_report_font(fonts, document);
    if (!font_resources) return tl::unexpected(font_resources.error());
    Dictionary resources;
    resources.set("Font", std::move(*font_resources));
    const Reference resources_ref = document.add(std::move(resources));

    Array kids;
    for (const auto& operations : pages) {
        auto content = encode_content(operations);
        if (!content) return tl::unexpected(PdfError{content.error()});
        const Reference content_ref = document.add(Stream{{}, std::move(*content)});
        Dictionary page;
        page.set("Type", name("Page"));
        page.set("Parent", Reference{pages_number});
        page.set("MediaBox", Array{0, 0, Real{595}, Real{842}});
        page.set("Resources", resources_ref);
        page.set("Contents", content_ref);
        const Reference page_ref = document.add(std::move(page));
        kids.emplace_back(page_ref);
    }
    Dictionary tree;
    tree.set("Type", name("Pages"));
    // Counted before `kids` is moved into the tree, which leaves its contents unspecified.
    const auto count = static_cast<std::int64_t>(kids.size());
    tree.set("Kids", std::move(kids));
    tree.set("Count", count);
    document.store(pages_number, std::move(tree));

    Dictionary catalog;
    catalog.set("Type", name("Catalog"));
    catalog.set("Pages", Reference{pages_number});
    document.trailer().set("Root", document.add(std::move(catalog)));
    return document;
}

// Pruning comes before renumbering so that dropped objects leave no gaps in the final numbers.
// Compression must precede save, which writes stream data as it finds it.
tl::expected<std::vector<std::uint8_t>, PdfError> finish_pdf(Document document) {
    document.prune_unreachable();
    document.renumber();
    document.compress_streams();
    auto bytes = document.save();
    if (!bytes) return tl::unexpected(PdfError::Io{bytes.error().message});
    return std::move(*bytes);
}

}  // namespace ondrel::pdf
