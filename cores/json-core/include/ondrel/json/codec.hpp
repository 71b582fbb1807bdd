#pragma once

// Typed JSON form of plain records, declared once per type and used for both
// writing and reading. The traits are specialised inside namespace
// ondrel::json (or from namespace ondrel as json::Record<...>), before the
// first use of the type:
//
//   template <> struct json::Record<Step> {
//       static constexpr std::string_view name = "Step";  // optional, for messages
//       static constexpr auto fields = std::tuple{
//           json::field("id", &Step::id),
//           json::field("rtt_ms", &Step::rtt_ms),  // std::optional: key may be missing or null
//       };
//   };
//   template <> struct json::EnumTexts<Severity> {
//       static constexpr std::array values = {
//           json::enum_text(Severity::Error, "error"), json::enum_text(Severity::Ok, "ok")};
//   };
//
// Supported members: bool, integers (range-checked per width), double,
// std::string, std::optional, std::vector, std::map<std::string, V> (object,
// keys in ascending byte order, last duplicate wins), std::pair (two-element
// array), records, enumerations with texts, internally tagged variants, Value.
// A type with another form specialises Codec<T> with
//   static void write(Writer&, const T&);
//   static bool read(Reader&, T&);   // false: the reader holds the error

#include <array>
#include <bitset>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ondrel/json/error.hpp"
#include "ondrel/json/reader.hpp"
#include "ondrel/json/value.hpp"
#include "ondrel/json/writer.hpp"

namespace ondrel::json {

template <class T>
struct Codec;

// Specialise with `static constexpr auto fields = std::tuple{json::field(...), ...};`
// and optionally `static constexpr std::string_view name`.
template <class T>
struct Record {};

// Specialise with `static constexpr std::array values = {json::enum_text(...), ...};`
// and optionally `static constexpr std::string_view name`.
template <class E>
struct EnumTexts {};

// Internally tagged variant: specialise for a std::variant (or a type derived
// from one) whose alternatives are records, with
//   static constexpr std::string_view tag = "kind";
//   static constexpr std::array<std::string_view, N> texts = {...};  // per alternative
// Written as an object whose first member is the tag, then the alternative's
// fields; on reading the tag may stand anywhere in the object.
template <class V>
struct TaggedVariant {};

// How a missing key is treated.
enum class Presence : std::uint8_t {
    Required,   // missing fails with "missing field `key`"
    Optional,   // std::optional members: missing or null gives an absent value
    Defaulted,  // missing keeps the value the object already holds
    Omittable,  // std::optional read as Optional, but left out (no key) when absent on writing
};

template <class T, class M>
struct Field {
    std::string_view key;
    M T::*member;
    Presence presence;
};

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
    return {key, member, detail::is_optional<M>::value ? Presence::Optional : Presence::Required};
}

template <class T, class M>
constexpr Field<T, M> defaulted_field(std::string_view key, M T::*member) {
    return {key, member, Presence::Defaulted};
}

template <class T, class M>
constexpr Field<T, M> omittable_field(std::string_view key, M T::*member) {
    static_assert(detail::is_optional<M>::value, "only std::optional members can be left out");
    return {key, member, Presence::Omittable};
}

template <class E>
struct EnumText {
    E value;
    std::string_view text;
};

template <class E>
constexpr EnumText<E> enum_text(E value, std::string_view text) {
    return {value, text};
}

template <class T>
concept RecordType = requires {
    Record<T>::fields;
};
template <class E>
concept EnumType = std::is_enum_v<E> && requires {
    EnumTexts<E>::values;
};
template <class V>
concept TaggedVariantType = requires {
    TaggedVariant<V>::tag;
    TaggedVariant<V>::texts;
};

// Text of an enumeration value ("" for a value without text).
template <EnumType E>
constexpr std::string_view enum_to_text(E value) {
    for (const auto& entry : EnumTexts<E>::values) {
        if (entry.value == value) {
            return entry.text;
        }
    }
    return {};
}

// Value of an exact enumeration text.
template <EnumType E>
[[nodiscard]] constexpr std::optional<E> enum_from_text(std::string_view text) {
    for (const auto& entry : EnumTexts<E>::values) {
        if (entry.text == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// ---- top level -------------------------------------------------------------

template <class T>
void write(Writer& writer, const T& value) {
    Codec<T>::write(writer, value);
}

template <class T>
[[nodiscard]] bool read(Reader& reader, T& value) {
    return Codec<T>::read(reader, value);
}

template <class T>
std::string to_json(const T& value) {
    Writer writer;
    write(writer, value);
    return writer.take();
}

// Reads a whole JSON text as a T, starting from `initial` (defaulted fields
// keep its values). Nothing partial is returned.
template <class T>
Result<T> from_json(std::string_view text, T initial, ReadOptions options = {}) {
    Reader reader(text, options);
    if (!read(reader, initial) || !reader.finish()) {
        return tl::unexpected(reader.take_error());
    }
    return initial;
}

template <class T>
Result<T> from_json(std::string_view text, ReadOptions options = {}) {
    return from_json<T>(text, T{}, options);
}

// ---- message helpers (non-template parts live in the library) ---------------

namespace detail {
std::string unknown_variant_message(std::string_view got, const std::string_view* texts,
                                    std::size_t count);
std::string struct_expected(std::string_view name, std::size_t fields);
std::string quoted_message(std::string_view head, std::string_view key);

template <class T>
constexpr std::string_view record_name() {
    if constexpr (requires { Record<T>::name; }) {
        return Record<T>::name;
    } else {
        return {};
    }
}

template <class T>
std::string record_expected() {
    constexpr std::string_view name = record_name<T>();
    return name.empty() ? std::string("a record") : "struct " + std::string(name);
}
}  // namespace detail

// ---- scalars ---------------------------------------------------------------

template <>
struct Codec<bool> {
    static void write(Writer& w, bool v) { w.value_bool(v); }
    [[nodiscard]] static bool read(Reader& r, bool& v) { return r.read_bool(v); }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Codec<T> {
    static void write(Writer& w, T v) {
        if constexpr (std::is_signed_v<T>) {
            w.value_i64(v);
        } else {
            w.value_u64(v);
        }
    }
    [[nodiscard]] static bool read(Reader& r, T& v) { return r.read_integer(v); }
};

template <>
struct Codec<double> {
    static void write(Writer& w, double v) { w.value_f64(v); }
    [[nodiscard]] static bool read(Reader& r, double& v) { return r.read_f64(v); }
};

template <>
struct Codec<std::string> {
    static void write(Writer& w, const std::string& v) { w.value_string(v); }
    [[nodiscard]] static bool read(Reader& r, std::string& v) { return r.read_string(v); }
};

template <>
struct Codec<Value> {
    static void write(Writer& w, const Value& v) { write_value(w, v); }
    [[nodiscard]] static bool read(Reader& r, Value& v) { return read_value(r, v); }
};

// ---- containers ------------------------------------------------------------

template <class U>
struct Codec<std::optional<U>> {
    static void write(Writer& w, const std::optional<U>& v) {
        if (v) {
            Codec<U>::write(w, *v);
        } else {
            w.value_null();
        }
    }
    [[nodiscard]] static bool read(Reader& r, std::optional<U>& v) {
        if (r.consume_null()) {
            v.reset();
            return true;
        }
        return Codec<U>::read(r, v.emplace());
    }
};

template <class U, class A>
struct Codec<std::vector<U, A>> {
    static void write(Writer& w, const std::vector<U, A>& v) {
        w.begin_array();
        for (const auto& element : v) {
            Codec<U>::write(w, element);
        }
        w.end_array();
    }
    [[nodiscard]] static bool read(Reader& r, std::vector<U, A>& v) {
        v.clear();
        if (!r.begin_array()) {
            return false;
        }
        for (;;) {
            bool found = false;
            if (!r.next_element(found)) {
                return false;
            }
            if (!found) {
                return true;
            }
            if (!Codec<U>::read(r, v.emplace_back())) {
                return false;
            }
        }
    }
};

template <class U, class C, class A>
struct Codec<std::map<std::string, U, C, A>> {
    using Map = std::map<std::string, U, C, A>;
    static void write(Writer& w, const Map& v) {
        w.begin_object();
        for (const auto& [key, value] : v) {
            w.key(key);
            Codec<U>::write(w, value);
        }
        w.end_object();
    }
    [[nodiscard]] static bool read(Reader& r, Map& v) {
        v.clear();
        if (!r.begin_object()) {
            return false;
        }
        for (;;) {
            std::string_view key;
            bool found = false;
            if (!r.next_member(key, found)) {
                return false;
            }
            if (!found) {
                return true;
            }
            std::string owned(key);
            U value{};
            if (!Codec<U>::read(r, value)) {
                return false;
            }
            v.insert_or_assign(std::move(owned), std::move(value));
        }
    }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
    static void write(Writer& w, const std::pair<A, B>& v) {
        w.begin_array();
        Codec<A>::write(w, v.first);
        Codec<B>::write(w, v.second);
        w.end_array();
    }
    [[nodiscard]] static bool read(Reader& r, std::pair<A, B>& v) {
        static constexpr std::string_view expected = "a tuple of size 2";
        static_cast<void>(r.peek());  // past white space
        const std::size_t start = r.position();
        if (!r.begin_array(expected)) {
            return false;
        }
        bool found = false;
        if (!r.next_element(found)) {
            return false;
        }
        if (!found) {
            return r.fail_length(start, 0, false, expected);
        }
        if (!Codec<A>::read(r, v.first) || !r.next_element(found)) {
            return false;
        }
        if (!found) {
            return r.fail_length(start, 1, false, expected);
        }
        if (!Codec<B>::read(r, v.second) || !r.next_element(found)) {
            return false;
        }
        return found ? r.fail_length(start, 2, true, expected) : true;
    }
};

// ---- records ---------------------------------------------------------------

namespace detail {

template <class T>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(Record<T>::fields)>>;

template <class T, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> field_keys(std::index_sequence<I...>) {
    return {std::get<I>(Record<T>::fields).key...};
}

template <class T, std::size_t... I>
constexpr std::array<Presence, sizeof...(I)> field_presences(std::index_sequence<I...>) {
    return {std::get<I>(Record<T>::fields).presence...};
}

template <class T>
struct RecordInfo {
    static constexpr std::size_t count = field_count<T>;
    static constexpr auto keys = field_keys<T>(std::make_index_sequence<count>{});
    static constexpr auto presences = field_presences<T>(std::make_index_sequence<count>{});

    // Index of `key`, searched from `hint` (members usually come in order);
    // `count` when unknown.
    static std::size_t find(std::string_view key, std::size_t hint) {
        for (std::size_t n = 0; n < count; ++n) {
            std::size_t i = hint + n;
            if (i >= count) {
                i -= count;
            }
            if (keys[i] == key) {
                return i;
            }
        }
        return count;
    }
};

template <class M>
void reset_optional(M& m) {
    if constexpr (is_optional<M>::value) {
        m.reset();
    }
}

template <class T, class M>
void write_member(Writer& w, const T& v, const Field<T, M>& f) {
    if constexpr (is_optional<M>::value) {
        if (f.presence == Presence::Omittable && !(v.*(f.member)).has_value()) {
            return;
        }
    }
    w.key(f.key);
    ::ondrel::json::write(w, v.*(f.member));
}

template <class T>
void write_members(Writer& w, const T& v) {
    std::apply([&](const auto&... f) { (write_member(w, v, f), ...); }, Record<T>::fields);
}

template <class T, std::size_t... I>
[[nodiscard]] bool read_field_at(Reader& r, T& v, std::size_t index, std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == I
                ? (ok = ::ondrel::json::read(r, v.*(std::get<I>(Record<T>::fields).member)), true)
                : false) ||
           ...);
    return ok;
}

template <class T, std::size_t... I>
void reset_field_at(T& v, std::size_t index, std::index_sequence<I...>) {
    (void)((index == I ? (reset_optional(v.*(std::get<I>(Record<T>::fields).member)), true)
                       : false) ||
           ...);
}

// Reads the members of an object whose opening brace comes next.
template <class T>
[[nodiscard]] bool read_record_object(Reader& r, T& v) {
    using Info = RecordInfo<T>;
    constexpr auto seq = std::make_index_sequence<Info::count>{};
    if (!r.begin_object(record_expected<T>())) {
        return false;
    }
    std::bitset<Info::count> seen;
    std::size_t hint = 0;
    for (;;) {
        std::string_view key;
        bool found = false;
        if (!r.next_member(key, found)) {
            return false;
        }
        if (!found) {
            break;
        }
        const std::size_t index = Info::find(key, hint);
        if (index == Info::count) {
            if (!r.skip_value()) {
                return false;
            }
            continue;
        }
        if (seen[index]) {
            return r.fail_at(r.key_offset(), ErrorKind::DuplicateField,
                             quoted_message("duplicate field", key));
        }
        seen.set(index);
        hint = index + 1;
        if (!read_field_at(r, v, index, seq)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < Info::count; ++i) {
        if (seen[i]) {
            continue;
        }
        if (Info::presences[i] == Presence::Required) {
            return r.fail_at(r.position() - 1, ErrorKind::MissingField,
                             quoted_message("missing field", Info::keys[i]));
        }
        if (Info::presences[i] != Presence::Defaulted) {
            reset_field_at(v, i, seq);
        }
    }
    return true;
}

// Reads a record given as an array of its values in field order; values of
// defaulted fields may be left out at the end.
template <class T>
[[nodiscard]] bool read_record_array(Reader& r, T& v) {
    using Info = RecordInfo<T>;
    constexpr auto seq = std::make_index_sequence<Info::count>{};
    const std::size_t start = r.position();
    const std::string expected = struct_expected(record_name<T>(), Info::count);
    if (!r.begin_array(expected)) {
        return false;
    }
    for (std::size_t i = 0; i < Info::count; ++i) {
        bool found = false;
        if (!r.next_element(found)) {
            return false;
        }
        if (!found) {
            for (std::size_t rest = i; rest < Info::count; ++rest) {
                if (Info::presences[rest] != Presence::Defaulted) {
                    return r.fail_length(start, i, false, expected);
                }
            }
            return true;
        }
        if (!read_field_at(r, v, i, seq)) {
            return false;
        }
    }
    bool more = false;
    if (!r.next_element(more)) {
        return false;
    }
    return more ? r.fail_length(start, Info::count, true, expected) : true;
}

}  // namespace detail

template <RecordType T>
struct Codec<T> {
    static void write(Writer& w, const T& v) {
        w.begin_object();
        detail::write_members(w, v);
        w.end_object();
    }
    [[nodiscard]] static bool read(Reader& r, T& v) {
        if (r.options().records_as_arrays && r.peek() == ValueType::Array) {
            return detail::read_record_array(r, v);
        }
        return detail::read_record_object(r, v);
    }
};

// ---- enumerations ------------------------------------------------------------

namespace detail {
template <EnumType E>
struct EnumInfo {
    static constexpr std::size_t count = EnumTexts<E>::values.size();
    static constexpr std::array<std::string_view, count> texts = [] {
        std::array<std::string_view, count> out{};
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = EnumTexts<E>::values[i].text;
        }
        return out;
    }();

    static std::string expected() {
        if constexpr (requires { EnumTexts<E>::name; }) {
            return "enum " + std::string(EnumTexts<E>::name);
        } else {
            return "a variant text";
        }
    }

    [[nodiscard]] static bool lookup(Reader& r, std::size_t at, std::string_view text, E& v) {
        if (const auto found = enum_from_text<E>(text)) {
            v = *found;
            return true;
        }
        return r.fail_at(at, ErrorKind::UnknownVariant,
                         unknown_variant_message(text, texts.data(), count));
    }
};

[[nodiscard]] bool read_unit_variant_object(Reader& r, std::string_view expected, std::string& text,
                                            std::size_t& text_at);
}  // namespace detail

template <EnumType E>
struct Codec<E> {
    using Info = detail::EnumInfo<E>;
    static void write(Writer& w, E v) { w.value_string(enum_to_text(v)); }
    [[nodiscard]] static bool read(Reader& r, E& v) {
        const auto next = r.peek();
        const std::size_t at = r.position();
        if (next == ValueType::String) {
            std::string_view text;
            return r.read_string_view(text) && Info::lookup(r, at, text, v);
        }
        if (next == ValueType::Object && r.options().enums_as_objects) {
            std::string text;
            std::size_t text_at = at;
            return detail::read_unit_variant_object(r, Info::expected(), text, text_at) &&
                   Info::lookup(r, text_at, text, v);
        }
        return r.fail_wrong_type(Info::expected());
    }
};

// ---- internally tagged variants ------------------------------------------------

namespace detail {
template <class... Ts>
std::variant<Ts...>& as_variant(std::variant<Ts...>& v) {
    return v;
}
template <class... Ts>
const std::variant<Ts...>& as_variant(const std::variant<Ts...>& v) {
    return v;
}

// Looks through the object that comes next for the tag member and returns
// the index of its text in `texts`; the reader is left at the object's start.
[[nodiscard]] bool find_variant_tag(Reader& r, std::string_view tag, const std::string_view* texts,
                                    std::size_t count, std::size_t& index);

template <class... Ts, std::size_t... I>
[[nodiscard]] bool read_alternative(Reader& r, std::variant<Ts...>& v, std::size_t index,
                                    std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == I ? (ok = read_record_object(r, v.template emplace<I>()), true) : false) ||
           ...);
    return ok;
}
}  // namespace detail

template <TaggedVariantType V>
struct Codec<V> {
    using Traits = TaggedVariant<V>;
    static void write(Writer& w, const V& v) {
        const auto& variant = detail::as_variant(v);
        w.begin_object();
        w.key(Traits::tag);
        w.value_string(Traits::texts[variant.index()]);
        std::visit([&](const auto& alternative) { detail::write_members(w, alternative); },
                   variant);
        w.end_object();
    }
    [[nodiscard]] static bool read(Reader& r, V& v) {
        auto& variant = detail::as_variant(v);
        constexpr std::size_t count = std::variant_size_v<std::remove_cvref_t<decltype(variant)>>;
        static_assert(Traits::texts.size() == count, "one tag text per alternative");
        std::size_t index = 0;
        if (!detail::find_variant_tag(r, Traits::tag, Traits::texts.data(), count, index)) {
            return false;
        }
        return detail::read_alternative(r, variant, index, std::make_index_sequence<count>{});
    }
};

}  // namespace ondrel::json
