/*
 * Turns a PdfError into one line of readable text by visiting the variant it holds, with one
 * overload for each kind of failure. A new alternative in that variant stops this from compiling
 * until it gets an overload here.
 */
#include "ondrel/pdf/error.hpp"

#include <fmt/format.h>

namespace ondrel::pdf {

std::string describe(const PdfError& error) {
    struct Visitor {
        std::string operator()(const PdfError::Backend& e) const {
            return fmt::format("PDF backend error: {}", e.message);
        }
        std::string operator()(const PdfError::Io& e) const {
            return fmt::format("I/O error: {}", e.message);
        }
        std::string operator()(const PdfError::MissingStructure& e) const {
            return fmt::format("required PDF structure is missing: {}", e.what);
        }
        std::string operator()(const PdfError::Unsupported& e) const {
            return fmt::format("unsupported operation: {}", e.what);
        }
        std::string operator()(const PdfError::MissingGlyph& e) const {
            // The code point is padded to at least four hex digits: 0x41 prints as U+0041, while
            // 0x1F600 keeps its five.
            return fmt::format("report font does not contain U+{:04X}",
                               static_cast<std::uint32_t>(e.character));
        }
    };
    return std::visit(Visitor{}, error.value);
}

}  // namespace ondrel::pdf
