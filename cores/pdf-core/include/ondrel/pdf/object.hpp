#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::pdf {

// What the object writer reports when it cannot write what it was given.
struct WriterError {
    std::string message;
    friend bool operator==(const WriterError&, const WriterError&) = default;
};

struct Null {
    friend bool operator==(Null, Null) = default;
};

struct Name {
    std::string value;  // without the slash, unescaped
    friend bool operator==(const Name&, const Name&) = default;
};

struct Real {
    double value = 0;
    // Keeps the digits a single-precision figure was meant to have: 0.93f is
    // written as 0.93, not as its nearest double 0.9300000071525574.
    static Real of(float value);
    friend bool operator==(const Real&, const Real&) = default;
};

struct String {
    enum class Form { literal, hex };
    std::string bytes;
    Form form = Form::literal;
    friend bool operator==(const String&, const String&) = default;
};

struct Reference {
    std::uint32_t number = 0;  // generation is always 0
    friend bool operator==(const Reference&, const Reference&) = default;
};

struct Object;
using Array = std::vector<Object>;
struct DictionaryEntry;

// Keys stay in the order they were first set: readers and tests see them as built.
class Dictionary {
  public:
    // Defined below, once an entry is a complete type.
    Dictionary();
    Dictionary(const Dictionary&);
    Dictionary(Dictionary&&) noexcept;
    Dictionary& operator=(const Dictionary&);
    Dictionary& operator=(Dictionary&&) noexcept;
    ~Dictionary();

    // Replaces the value of a present key in place, appends otherwise.
    void set(std::string key, Object value);
    [[nodiscard]] const Object* find(std::string_view key) const;
    [[nodiscard]] Object* find(std::string_view key);
    [[nodiscard]] const std::vector<DictionaryEntry>& entries() const;
    [[nodiscard]] std::vector<DictionaryEntry>& entries();
    [[nodiscard]] bool empty() const;
    friend bool operator==(const Dictionary&, const Dictionary&);

  private:
    std::vector<DictionaryEntry> entries_;
};

// The writer adds Length when saving, and Filter when compression pays.
struct Stream {
    Dictionary dictionary;
    std::vector<std::uint8_t> data;
    friend bool operator==(const Stream&, const Stream&) = default;
};

struct Object {
    using Value = std::variant<Null, bool, std::int64_t, Real, Name, String, Array, Dictionary,
                               Stream, Reference>;
    Value value;

    Object() = default;
    Object(Null v) : value(v) {}
    Object(bool v) : value(v) {}
    Object(int v) : value(std::int64_t{v}) {}
    Object(std::int64_t v) : value(v) {}
    Object(Real v) : value(v) {}
    Object(Name v) : value(std::move(v)) {}
    Object(String v) : value(std::move(v)) {}
    Object(Array v) : value(std::move(v)) {}
    Object(Dictionary v) : value(std::move(v)) {}
    Object(Stream v) : value(std::move(v)) {}
    Object(Reference v) : value(v) {}

    template <typename T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&value);
    }
    template <typename T>
    [[nodiscard]] T* get() {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const Object&, const Object&) = default;
};

struct DictionaryEntry {
    std::string key;
    Object value;
    friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

inline Dictionary::Dictionary() = default;
inline Dictionary::Dictionary(const Dictionary&) = default;
inline Dictionary::Dictionary(Dictionary&&) noexcept = default;
inline Dictionary& Dictionary::operator=(const Dictionary&) = default;
inline Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
inline Dictionary::~Dictionary() = default;
inline const std::vector<DictionaryEntry>& Dictionary::entries() const {
    return entries_;
}
inline std::vector<DictionaryEntry>& Dictionary::entries() {
    return entries_;
}
inline bool Dictionary::empty() const {
    return entries_.empty();
}

[[nodiscard]] Name name(std::string_view value);
[[nodiscard]] String literal(std::string_view bytes);
[[nodiscard]] String hex(std::string_view bytes);

// A text string for a reader to show: ASCII stays a literal string, anything
// else (UTF-8 in) becomes UTF-16BE behind the byte order mark FE FF, in hex.
[[nodiscard]] String text_string(std::string_view utf8);

// The syntax of one direct object; streams cannot be nested in other objects,
// names cannot hold a NUL byte, and reals must be finite.
[[nodiscard]] tl::expected<void, WriterError> write_object(std::string& out, const Object& object);

[[nodiscard]] std::string escape_literal(std::string_view bytes);
[[nodiscard]] tl::expected<std::string, WriterError> escape_name(std::string_view name);

}  // namespace ondrel::pdf
