/*
 * Reads and updates the Info dictionary that a PDF trailer points to. Writing merges the given
 * fields into what is already there, stores the result as an indirect object and points the
 * trailer at it.
 */
#include "ondrel/pdf/info.hpp"

namespace ondrel::pdf {

// A missing Info entry, or one that is neither a dictionary nor a reference, counts as no info.
// Only a reference that fails to resolve is an error.
tl::expected<std::optional<Dictionary>, PdfError> find_document_info(const Document& document) {
    const Object* info = document.trailer().find("Info");
    if (info == nullptr) return std::nullopt;
    if (const auto* dictionary = info->get<Dictionary>()) return *dictionary;
    if (info->get<Reference>() != nullptr) {
        auto resolved = document.resolve_dictionary(*info);
        if (!resolved) return tl::unexpected(PdfError{resolved.error()});
        return std::optional<Dictionary>{std::move(*resolved)};
    }
    return std::nullopt;
}

// An absent text leaves the old entry alone; it does not remove it.
void set_info_text(Dictionary& info, std::string_view key, const std::optional<std::string>& text) {
    if (text) info.set(std::string(key), text_string(*text));
}

tl::expected<void, PdfError> write_info_dictionary(Document& document, const DocumentInfo& info) {
    auto existing = find_document_info(document);
    if (!existing) return tl::unexpected(existing.error());
    // Starting from the existing entries keeps keys that DocumentInfo does not cover.
    Dictionary dictionary = existing->value_or(Dictionary{});
    set_info_text(dictionary, "Title", info.title);
    set_info_text(dictionary, "Author", info.author);
    set_info_text(dictionary, "Subject", info.subject);
    set_info_text(dictionary, "Creator", info.creator);
    set_info_text(dictionary, "Producer", info.producer);
    set_info_text(dictionary, "CreationDate", info.creation_date);
    set_info_text(dictionary, "ModDate", info.mod_date);

    const Object* present = document.trailer().find("Info");
    const Reference* reference = present != nullptr ? present->get<Reference>() : nullptr;
    // An existing object number is reused, so the new dictionary replaces the old one. Otherwise
    // the next free number is taken, 13 when the highest is 12, which also turns a direct
    // dictionary into an indirect one.
    const std::uint32_t number =
        reference != nullptr ? reference->number : document.max_number() + 1;
    document.store(number, std::move(dictionary));
    document.trailer().set("Info", Reference{number});
    return {};
}

}  // namespace ondrel::pdf
