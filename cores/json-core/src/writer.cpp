/*
 * Builds indented JSON text by appending to one string. The `begin`, `key` and value calls go
 * through `before_value`, which decides from the stack of open containers and the after-key flag
 * whether a comma, a line break and an indent are due; `end` places the closing bracket. Strings
 * are escaped by `append_quoted`, which copies untouched runs in bulk, and doubles are laid out by
 * `append_f64`. Inside an object the caller calls `key` ahead of the value.
 */
#include "ondrel/json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ondrel/text/utf8.hpp"
#include "swar.hpp"

namespace ondrel::json {

namespace {

constexpr std::array<bool, 256> make_escape_table() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[c] = true;
    }
    table['"'] = true;
    table['\\'] = true;
    return table;
}

constexpr std::array<bool, 256> needs_escape = make_escape_table();

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char code[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(code, sizeof code);
        }
    }
}

}  // namespace

void append_quoted(std::string& out, std::string_view v) {
    out += '"';
    const char* p = v.data();
    const std::size_t n = v.size();
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t i = 0;
    while (i < n) {
        // Jumps over eight bytes at once while none is special. The bound keeps `load8` inside the
        // text. A block with a hit is left to the byte steps below, after which the jump is tried
        // again.
        while (i + 8 <= n && !has_string_special(load8(p + i), true)) {
            i += 8;
        }
        if (i >= n) {
            break;
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x80) {
            if (needs_escape[c]) {
                // For a"b the run "a" is copied, the escape added and `run` moved past the quote,
                // so the tail copy adds just "b".
                out.append(p + run, i - run);
                append_escape(out, c);
                run = i + 1;
            }
            ++i;
            continue;
        }
        if (const std::size_t len = text::utf8_sequence_length(v, i); len != 0) {
            i += len;
            continue;
        }
        // A file the reader refuses helps nobody: ill-formed bytes become
        // U+FFFD, one per maximal ill-formed subpart.
        out.append(p + run, i - run);
        out += "\xEF\xBF\xBD";
        i += text::decode_char(v, i).length;
        run = i;
    }
    out.append(p + run, n - run);
    out += '"';
}

void append_f64(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // Shortest round-trip digits in scientific form: "-d.ddde+XX".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[32];
    std::size_t count = 0;
    while (p < end && *p != 'e') {
        if (*p != '.') {
            digits[count++] = *p;
        }
        ++p;
    }
    int exponent = 0;
    // `from_chars` does not accept a leading plus, so it is stepped over; a minus stays and is
    // parsed.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);

    // Plain notation from 1e-5 to below 1e16: 1500 has digits "15" and exponent 3 and becomes
    // 1500.0, 12.5 is split after two digits, and 0.00015 gets three zeros after the point. 1e16
    // falls through and becomes 1e+16.
    if (exponent >= -5 && exponent <= 15) {
        if (exponent >= 0) {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (count <= whole) {
                out.append(digits, count);
                out.append(whole - count, '0');
                // The added ".0" keeps the number a fraction when it is read back.
                out += ".0";
            } else {
                out.append(digits, whole);
                out += '.';
                out.append(digits + whole, count - whole);
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, count);
        }
        return;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits + 1, count - 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    char exp_buf[8];
    const auto exp_res = std::to_chars(exp_buf, exp_buf + sizeof exp_buf, std::abs(exponent));
    out.append(exp_buf, exp_res.ptr);
}

std::string format_f64(double v) {
    std::string out;
    append_f64(out, v);
    return out;
}

namespace {
// ",\n" and the indentation of the deepest common levels, appended in one go.
constexpr std::size_t kIndentLevels = 32;
constexpr auto kSeparators = [] {
    std::array<char, 2 + 2 * kIndentLevels> out{};
    out[0] = ',';
    out[1] = '\n';
    for (std::size_t i = 2; i < out.size(); ++i) {
        out[i] = ' ';
    }
    return out;
}();
}  // namespace

// An entry of `open_` is 0 until its container has a member. A second member at depth 2 gets a
// comma, a line break and four spaces; the first starts one character later in the table and so
// omits the comma.
void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_.empty()) {
        return;
    }
    const bool first = open_.back() == 0;
    open_.back() = 1;
    const std::size_t depth = open_.size();
    const std::size_t skip = first ? 1 : 0;
    if (depth <= kIndentLevels) {
        out_.append(kSeparators.data() + skip, 2 - skip + 2 * depth);
    } else {
        out_.append(kSeparators.data() + skip, 2 - skip);
        out_.append(2 * depth, ' ');
    }
}

void Writer::begin(char bracket) {
    // Must come before the push, so that the separator counts as the parent's.
    before_value();
    out_ += bracket;
    open_.push_back(0);
}

void Writer::end(char bracket) {
    if (open_.empty()) {
        return;  // unbalanced call: nothing is open
    }
    const bool had_members = open_.back() != 0;
    // Popped first, because the closing bracket is indented like the line that opened the
    // container. An empty container closes right after its opening bracket.
    open_.pop_back();
    if (had_members) {
        const std::size_t depth = open_.size();
        if (depth <= kIndentLevels) {
            out_.append(kSeparators.data() + 1, 1 + 2 * depth);
        } else {
            out_ += '\n';
            out_.append(2 * depth, ' ');
        }
    }
    out_ += bracket;
}

void Writer::begin_object() {
    begin('{');
}
void Writer::end_object() {
    end('}');
}
void Writer::begin_array() {
    begin('[');
}
void Writer::end_array() {
    end(']');
}

void Writer::key(std::string_view name) {
    before_value();
    append_quoted(out_, name);
    out_ += ": ";
    // Set after `before_value`, which would clear it. The next value then follows the colon
    // without a separator.
    after_key_ = true;
}

void Writer::value_null() {
    before_value();
    out_ += "null";
}

void Writer::value_bool(bool v) {
    before_value();
    out_ += v ? "true" : "false";
}

void Writer::value_u64(std::uint64_t v) {
    before_value();
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
}

void Writer::value_i64(std::int64_t v) {
    before_value();
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
}

void Writer::value_f64(double v) {
    before_value();
    append_f64(out_, v);
}

void Writer::value_string(std::string_view v) {
    before_value();
    append_quoted(out_, v);
}

// The text is copied as it stands, so the caller has to pass a valid JSON number.
void Writer::value_number_text(std::string_view text) {
    before_value();
    out_ += text;
}

}  // namespace ondrel::json
