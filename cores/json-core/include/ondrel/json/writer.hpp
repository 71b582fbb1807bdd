#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::json {

// Streaming pretty writer: two-space indentation, one member or element per
// line, "key": value, "{}" and "[]" for empty containers, no newline after the
// outermost value. Strings and keys are always written as well-formed UTF-8
// (ill-formed bytes become U+FFFD). The caller keeps the calls well nested; a key is written
// before every value inside an object and never inside an array.
class Writer {
  public:
    Writer() = default;
    explicit Writer(std::size_t reserve) { out_.reserve(reserve); }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void value_null();
    void value_bool(bool v);
    void value_u64(std::uint64_t v);
    void value_i64(std::int64_t v);
    void value_f64(double v);  // non-finite values are written as null
    void value_string(std::string_view v);
    // Writes `text` verbatim as a number; it must be a valid JSON number.
    void value_number_text(std::string_view text);

    // Current nesting depth (number of open objects and arrays).
    std::size_t depth() const { return open_.size(); }
    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void before_value();
    void begin(char bracket);
    void end(char bracket);

    std::string out_;
    std::vector<std::uint8_t> open_;  // per open container: 1 once it has a member
    bool after_key_ = false;
};

// The f64 text of the writer: shortest round-trip digits, plain notation with
// at least one decimal for decimal exponents -5..15, else "1e+16" / "1.5e-7".
// Returns "null" for NaN and infinities.
void append_f64(std::string& out, double v);
std::string format_f64(double v);

// Appends `v` as a JSON string literal with the writer's escaping rules;
// bytes that are not well-formed UTF-8 are written as U+FFFD.
void append_quoted(std::string& out, std::string_view v);

}  // namespace ondrel::json
