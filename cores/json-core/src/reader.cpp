/*
 * Pulls values one at a time out of a JSON text held in memory, moving a byte offset, pos_,
 * forward through it. Callers peek at the next type and call the matching read, or open a
 * container and step it with next_member or next_element until found is false; finish comes after
 * the outermost value. A failing read stores an error with its position and returns false, and the
 * first error is the one kept. Strings without escapes come back as views into the input, while
 * others are decoded into one shared scratch buffer and last only until the next string with an
 * escape.
 */
#include "ondrel/json/reader.hpp"

#include <array>
#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "ondrel/text/utf8.hpp"
#include "swar.hpp"

namespace ondrel::json {

namespace {

constexpr std::array<bool, 256> make_plain_table() {
    std::array<bool, 256> table{};
    // Control bytes stay false because JSON forbids them raw, and bytes from 0x80 up stay false
    // because they need a UTF-8 check.
    for (int c = 0x20; c < 0x80; ++c) {
        table[c] = true;
    }
    table['"'] = false;
    table['\\'] = false;
    return table;
}

// Bytes that a string may hold without a closer look.
constexpr std::array<bool, 256> plain_string_byte = make_plain_table();

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a byte that is no hex digit, so that it differs from the digit zero.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decimal exponent of the leading significant digit of a valid JSON number
// text, or a very small value for zero; tells overflow from underflow.
long magnitude(std::string_view text) {
    std::size_t i = text[0] == '-' ? 1 : 0;
    long int_digits = 0;
    long leading_zeros = 0;
    bool significant = false;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        // The lone zero of "0.5" is not counted, so int_digits stays 0 and the fraction decides
        // the result.
        if (text[i] != '0' || significant) {
            significant = true;
            ++int_digits;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            if (significant) {
                continue;
            }
            if (text[i] == '0') {
                ++leading_zeros;
            } else {
                significant = true;
            }
        }
    }
    if (!significant) {
        // Returned before the exponent is looked at, so "0e999" is not mistaken for an overflow.
        return -100000;
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (text[i] == '+' || text[i] == '-') {
            negative = text[i] == '-';
            ++i;
        }
        for (; i < text.size(); ++i) {
            // Stops growing once the value reaches a million, which keeps a very long exponent
            // from overflowing the long while its sign and rough size stay right.
            if (exponent < 1000000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return (int_digits > 0 ? int_digits - 1 : -leading_zeros - 1) + exponent;
}

}  // namespace

void Reader::skip_ws() {
    const char* p = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos_;
    // Pretty-printed input: a line break, then runs of spaces.
    if (i < n && p[i] == '\n') {
        ++i;
        // Eight bytes are loaded only while eight remain, so the load never runs past the text;
        // the loop below takes the rest.
        while (i + 8 <= n && all_spaces(load8(p + i))) {
            i += 8;
        }
    }
    while (i < n && (p[i] == ' ' || p[i] == '\n' || p[i] == '\r' || p[i] == '\t')) {
        ++i;
    }
    pos_ = i;
}

// Judges by the first byte alone and consumes only white space. "nope" therefore peeks as Null,
// and it is the later read or skip that rejects it. No type means end of input or a byte that
// starts no value.
std::optional<ValueType> Reader::peek() {
    skip_ws();
    if (pos_ >= text_.size()) {
        return std::nullopt;
    }
    switch (text_[pos_]) {
        case 'n':
            return ValueType::Null;
        case 't':
        case 'f':
            return ValueType::Bool;
        case '"':
            return ValueType::String;
        case '[':
            return ValueType::Array;
        case '{':
            return ValueType::Object;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return ValueType::Number;
        default:
            return std::nullopt;
    }
}

// Always returns false so that callers can return its result directly. Once an error is stored,
// later ones are dropped, so an inner, more exact error survives when outer calls fail as well.
bool Reader::fail_at(std::size_t offset, ErrorKind kind, std::string message) {
    if (failed_) {
        return false;
    }
    failed_ = true;
    offset = std::min(offset, text_.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    error_ = Error{kind, std::move(message), line, offset - line_start + 1, offset};
    return false;
}

bool Reader::fail(ErrorKind kind, std::string message) {
    return fail_at(pos_, kind, std::move(message));
}

// Places the error at the end of the text, wherever pos_ stands.
bool Reader::fail_eof(std::string_view what) {
    return fail_at(text_.size(), ErrorKind::Eof, fmt::format("EOF while parsing {}", what));
}

bool Reader::fail_value_start() {
    if (pos_ >= text_.size()) {
        return fail_eof("a value");
    }
    return fail(ErrorKind::Syntax, "expected value");
}

// Counts one more open container, and next_entry takes it back at the closing bracket. With
// max_depth 2, "[[" is accepted and a third bracket fails at its own offset.
bool Reader::enter(std::size_t at) {
    if (depth_ >= options_.max_depth) {
        return fail_at(at, ErrorKind::DepthLimit, "recursion limit exceeded");
    }
    ++depth_;
    return true;
}

// Returning false is not an error here: nothing is stored and only white space is consumed, so the
// caller may go on to read another type.
bool Reader::consume_null() {
    skip_ws();
    if (text_.substr(pos_, 4) == "null") {
        pos_ += 4;
        return true;
    }
    return false;
}

namespace {
// Matches a literal at `pos`: 1 when whole, 0 when cut off by the end of the
// input, -1 when different.
int match_literal(std::string_view text, std::size_t pos, std::string_view literal) {
    const std::string_view have = text.substr(pos, literal.size());
    if (have == literal) {
        return 1;
    }
    // The slice is shorter than the literal only at the end of the input, so a matching prefix
    // means it was cut off: "tr" gives 0, while "trap" gives -1.
    return literal.substr(0, have.size()) == have ? 0 : -1;
}
}  // namespace

bool Reader::read_bool(bool& out) {
    skip_ws();
    if (text_.substr(pos_, 4) == "true") {
        pos_ += 4;
        out = true;
        return true;
    }
    if (text_.substr(pos_, 5) == "false") {
        pos_ += 5;
        out = false;
        return true;
    }
    // A literal cut short, such as "tru" at the end of the input, becomes an end-of-input error
    // there, not a wrong type.
    return fail_wrong_type("a boolean");
}

// Copies the text, so unlike the view from read_string_view the result outlives later reads.
bool Reader::read_string(std::string& out, std::string_view expected) {
    std::string_view view;
    if (!read_string_view(view, expected)) {
        return false;
    }
    out.assign(view.data(), view.size());
    return true;
}

bool Reader::read_string_view(std::string_view& out, std::string_view expected) {
    skip_ws();
    if (pos_ < text_.size() && text_[pos_] == '"') {
        return parse_string(out);
    }
    return fail_wrong_type(expected);
}

// Expects pos_ at the opening quote and leaves it just past the closing one. The view refers to
// the input when there was no backslash, otherwise to scratch_. Bytes between run and i are
// accepted but not yet copied, so plain stretches are appended in one piece.
bool Reader::parse_string(std::string_view& out) {
    const char* p = text_.data();
    const std::size_t n = text_.size();
    const std::size_t start = pos_ + 1;
    std::size_t i = start;
    std::size_t run = start;  // start of the bytes not yet copied
    bool copying = false;
    for (;;) {
        // Skips eight bytes at a time until a word holds something that needs a look; the byte
        // loop then finds the exact place and also covers the last few bytes.
        while (i + 8 <= n && !has_string_special(load8(p + i), true)) {
            i += 8;
        }
        while (i < n && plain_string_byte[static_cast<unsigned char>(p[i])]) {
            ++i;
        }
        if (i >= n) {
            pos_ = n;
            return fail_eof("a string");
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '"') {
            if (copying) {
                scratch_.append(p + run, i - run);
                out = scratch_;
            } else {
                out = text_.substr(start, i - start);
            }
            pos_ = i + 1;
            return true;
        }
        if (c >= 0x80) {
            // A length of 0 marks an ill-formed sequence. A good one is stepped over whole, and
            // run is left alone so that its bytes are copied with their neighbours.
            const std::size_t len = text::utf8_sequence_length(text_, i);
            if (len == 0) {
                return fail_at(i, ErrorKind::Syntax, "invalid UTF-8 in string");
            }
            i += len;
            continue;
        }
        if (c < 0x20) {
            return fail_at(i, ErrorKind::Syntax,
                           "control character (\\u0000-\\u001F) found while parsing a string");
        }
        // A backslash: from here on the string is decoded into the scratch buffer.
        if (!copying) {
            scratch_.clear();
            copying = true;
        }
        // Saves the plain bytes before the backslash; run moves past the escape once it is
        // decoded.
        scratch_.append(p + run, i - run);
        const std::size_t escape_at = i;
        if (i + 1 >= n) {
            pos_ = n;
            return fail_eof("a string");
        }
        const char e = p[i + 1];
        i += 2;
        switch (e) {
            case '"':
                scratch_ += '"';
                break;
            case '\\':
                scratch_ += '\\';
                break;
            case '/':
                scratch_ += '/';
                break;
            case 'b':
                scratch_ += '\b';
                break;
            case 'f':
                scratch_ += '\f';
                break;
            case 'n':
                scratch_ += '\n';
                break;
            case 'r':
                scratch_ += '\r';
                break;
            case 't':
                scratch_ += '\t';
                break;
            case 'u': {
                auto read_hex4 = [&](std::size_t at, std::uint32_t& unit) -> bool {
                    // Too few bytes left counts as end of input, before any digit is checked.
                    if (at + 4 > n) {
                        pos_ = n;
                        return fail_eof("a string");
                    }
                    unit = 0;
                    for (std::size_t k = 0; k < 4; ++k) {
                        const int h = hex_value(p[at + k]);
                        if (h < 0) {
                            return fail_at(at + k, ErrorKind::Syntax, "invalid escape");
                        }
                        unit = unit * 16 + static_cast<std::uint32_t>(h);
                    }
                    return true;
                };
                std::uint32_t unit = 0;
                if (!read_hex4(i, unit)) {
                    return false;
                }
                i += 4;
                // A trailing surrogate is valid only after a leading one, and that pair is
                // consumed together below, so one met here stands alone.
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    return fail_at(escape_at, ErrorKind::Syntax,
                                   "lone trailing surrogate in hex escape");
                }
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    const bool backslash = i < n && p[i] == '\\';
                    // Input that ends where the second escape could still follow is reported as
                    // cut off, not as a lone surrogate.
                    if (i >= n || (backslash && i + 1 >= n)) {
                        pos_ = n;
                        return fail_eof("a string");
                    }
                    if (!backslash || p[i + 1] != 'u') {
                        return fail_at(escape_at, ErrorKind::Syntax,
                                       "lone leading surrogate in hex escape");
                    }
                    std::uint32_t low = 0;
                    if (!read_hex4(i + 2, low)) {
                        return false;
                    }
                    if (low < 0xDC00 || low > 0xDFFF) {
                        return fail_at(escape_at, ErrorKind::Syntax,
                                       "lone leading surrogate in hex escape");
                    }
                    i += 6;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                text::append_utf8(scratch_, static_cast<char32_t>(unit));
                break;
            }
            default:
                return fail_at(escape_at, ErrorKind::Syntax, "invalid escape");
        }
        run = i;
    }
}

// Checks the JSON number grammar from pos_ without moving it and sets end just past the number.
// Any fraction or exponent clears integral, so "1e2" and "1.0" are not integers here.
bool Reader::scan_number(std::size_t& end, bool& integral) {
    const std::string_view t = text_;
    std::size_t i = pos_;
    // One or more digits must stand at i.
    auto digits = [&]() {
        if (i >= t.size()) {
            return fail_eof("a number");
        }
        if (!is_digit(t[i])) {
            return fail_at(i, ErrorKind::Syntax, "invalid number");
        }
        while (i < t.size() && is_digit(t[i])) {
            ++i;
        }
        return true;
    };
    if (i < t.size() && t[i] == '-') {
        ++i;
    }
    if (i < t.size() && t[i] == '0') {
        ++i;
        // A leading zero must stand alone: "01" fails at the 1, while "0", "0.5" and "0e1" pass.
        if (i < t.size() && is_digit(t[i])) {
            return fail_at(i, ErrorKind::Syntax, "invalid number");
        }
    } else if (!digits()) {
        return false;
    }
    integral = true;
    if (i < t.size() && t[i] == '.') {
        integral = false;
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        integral = false;
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    end = i;
    return true;
}

// Hands out the number as written, a view into the input. On failure pos_ stays at the number, so
// the error and any caller see its start.
bool Reader::read_number_text(std::string_view& text, bool& integral, std::string_view expected) {
    if (peek() != ValueType::Number) {
        return fail_wrong_type(expected);
    }
    std::size_t end = 0;
    if (!scan_number(end, integral)) {
        return false;
    }
    text = text_.substr(pos_, end - pos_);
    if (!integral) {
        double value = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars reports the same code for too large and too small. "1e400" has magnitude 400
        // and is refused; "1e-400" has -400 and its text is kept.
        if (res.ec == std::errc::result_out_of_range && magnitude(text) > 0) {
            return fail(ErrorKind::OutOfRange, "number out of range");
        }
    }
    pos_ = end;
    return true;
}

// Shared by the signed and unsigned reads: sign and magnitude are kept apart so that the full
// range of both fits in 64 unsigned bits. The two limits are magnitudes, each inclusive.
bool Reader::read_integer_parts(std::string_view expected, std::uint64_t positive_max,
                                std::uint64_t negative_max, bool& negative,
                                std::uint64_t& magnitude_value) {
    if (peek() != ValueType::Number) {
        return fail_wrong_type(expected);
    }
    std::size_t end = 0;
    bool integral = false;
    if (!scan_number(end, integral)) {
        return false;
    }
    const std::string_view text = text_.substr(pos_, end - pos_);
    if (!integral) {
        return fail(ErrorKind::WrongType,
                    fmt::format("invalid type: floating point `{}`, expected {}",
                                text::excerpt(text), expected));
    }
    negative = text[0] == '-';
    magnitude_value = 0;
    bool in_range = true;
    for (const char c : text.substr(negative ? 1 : 0)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. After
        // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a 6 lowers the
        // bound to 1844674407370955160 and is refused.
        if (magnitude_value > (UINT64_MAX - digit) / 10) {
            in_range = false;
            break;
        }
        magnitude_value = magnitude_value * 10 + digit;
    }
    if (!in_range || magnitude_value > (negative ? negative_max : positive_max)) {
        return fail(ErrorKind::OutOfRange, fmt::format("invalid value: integer `{}`, expected {}",
                                                       text::excerpt(text), expected));
    }
    pos_ = end;
    return true;
}

// The digits are gathered directly in out, so its value means nothing after a failure.
bool Reader::read_u64(std::uint64_t& out, std::uint64_t max, std::string_view expected) {
    bool negative = false;
    // "-0" is the only negative text in range.
    return read_integer_parts(expected, max, 0, negative, out);
}

bool Reader::read_i64(std::int64_t& out, std::int64_t min, std::int64_t max,
                      std::string_view expected) {
    bool negative = false;
    std::uint64_t magnitude_value = 0;
    const auto positive_max = static_cast<std::uint64_t>(std::max<std::int64_t>(max, 0));
    // Unsigned subtraction yields the magnitude of a negative min without overflow: -128 becomes
    // 128, so "-128" passes and "-129" does not. INT64_MIN works the same way.
    const std::uint64_t negative_max = min < 0 ? 0 - static_cast<std::uint64_t>(min) : 0;
    if (!read_integer_parts(expected, positive_max, negative_max, negative, magnitude_value)) {
        return false;
    }
    // Two's complement negation, exact for INT64_MIN too.
    out = static_cast<std::int64_t>(negative ? 0 - magnitude_value : magnitude_value);
    return true;
}

bool Reader::read_f64(double& out, std::string_view expected) {
    std::string_view text;
    bool integral = false;
    if (!read_number_text(text, integral, expected)) {
        return false;
    }
    const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    // On this code from_chars leaves out unset, so both outcomes are handled by hand. pos_ is
    // already past the number, hence the step back by its length to name its start.
    if (res.ec == std::errc::result_out_of_range) {
        if (magnitude(text) > 0) {
            // A huge integer: fractional overflow already failed in read_number_text.
            return fail_at(pos_ - text.size(), ErrorKind::OutOfRange, "number out of range");
        }
        out = text[0] == '-' ? -0.0 : 0.0;  // underflow: the nearest f64 is zero
    }
    return true;
}

// The depth is checked before the bracket is consumed, so a refused container leaves pos_ at its
// bracket. first_ tells the next step that no comma is due.
bool Reader::begin(char bracket, std::string_view expected) {
    skip_ws();
    if (pos_ >= text_.size() || text_[pos_] != bracket) {
        return fail_wrong_type(expected);
    }
    if (!enter(pos_)) {
        return false;
    }
    ++pos_;
    first_ = true;
    return true;
}

bool Reader::begin_object(std::string_view expected) {
    return begin('{', expected);
}

bool Reader::begin_array(std::string_view expected) {
    return begin('[', expected);
}

// Moves to the next entry or past the closing bracket, using only the arguments and pos_, so
// next_entry and skip_value can share it while keeping their own state.
bool Reader::step_container(char closing, bool first, bool& closed) {
    const bool object = closing == '}';
    skip_ws();
    if (pos_ >= text_.size()) {
        return fail_eof(object ? "an object" : "a list");
    }
    if (text_[pos_] == closing) {
        ++pos_;
        closed = true;
        return true;
    }
    closed = false;
    if (first) {
        return true;
    }
    if (text_[pos_] != ',') {
        return fail(ErrorKind::Syntax, object ? "expected `,` or `}`" : "expected `,` or `]`");
    }
    ++pos_;
    skip_ws();
    // Checked after the comma so that "[1,]" is named as a trailing comma instead of failing later
    // as a missing value or key.
    if (pos_ < text_.size() && text_[pos_] == closing) {
        return fail(ErrorKind::Syntax, "trailing comma");
    }
    return true;
}

bool Reader::next_entry(char closing, bool& found) {
    bool closed = false;
    if (!step_container(closing, first_, closed)) {
        return false;
    }
    // One flag serves all levels: a nested container read to its end leaves it false, which is
    // right for the parent, whose entry it was. Leaving a nested container half read would break
    // this.
    first_ = false;
    found = !closed;
    if (closed) {
        --depth_;
    }
    return true;
}

bool Reader::next_member(std::string_view& key, bool& found) {
    if (!next_entry('}', found)) {
        return false;
    }
    // At the closing brace the key is left untouched and the call still succeeds, so callers must
    // look at found first.
    return !found || parse_key(key);
}

bool Reader::parse_key(std::string_view& key) {
    if (pos_ >= text_.size()) {
        return fail_eof("an object");
    }
    if (text_[pos_] != '"') {
        return fail(ErrorKind::Syntax, "key must be a string");
    }
    // Remembered before parsing, because by the time a caller rejects the key pos_ is past the
    // colon.
    key_offset_ = pos_;
    if (!parse_string(key)) {
        return false;
    }
    skip_ws();
    if (pos_ >= text_.size()) {
        return fail_eof("an object");
    }
    if (text_[pos_] != ':') {
        return fail(ErrorKind::Syntax, "expected `:`");
    }
    ++pos_;
    return true;
}

bool Reader::next_element(bool& found) {
    return next_entry(']', found);
}

namespace {
// End of a plain integer at `pos` (digits that no fraction, exponent or
// further digit follows), or 0: the common skipped number, taken without
// the general scanner.
std::size_t plain_integer_end(std::string_view text, std::size_t pos) {
    // Zero can mean "not plain" because a real end lies at least one byte beyond pos. "-12," ends
    // after the 2, while "1.5" and "012" give 0 and go to the full scanner, which accepts or
    // refuses them.
    std::size_t i = pos;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (i >= text.size() || !is_digit(text[i])) {
        return 0;
    }
    if (text[i++] != '0') {
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
    }
    if (i < text.size() &&
        (is_digit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E')) {
        return 0;
    }
    return i;
}
}  // namespace

// Consumes one whole value while still checking its syntax. The loop alternates between reading a
// value and stepping the innermost container, with need_value saying which is due. Its own stack
// and first flag replace depth_ and first_, so the caller's container state is unchanged
// afterwards.
bool Reader::skip_value(SkipDepth depth) {
    // Closing brackets of the open containers: grows with the input, never the stack.
    std::vector<char> open;
    bool first = false;
    bool need_value = true;
    for (;;) {
        if (need_value) {
            skip_ws();
            if (pos_ >= text_.size()) {
                return fail_eof("a value");
            }
            const char c = text_[pos_];
            if (c == '{' || c == '[') {
                // Levels opened by the caller and those opened here count together, matching the
                // limit that enter applies. Without either setting the nesting of skipped data is
                // not limited.
                if ((depth == SkipDepth::Limited || options_.limit_skipped) &&
                    depth_ + open.size() >= options_.max_depth) {
                    return fail(ErrorKind::DepthLimit, "recursion limit exceeded");
                }
                ++pos_;
                open.push_back(c == '{' ? '}' : ']');
                first = true;
                need_value = false;
                continue;
            }
            if (c == '"') {
                std::string_view ignored;
                if (!parse_string(ignored)) {
                    return false;
                }
            } else if (const std::size_t end = plain_integer_end(text_, pos_); end != 0) {
                pos_ = end;
            } else if (!skip_scalar()) {
                return false;
            }
        }
        // Reached after a scalar and after a closing bracket alike; an empty stack means the value
        // that was asked for is complete.
        if (open.empty()) {
            return true;
        }
        bool closed = false;
        if (!step_container(open.back(), first, closed)) {
            return false;
        }
        first = false;
        if (closed) {
            open.pop_back();
            // The closed container was itself an entry of its parent, so the parent is stepped
            // next and no value is read.
            need_value = false;
            continue;
        }
        std::string_view key;
        if (open.back() == '}' && !parse_key(key)) {
            return false;
        }
        need_value = true;
    }
}

// Needs pos_ to be inside the text, at the first byte of the value.
bool Reader::skip_scalar() {
    const char c = text_[pos_];
    if (c == 't' || c == 'f' || c == 'n') {
        const std::string_view literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
        const int match = match_literal(text_, pos_, literal);
        if (match == 0) {
            return fail_eof("a value");
        }
        if (match < 0) {
            return fail(ErrorKind::Syntax, "expected value");
        }
        pos_ += literal.size();
        return true;
    }
    if (c != '-' && !is_digit(c)) {
        return fail(ErrorKind::Syntax, "expected value");
    }
    std::size_t end = 0;
    bool integral = false;
    if (!scan_number(end, integral)) {
        return false;
    }
    pos_ = end;
    return true;
}

bool Reader::finish() {
    skip_ws();
    if (pos_ < text_.size()) {
        return fail(ErrorKind::TrailingCharacters, "trailing characters");
    }
    return true;
}

// Reads the rest of an overlong array so that the message can give its true length. If two
// elements of [1,2,3,4] were read and a third was found, count goes from 2 to 4. A syntax error
// among the skipped elements is reported instead.
bool Reader::fail_length(std::size_t array_start, std::size_t count, bool more,
                         std::string_view expected) {
    while (more) {
        if (!skip_value()) {
            return false;
        }
        ++count;
        if (!next_element(more)) {
            return false;
        }
    }
    return fail_at(array_start, ErrorKind::InvalidLength,
                   fmt::format("invalid length {}, expected {}", count, expected));
}

// Describes the value found instead of the expected one. Malformed input takes precedence: if the
// string, literal or number is itself broken, that error is stored and no type error follows.
bool Reader::fail_wrong_type(std::string_view expected) {
    skip_ws();
    if (pos_ >= text_.size()) {
        return fail_eof("a value");
    }
    // Parsing a string or skipping a literal moves pos_, so the start is kept for the error.
    const std::size_t at = pos_;
    std::string got;
    switch (text_[pos_]) {
        case '{':
            got = "map";
            break;
        case '[':
            got = "sequence";
            break;
        case '"': {
            std::string_view s;
            if (!parse_string(s)) {
                return false;
            }
            got = fmt::format("string \"{}\"", text::excerpt(s));
            break;
        }
        case 't':
        case 'f':
        case 'n': {
            if (!skip_scalar()) {
                return false;
            }
            const std::string_view literal = text_.substr(at, pos_ - at);
            got = literal == "null" ? std::string("null") : fmt::format("boolean `{}`", literal);
            break;
        }
        default: {
            if (text_[pos_] != '-' && !is_digit(text_[pos_])) {
                return fail_value_start();
            }
            std::size_t end = 0;
            bool integral = false;
            if (!scan_number(end, integral)) {
                return false;
            }
            got = fmt::format("{} `{}`", integral ? "integer" : "floating point",
                              text::excerpt(text_.substr(pos_, end - pos_)));
        }
    }
    return fail_at(at, ErrorKind::WrongType,
                   fmt::format("invalid type: {}, expected {}", got, expected));
}

}  // namespace ondrel::json
