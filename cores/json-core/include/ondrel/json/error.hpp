#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <tl/expected.hpp>

namespace ondrel::json {

// What went wrong while reading; the message tells the details.
enum class ErrorKind : std::uint8_t {
    Syntax,              // malformed JSON: bad token, bad escape, invalid UTF-8, ...
    Eof,                 // the input ended inside a value
    WrongType,           // a JSON value of another type than the field needs
    MissingField,        // a required key is absent
    DuplicateField,      // a known key occurs twice in one object
    UnknownVariant,      // an enumeration or tag text that is not one of the known texts
    OutOfRange,          // a number outside the range of the field
    InvalidLength,       // an array of the wrong length (pairs, records given as arrays)
    DepthLimit,          // nesting deeper than the reader allows
    TrailingCharacters,  // something other than white space after the value
};

// One read failure. `message` holds the words without the position, for
// example "missing field `id`"; `text()` appends " at line L column C", where
// the line is 1-based and the column is the 1-based byte column of the
// offending character on that line.
struct Error {
    ErrorKind kind = ErrorKind::Syntax;
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t offset = 0;  // byte offset into the input

    std::string text() const;
};

template <class T>
using Result = tl::expected<T, Error>;

}  // namespace ondrel::json
