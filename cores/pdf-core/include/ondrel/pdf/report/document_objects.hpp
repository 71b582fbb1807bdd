#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pdf/content.hpp"
#include "ondrel/pdf/document.hpp"
#include "ondrel/pdf/error.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {

using PageOperations = std::vector<Operation>;

// A PDF 1.5 document of A4 pages sharing one resource object with the fonts.
[[nodiscard]] tl::expected<Document, PdfError> build_pdf_objects(
    std::span<const PageOperations> pages, std::span<const EmbeddedReportFont> fonts);

// Prunes, renumbers from 1, compresses and serializes the document.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, PdfError> finish_pdf(Document document);

}  // namespace ondrel::pdf
