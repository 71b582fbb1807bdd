/*
 * Turns a list of page operations into content stream bytes, each as its operands followed by its
 * operator on one line. The first operator or operand that cannot be written ends the whole
 * encoding with an error, so no partial stream is returned.
 */
#include "ondrel/pdf/content.hpp"

#include <fmt/format.h>

#include "syntax.hpp"

namespace ondrel::pdf {
namespace {

// Searches nested arrays and dictionaries too, because a reference buried inside an operand is as
// invalid in a content stream as a bare one.
bool holds_indirect_only(const Object& object) {
    if (object.get<Stream>() || object.get<Reference>()) return true;
    if (const auto* array = object.get<Array>()) {
        for (const auto& item : *array) {
            if (holds_indirect_only(item)) return true;
        }
    }
    if (const auto* dictionary = object.get<Dictionary>()) {
        for (const auto& [key, value] : dictionary->entries()) {
            if (holds_indirect_only(value)) return true;
        }
    }
    return false;
}

}  // namespace

tl::expected<std::vector<std::uint8_t>, WriterError> encode_content(
    std::span<const Operation> operations) {
    std::string text;
    for (const auto& operation : operations) {
        if (operation.op.empty()) return tl::unexpected(WriterError{"empty content operator"});
        for (const char c : operation.op) {
            // A space or delimiter inside the operator would split it into several tokens when the
            // stream is parsed.
            if (!is_regular_char(static_cast<unsigned char>(c))) {
                return tl::unexpected(
                    WriterError{fmt::format("invalid content operator \"{}\"", operation.op)});
            }
        }
        for (const auto& operand : operation.operands) {
            // This has to be checked here because write_object also serves whole document objects,
            // where references are legal.
            if (holds_indirect_only(operand)) {
                return tl::unexpected(WriterError{fmt::format(
                    "operator {} has an operand a content stream cannot hold", operation.op)});
            }
            if (auto written = write_object(text, operand); !written) {
                return tl::unexpected(written.error());
            }
            text += ' ';
        }
        text += operation.op;
        text += '\n';
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace ondrel::pdf
