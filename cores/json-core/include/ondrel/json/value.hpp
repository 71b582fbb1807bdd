#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ondrel/json/error.hpp"
#include "ondrel/json/reader.hpp"
#include "ondrel/json/writer.hpp"

namespace ondrel::json {

// A JSON number as written: its text and whether it is an integer (no
// fraction, no exponent). The text is kept so that no precision is lost.
struct Number {
    std::string text;
    bool integer = false;

    [[nodiscard]] std::optional<std::uint64_t> as_u64() const;  // integers 0..2^64-1
    [[nodiscard]] std::optional<std::int64_t> as_i64() const;   // integers -2^63..2^63-1
    double as_f64() const;                                      // nearest f64 of the text

    bool operator==(const Number&) const = default;
};

// Any JSON value. Objects keep their members in input order, duplicates
// included; lookup by key returns the last occurrence.
class Value {
  public:
    struct Member;
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;

    Value() = default;
    explicit Value(bool v);
    explicit Value(Number v);
    explicit Value(std::string v);
    explicit Value(Array v);
    explicit Value(Object v);

    ValueType type() const { return static_cast<ValueType>(data_.index()); }
    [[nodiscard]] bool is_null() const { return type() == ValueType::Null; }

    [[nodiscard]] std::optional<bool> as_bool() const;
    const Number* as_number() const { return std::get_if<Number>(&data_); }
    const std::string* as_string() const { return std::get_if<std::string>(&data_); }
    const Array* as_array() const { return std::get_if<Array>(&data_); }
    const Object* as_object() const { return std::get_if<Object>(&data_); }
    Array* as_array() { return std::get_if<Array>(&data_); }
    Object* as_object() { return std::get_if<Object>(&data_); }

    // Member of an object by exact key (last occurrence); nullptr when this is
    // not an object or has no such member.
    const Value* find(std::string_view key) const;

    bool operator==(const Value& other) const;

  private:
    std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Value::Member {
    std::string key;
    Value value;
    bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete: constructing the variant may need
// to destroy any alternative.
inline Value::Value(bool v) : data_(v) {}
inline Value::Value(Number v) : data_(std::move(v)) {}
inline Value::Value(std::string v) : data_(std::move(v)) {}

// Reads one whole JSON text into a Value (nesting limited like every read).
Result<Value> parse_value(std::string_view text, ReadOptions options = {});

// Reads the next value of `reader` into `out`.
[[nodiscard]] bool read_value(Reader& reader, Value& out);

// Writes a value; integers keep their text, other numbers take the f64 form.
void write_value(Writer& writer, const Value& value);

}  // namespace ondrel::json
