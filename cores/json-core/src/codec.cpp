/*
 * Supports decoding of enums and structs from a Reader: it builds the wording of error messages
 * and reads two object forms of a variant. One form is an object with a single null member whose
 * key names the variant, as in {"Name": null}. The other carries the variant name in a tag member
 * that may stand anywhere in the object, so it is searched for first and the reader is then put
 * back for the real decoding. On failure the functions return false and the error stays in the
 * reader.
 */
#include "ondrel/json/codec.hpp"

#include <fmt/format.h>

#include "ondrel/text/utf8.hpp"

namespace ondrel::json::detail {

std::string unknown_variant_message(std::string_view got, const std::string_view* texts,
                                    std::size_t count) {
    // A count of 3 gives "unknown variant `x`, expected one of `a`, `b`, `c`", while one or two
    // names read as plain prose.
    std::string out = fmt::format("unknown variant `{}`, ", text::excerpt(got));
    switch (count) {
        case 0:
            out += "there are no variants";
            break;
        case 1:
            out += fmt::format("expected `{}`", texts[0]);
            break;
        case 2:
            out += fmt::format("expected `{}` or `{}`", texts[0], texts[1]);
            break;
        default:
            out += "expected one of ";
            for (std::size_t i = 0; i < count; ++i) {
                out += fmt::format("{}`{}`", i == 0 ? "" : ", ", texts[i]);
            }
    }
    return out;
}

std::string struct_expected(std::string_view name, std::size_t fields) {
    if (name.empty()) {
        return fmt::format("a record with {} elements", fields);
    }
    return fmt::format("struct {} with {} elements", name, fields);
}

std::string quoted_message(std::string_view head, std::string_view key) {
    return fmt::format("{} `{}`", head, text::excerpt(key));
}

bool read_unit_variant_object(Reader& r, std::string_view expected, std::string& text,
                              std::size_t& text_at) {
    // The offset is taken before the object is opened, so the empty-map error below points at the
    // brace.
    static_cast<void>(r.peek());  // past white space, so position() names the value
    const std::size_t start = r.position();
    if (!r.begin_object(expected)) {
        return false;
    }
    std::string_view key;
    bool found = false;
    if (!r.next_member(key, found)) {
        return false;
    }
    if (!found) {
        return r.fail_at(start, ErrorKind::WrongType,
                         fmt::format("invalid type: empty map, expected {}", expected));
    }
    // The key must be copied now, since it may view the reader's scratch buffer and the next
    // next_member call reuses the same variable.
    text.assign(key.data(), key.size());
    text_at = r.key_offset();
    if (!r.consume_null()) {
        return r.fail_wrong_type("unit variant");
    }
    // This second step has to run even for correct input: it consumes the closing brace and gives
    // back the nesting level.
    if (!r.next_member(key, found)) {
        return false;
    }
    if (found) {
        return r.fail_at(
            r.key_offset(), ErrorKind::WrongType,
            fmt::format("invalid type: map with more than one member, expected {}", expected));
    }
    return true;
}

// Scans the whole object once, even after the tag is found, so that a duplicate tag or broken
// syntax later on is reported here. On success index is the position in texts and the reader
// stands before the object again. On an unknown variant index equals count.
bool find_variant_tag(Reader& r, std::string_view tag, const std::string_view* texts,
                      std::size_t count, std::size_t& index) {
    static_cast<void>(r.peek());  // past white space, so position() names the value
    const std::size_t start = r.position();
    if (!r.begin_object("an internally tagged variant")) {
        return false;
    }
    std::string tag_text;
    std::size_t tag_at = 0;
    bool have_tag = false;
    for (;;) {
        std::string_view key;
        bool found = false;
        if (!r.next_member(key, found)) {
            return false;
        }
        if (!found) {
            break;
        }
        if (key != tag) {
            if (!r.skip_value()) {
                return false;
            }
            continue;
        }
        if (have_tag) {
            return r.fail_at(r.key_offset(), ErrorKind::DuplicateField,
                             quoted_message("duplicate field", tag));
        }
        have_tag = true;
        static_cast<void>(r.peek());  // past white space
        tag_at = r.position();
        std::string_view text;
        if (!r.read_string_view(text)) {
            return false;
        }
        // Copied because a later key or value with an escape would overwrite the buffer that the
        // view may point into.
        tag_text.assign(text.data(), text.size());
    }
    if (!have_tag) {
        // The reader has just passed the closing brace, so one byte back is the brace itself.
        return r.fail_at(r.position() - 1, ErrorKind::MissingField,
                         quoted_message("missing field", tag));
    }
    for (index = 0; index < count; ++index) {
        if (texts[index] == tag_text) {
            r.rewind(start);
            return true;
        }
    }
    // The error points at the tag's value, although the reader is already past the object.
    return r.fail_at(tag_at, ErrorKind::UnknownVariant,
                     unknown_variant_message(tag_text, texts, count));
}

}  // namespace ondrel::json::detail
