/*
 * Builds PDF objects and writes them out in PDF syntax. The small factory functions make names and
 * strings, Dictionary keeps its entries as an ordered list, and write_object walks a value
 * recursively, appending its text to one shared output string. Escaping happens only while
 * writing, so the objects themselves hold raw bytes. What PDF cannot express comes back as a
 * WriterError instead of broken output.
 */
#include "ondrel/pdf/object.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "ondrel/text/number_format.hpp"
#include "ondrel/text/utf8.hpp"
#include "syntax.hpp"

namespace ondrel::pdf {

// Widens a float by way of its shortest decimal text. A plain cast turns 0.1f into
// 0.10000000149011612, and all those digits would be written; going through "0.1" gives the double
// that prints as 0.1. Infinities and NaN pass through unchanged and are refused later by
// write_real.
Real Real::of(float value) {
    if (!std::isfinite(value)) return Real{static_cast<double>(value)};
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = static_cast<double>(value);
    std::from_chars(buffer, written.ptr, widened);
    return Real{widened};
}

// Replacing a value keeps the key at its old place, and a new key goes to the end, so keys set
// through here stay unique and the written order is predictable.
void Dictionary::set(std::string key, Object value) {
    if (Object* present = find(key)) {
        *present = std::move(value);
        return;
    }
    entries_.push_back(DictionaryEntry{std::move(key), std::move(value)});
}

const Object* Dictionary::find(std::string_view key) const {
    for (const auto& [k, v] : entries_) {
        if (k == key) return &v;
    }
    return nullptr;
}

Object* Dictionary::find(std::string_view key) {
    for (auto& [k, v] : entries_) {
        if (k == key) return &v;
    }
    return nullptr;
}

// The comparison follows entry order: the same pairs inserted in a different order are not equal.
bool operator==(const Dictionary& a, const Dictionary& b) {
    return a.entries_ == b.entries_;
}

Name name(std::string_view value) {
    return Name{std::string(value)};
}
String literal(std::string_view bytes) {
    return String{std::string(bytes), String::Form::literal};
}
String hex(std::string_view bytes) {
    return String{std::string(bytes), String::Form::hex};
}

// Pure ASCII, including empty text, becomes a literal string. Anything else becomes UTF-16
// big-endian behind a byte order mark, so "é" is stored as FE FF 00 E9, in hex form to keep the
// file text readable.
String text_string(std::string_view utf8) {
    bool ascii = true;
    for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return literal(utf8);
    std::string bytes = "\xFE\xFF";
    const auto put = [&bytes](std::uint32_t unit) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    };
    for (const char32_t cp : text::decode_utf8_code_points(utf8)) {
        if (cp >= 0x10000) {
            // Code points above U+FFFF need a surrogate pair. For U+1F600, v is 0xF600, which
            // gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            const std::uint32_t v = cp - 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(cp);
        }
    }
    return hex(bytes);
}

// Returns the escaped bytes without the surrounding parentheses. Bytes from 0x80 up are copied as
// they are. Raw line ends must be escaped because a PDF reader turns a bare carriage return inside
// a literal string into a line feed.
std::string escape_literal(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '(':
                out += "\\(";
                break;
            case ')':
                out += "\\)";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // Three octal digits always, so a following digit cannot join the escape.
                if (b < 0x20 || b == 0x7F) {
                    out += fmt::format("\\{:03o}", b);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

namespace {

tl::expected<void, WriterError> write_real(std::string& out, double value) {
    // PDF syntax has no notation for infinity or NaN.
    if (!std::isfinite(value)) return tl::unexpected(WriterError{"a real number must be finite"});
    if (value == 0) value = 0;  // no "-0"
    out += text::format_shortest(value);
    return {};
}

}  // namespace

// Returns the name without its leading slash. '#' is escaped to #23 because it starts an escape
// itself: a raw "#41" would be read back as "A". NUL is refused since a PDF name has no way to
// hold it.
tl::expected<std::string, WriterError> escape_name(std::string_view name_text) {
    std::string out;
    out.reserve(name_text.size());
    for (const char c : name_text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) return tl::unexpected(WriterError{"a name cannot hold a NUL byte"});
        if (is_regular_char(b) && b != '#') {
            out += c;
        } else {
            out += fmt::format("#{:02X}", b);
        }
    }
    return out;
}

// Appends to out and stops at the first error, so after a failure out may already hold part of the
// object and is not usable as it stands.
tl::expected<void, WriterError> write_object(std::string& out, const Object& object) {
    struct Visitor {
        std::string& out;
        tl::expected<void, WriterError> operator()(Null) const {
            out += "null";
            return {};
        }
        tl::expected<void, WriterError> operator()(bool v) const {
            out += v ? "true" : "false";
            return {};
        }
        tl::expected<void, WriterError> operator()(std::int64_t v) const {
            out += fmt::format("{}", v);
            return {};
        }
        tl::expected<void, WriterError> operator()(Real v) const {
            return write_real(out, v.value);
        }
        tl::expected<void, WriterError> operator()(const Name& v) const {
            auto escaped = escape_name(v.value);
            if (!escaped) return tl::unexpected(escaped.error());
            out += '/';
            out += *escaped;
            return {};
        }
        tl::expected<void, WriterError> operator()(const String& v) const {
            if (v.form == String::Form::hex) {
                out += '<';
                for (const char c : v.bytes)
                    out += fmt::format("{:02X}", static_cast<unsigned char>(c));
                out += '>';
            } else {
                out += '(';
                out += escape_literal(v.bytes);
                out += ')';
            }
            return {};
        }
        tl::expected<void, WriterError> operator()(const Array& v) const {
            out += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i > 0) out += ' ';
                if (auto r = write_object(out, v[i]); !r) return r;
            }
            out += ']';
            return {};
        }
        tl::expected<void, WriterError> operator()(const Dictionary& v) const {
            out += "<<";
            for (const auto& [key, value] : v.entries()) {
                // Keys take the same path as name values, so they get the slash and the escaping
                // too.
                if (auto r = (*this)(Name{key}); !r) return r;
                out += ' ';
                if (auto r = write_object(out, value); !r) return r;
                // The space separates this value from the next key; after the last entry it simply
                // stays, as in "<</A 1 >>".
                out += ' ';
            }
            out += ">>";
            return {};
        }
        tl::expected<void, WriterError> operator()(const Stream&) const {
            return tl::unexpected(WriterError{"a stream can only be an indirect object"});
        }
        tl::expected<void, WriterError> operator()(Reference v) const {
            // References are written with generation 0, whatever object they point to.
            out += fmt::format("{} 0 R", v.number);
            return {};
        }
    };
    return std::visit(Visitor{out}, object.value);
}

}  // namespace ondrel::pdf
