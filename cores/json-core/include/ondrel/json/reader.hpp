#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ondrel/json/error.hpp"

namespace ondrel::json {

struct ReadOptions {
    // Nesting limit for values that are actually read, counted from the top of
    // the document; skipped values are exempt unless `limit_skipped`.
    std::size_t max_depth = 128;
    // Values a record does not know count against the limit too: every level
    // of the document must be within it.
    bool limit_skipped = false;
    // Accept a record given as an array of its values in field order.
    bool records_as_arrays = true;
    // Accept an enumeration given as an object {"text": null}.
    bool enums_as_objects = true;
};

enum class ValueType : std::uint8_t { Null, Bool, Number, String, Array, Object };

// Whether a skipped value counts against the nesting limit: values a record
// does not know are exempt, a document that is only being checked is not.
enum class SkipDepth : std::uint8_t { Exempt, Limited };

// Pull reader over one JSON text (strict RFC 8259, UTF-8).
//
// Every operation returns true on success. On failure it returns false and
// the reader holds the error (`error()`); the caller stops and passes false
// up. Only the first error is kept.
class Reader {
  public:
    explicit Reader(std::string_view text, ReadOptions options = {})
        : text_(text), options_(options) {}

    const ReadOptions& options() const { return options_; }

    // Type of the next value, judged by its first byte after white space;
    // nullopt at the end of input or before a byte that starts no value.
    [[nodiscard]] std::optional<ValueType> peek();

    // Consumes a null if one comes next; false (and no error) otherwise.
    [[nodiscard]] bool consume_null();

    // Scalars. `expected` names the wanted type in a wrong-type error.
    [[nodiscard]] bool read_bool(bool& out);
    [[nodiscard]] bool read_string(std::string& out, std::string_view expected = "a string");
    // A view into the input when the string has no escapes, else into a
    // buffer of the reader that the next string read overwrites.
    [[nodiscard]] bool read_string_view(std::string_view& out,
                                        std::string_view expected = "a string");
    [[nodiscard]] bool read_f64(double& out, std::string_view expected = "f64");
    [[nodiscard]] bool read_u64(std::uint64_t& out, std::uint64_t max = UINT64_MAX,
                                std::string_view expected = "u64");
    [[nodiscard]] bool read_i64(std::int64_t& out, std::int64_t min = INT64_MIN,
                                std::int64_t max = INT64_MAX, std::string_view expected = "i64");

    // The text of the next number as written, and whether it is an integer
    // (no fraction, no exponent). Fractional numbers beyond the f64 range fail.
    [[nodiscard]] bool read_number_text(std::string_view& text, bool& integral,
                                        std::string_view expected = "a number");

    // Any integer type with a range check for its width.
    template <class Int>
    [[nodiscard]] bool read_integer(Int& out);

    // Objects: begin_object, then next_member until `found` is false (the
    // closing brace has been consumed). The key view lives until the next
    // string is read.
    [[nodiscard]] bool begin_object(std::string_view expected = "a map");
    [[nodiscard]] bool next_member(std::string_view& key, bool& found);

    // Arrays: begin_array, then next_element until `found` is false (the
    // closing bracket has been consumed); when `found` is true a value follows.
    [[nodiscard]] bool begin_array(std::string_view expected = "a sequence");
    [[nodiscard]] bool next_element(bool& found);

    // Skips one whole value of any shape without recursion; the value is
    // still checked to be well-formed JSON.
    [[nodiscard]] bool skip_value(SkipDepth depth = SkipDepth::Exempt);

    // Checks that only white space follows the outermost value.
    [[nodiscard]] bool finish();

    // Offset of the opening quote of the key that next_member read last.
    std::size_t key_offset() const { return key_offset_; }

    // Counts the remaining elements of the current array (positioned before
    // an element when `more`, else after the closing bracket) and fails with
    // "invalid length N, expected <expected>" at `array_start`.
    [[nodiscard]] bool fail_length(std::size_t array_start, std::size_t count, bool more,
                                   std::string_view expected);

    // Position handling, for readers that look ahead (tagged variants).
    std::size_t position() const { return pos_; }
    void rewind(std::size_t pos) { pos_ = pos; }
    std::size_t depth() const { return depth_; }

    // Records an error at the current position (or at `offset`); returns false.
    [[nodiscard]] bool fail(ErrorKind kind, std::string message);
    [[nodiscard]] bool fail_at(std::size_t offset, ErrorKind kind, std::string message);
    // "invalid type: <what comes next>, expected <expected>" at the next value.
    [[nodiscard]] bool fail_wrong_type(std::string_view expected);

    [[nodiscard]] bool failed() const { return failed_; }
    const Error& error() const { return error_; }
    Error take_error() { return std::move(error_); }

    std::string_view text() const { return text_; }

  private:
    void skip_ws();
    [[nodiscard]] bool enter(std::size_t at);
    [[nodiscard]] bool parse_string(std::string_view& out);
    [[nodiscard]] bool parse_key(std::string_view& key);
    [[nodiscard]] bool begin(char bracket, std::string_view expected);
    [[nodiscard]] bool step_container(char closing, bool first, bool& closed);
    [[nodiscard]] bool next_entry(char closing, bool& found);
    [[nodiscard]] bool skip_scalar();
    [[nodiscard]] bool read_integer_parts(std::string_view expected, std::uint64_t positive_max,
                                          std::uint64_t negative_max, bool& negative,
                                          std::uint64_t& magnitude_value);
    [[nodiscard]] bool scan_number(std::size_t& end, bool& integral);
    [[nodiscard]] bool fail_value_start();
    [[nodiscard]] bool fail_eof(std::string_view what);

    std::string_view text_;
    ReadOptions options_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    std::size_t key_offset_ = 0;
    bool first_ = false;  // the container just opened has had no member yet
    std::string scratch_;
    bool failed_ = false;
    Error error_;
};

// Short name of an integer type for messages ("u8", "i64", ...).
template <class Int>
constexpr std::string_view integer_name() {
    if constexpr (std::is_signed_v<Int>) {
        if constexpr (sizeof(Int) == 1) {
            return "i8";
        } else if constexpr (sizeof(Int) == 2) {
            return "i16";
        } else if constexpr (sizeof(Int) == 4) {
            return "i32";
        } else {
            return "i64";
        }
    } else {
        if constexpr (sizeof(Int) == 1) {
            return "u8";
        } else if constexpr (sizeof(Int) == 2) {
            return "u16";
        } else if constexpr (sizeof(Int) == 4) {
            return "u32";
        } else {
            return "u64";
        }
    }
}

template <class Int>
bool Reader::read_integer(Int& out) {
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
    if constexpr (std::is_signed_v<Int>) {
        std::int64_t v = 0;
        if (!read_i64(v, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max(),
                      integer_name<Int>())) {
            return false;
        }
        out = static_cast<Int>(v);
    } else {
        std::uint64_t v = 0;
        if (!read_u64(v, std::numeric_limits<Int>::max(), integer_name<Int>())) {
            return false;
        }
        out = static_cast<Int>(v);
    }
    return true;
}

}  // namespace ondrel::json
