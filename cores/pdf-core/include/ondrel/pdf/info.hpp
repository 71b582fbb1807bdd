#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "ondrel/pdf/document.hpp"
#include "ondrel/pdf/error.hpp"

namespace ondrel::pdf {

// The document information entries, written in this order when present.
struct DocumentInfo {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<std::string> creator;
    std::optional<std::string> producer;
    std::optional<std::string> creation_date;
    std::optional<std::string> mod_date;
};

// A copy of the trailer's Info dictionary, inline or referred to; none when the
// trailer has no Info or it is something else.
[[nodiscard]] tl::expected<std::optional<Dictionary>, PdfError> find_document_info(
    const Document& document);

// Sets key to the text string of text when there is a text.
void set_info_text(Dictionary& info, std::string_view key, const std::optional<std::string>& text);

// Merges the entries into the document's Info object, creating it when there is none.
[[nodiscard]] tl::expected<void, PdfError> write_info_dictionary(Document& document,
                                                                 const DocumentInfo& info);

}  // namespace ondrel::pdf
