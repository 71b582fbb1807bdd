/*
 * Gathers the ways the PDF code can fail into one comparable value. PdfError wraps a variant of
 * five kinds and converts implicitly from each of them, so a function can return the specific kind
 * where a PdfError is expected. Two errors are equal when they hold the same kind with equal
 * contents.
 */
#pragma once

#include <string>
#include <variant>

#include "ondrel/pdf/object.hpp"

namespace ondrel::pdf {

// The one error of this library; describe() gives the text a user reads.
struct PdfError {
    struct Backend {
        std::string message;  // the object writer's own text
        friend bool operator==(const Backend&, const Backend&) = default;
    };
    struct Io {
        std::string message;
        friend bool operator==(const Io&, const Io&) = default;
    };
    struct MissingStructure {
        std::string what;
        friend bool operator==(const MissingStructure&, const MissingStructure&) = default;
    };
    struct Unsupported {
        std::string what;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    struct MissingGlyph {
        char32_t character = 0;
        friend bool operator==(const MissingGlyph&, const MissingGlyph&) = default;
    };

    std::variant<Backend, Io, MissingStructure, Unsupported, MissingGlyph> value;

    PdfError(Backend v) : value(std::move(v)) {}
    PdfError(Io v) : value(std::move(v)) {}
    PdfError(MissingStructure v) : value(std::move(v)) {}
    PdfError(Unsupported v) : value(std::move(v)) {}
    PdfError(MissingGlyph v) : value(v) {}
    // Lets a WriterError from the object layer pass up as a PdfError. It becomes a Backend with
    // the message copied unchanged, so it equals a Backend built from the same text.
    PdfError(const WriterError& e) : value(Backend{e.message}) {}

    friend bool operator==(const PdfError&, const PdfError&) = default;
};

[[nodiscard]] std::string describe(const PdfError& error);

}  // namespace ondrel::pdf
