/*
 * Converts the stored text of a JSON number on demand, and moves a whole `Value` tree between a
 * `Reader` and a `Writer`. `parse_value` sets up the reader, lets `read_value` descend
 * recursively, and then has the reader confirm that the input is used up. `write_value` walks the
 * finished tree the same way. Numbers keep their source text, so the choice of a C++ type waits
 * until an accessor is called.
 */
#include "ondrel/json/value.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace ondrel::json {

// Empty for a fraction, a negative number or one past the 64-bit range, such as
// "18446744073709551616". The pointer check also refuses text with leftovers after the digits.
std::optional<std::uint64_t> Number::as_u64() const {
    if (!integer) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) {
        // `from_chars` takes no minus sign for an unsigned type, so negative zero needs its own
        // case; "-1" stays empty.
        return text == "-0" ? std::optional<std::uint64_t>(0) : std::nullopt;
    }
    return v;
}

std::optional<std::int64_t> Number::as_i64() const {
    if (!integer) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

double Number::as_f64() const {
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // `from_chars` gives no usable value here, so the result is built from the sign in the text:
    // "-1e-400" gives -0.0, and a minus with 400 digits gives negative infinity when `integer` is
    // set.
    if (res.ec == std::errc::result_out_of_range) {
        // Readers refuse fractional overflow, so this is underflow or a huge integer.
        const bool negative = !text.empty() && text[0] == '-';
        if (integer) {
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        }
        return negative ? -0.0 : 0.0;
    }
    return v;
}

Value::Value(Array v) : data_(std::move(v)) {}
Value::Value(Object v) : data_(std::move(v)) {}

std::optional<bool> Value::as_bool() const {
    if (const bool* b = std::get_if<bool>(&data_)) {
        return *b;
    }
    return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
    const Object* object = as_object();
    if (object == nullptr) {
        return nullptr;
    }
    // Searching from the back makes the last of several equal keys win; `read_value` keeps
    // duplicates in input order. The returned pointer points into this value's own storage.
    for (auto it = object->rbegin(); it != object->rend(); ++it) {
        if (it->key == key) {
            return &it->value;
        }
    }
    return nullptr;
}

bool Value::operator==(const Value& other) const {
    return data_ == other.data_;
}

// Leaves `out` untouched on failure, since it is assigned only once a value is read in full. The
// recursion follows the nesting of the input, as far as the reader allows it.
bool read_value(Reader& reader, Value& out) {
    const auto type = reader.peek();
    if (!type) {
        return reader.fail_wrong_type("a value");
    }
    switch (*type) {
        case ValueType::Null:
            if (!reader.consume_null()) {
                return reader.fail_wrong_type("a value");
            }
            out = Value();
            return true;
        case ValueType::Bool: {
            bool b = false;
            if (!reader.read_bool(b)) {
                return false;
            }
            out = Value(b);
            return true;
        }
        case ValueType::Number: {
            std::string_view text;
            bool integral = false;
            if (!reader.read_number_text(text, integral)) {
                return false;
            }
            out = Value(Number{std::string(text), integral});
            return true;
        }
        case ValueType::String: {
            std::string s;
            if (!reader.read_string(s)) {
                return false;
            }
            out = Value(std::move(s));
            return true;
        }
        case ValueType::Array: {
            Value::Array elements;
            if (!reader.begin_array()) {
                return false;
            }
            for (;;) {
                bool found = false;
                if (!reader.next_element(found)) {
                    return false;
                }
                if (!found) {
                    break;
                }
                // The new element is filled in place. The reference stays valid because the nested
                // call appends to its own local array, not to `elements`.
                if (!read_value(reader, elements.emplace_back())) {
                    return false;
                }
            }
            out = Value(std::move(elements));
            return true;
        }
        case ValueType::Object: {
            Value::Object members;
            if (!reader.begin_object()) {
                return false;
            }
            for (;;) {
                std::string_view key;
                bool found = false;
                if (!reader.next_member(key, found)) {
                    return false;
                }
                if (!found) {
                    break;
                }
                auto& member = members.emplace_back();
                // The key is copied before the nested call moves the reader on, so the member does
                // not rely on how long the view lasts.
                member.key.assign(key.data(), key.size());
                if (!read_value(reader, member.value)) {
                    return false;
                }
            }
            out = Value(std::move(members));
            return true;
        }
    }
    return false;
}

Result<Value> parse_value(std::string_view text, ReadOptions options) {
    Reader reader(text, options);
    Value value;
    // `finish` runs only after a successful read, so an error inside the value is reported ahead
    // of one about what follows it.
    if (!read_value(reader, value) || !reader.finish()) {
        return tl::unexpected(reader.take_error());
    }
    return value;
}

void write_value(Writer& writer, const Value& value) {
    switch (value.type()) {
        case ValueType::Null:
            writer.value_null();
            return;
        case ValueType::Bool:
            writer.value_bool(*value.as_bool());
            return;
        case ValueType::Number: {
            const Number& n = *value.as_number();
            // An integer goes out digit for digit, even beyond 64 bits. Other numbers are
            // reformatted through a double, so "1E+2" is written as 100.0.
            if (n.integer) {
                writer.value_number_text(n.text);
            } else {
                writer.value_f64(n.as_f64());
            }
            return;
        }
        case ValueType::String:
            writer.value_string(*value.as_string());
            return;
        case ValueType::Array:
            writer.begin_array();
            for (const Value& element : *value.as_array()) {
                write_value(writer, element);
            }
            writer.end_array();
            return;
        case ValueType::Object:
            writer.begin_object();
            for (const auto& member : *value.as_object()) {
                writer.key(member.key);
                write_value(writer, member.value);
            }
            writer.end_object();
            return;
    }
}

}  // namespace ondrel::json
