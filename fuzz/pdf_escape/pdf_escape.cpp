// Escaped strings and names must read back to exactly the bytes that went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/pdf/object.hpp"

namespace {

// Reads a literal string body the way a PDF reader does.
std::string unescape_literal(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(' || s[i] == ')') std::abort();  // must have been escaped
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // The increment moves on to the character after the backslash; a backslash at the very end
        // has none and aborts.
        if (++i == s.size()) std::abort();
        const char c = s[i];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case '(':
            case ')':
            case '\\':
                out += c;
                break;
            default: {
                // An octal escape must have room for three digits, counting the one at i, so a
                // shorter form at the end of the string aborts.
                if (c < '0' || c > '7' || s.size() - i < 3) std::abort();
                int v = 0;
                // For "\101" v goes 1, 8, 65, which is 'A'.
                for (int k = 0; k < 3; ++k) v = v * 8 + (s[i + static_cast<std::size_t>(k)] - '0');
                out += static_cast<char>(v);
                // i is on the first digit; two more steps here and the loop's own increment pass
                // all three.
                i += 2;
            }
        }
    }
    return out;
}

// Takes upper-case hex only, so a lower-case digit from escape_name aborts.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    std::abort();
}

// Undoes the '#' escapes of a name. Bytes outside 0x21 to 0x7E abort, so spaces, control bytes and
// high bytes have to arrive escaped.
std::string unescape_name(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x21 || b > 0x7E) std::abort();
        if (s[i] != '#') {
            out += s[i];
            continue;
        }
        if (s.size() - i < 3) std::abort();
        // "#20" gives 2 * 16 + 0 = 32, a space.
        out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
        i += 2;
    }
    return out;
}

}  // namespace

// Escapes the same bytes as a literal and as a name, then reads each back with the helpers above.
// Malformed escapes abort inside the helpers, so the comparisons here are left to catch wrong
// bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pdf = ondrel::pdf;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string literal = pdf::escape_literal(bytes);
    for (const char c : literal) {
        if (c == '\r' || c == '\n') std::abort();  // line ends would be normalised by readers
    }
    if (unescape_literal(literal) != bytes) std::abort();
    const auto name = pdf::escape_name(bytes);
    // escape_name must decline exactly when the input holds a NUL byte; empty input has none and
    // must still give a name.
    if (name.has_value() != (bytes.find('\0') == std::string_view::npos)) std::abort();
    if (name) {
        // These characters would end a name early or start another token. '#' is not listed
        // because it introduces the escapes.
        for (const char c : std::string_view("()<>[]{}/% ")) {
            if (name->find(c) != std::string::npos) std::abort();
        }
        if (unescape_name(*name) != bytes) std::abort();
    }
    std::string written;
    // Writing must succeed for any bytes; the output is not read back.
    if (!pdf::write_object(written, pdf::text_string(bytes))) std::abort();
    return 0;
}
