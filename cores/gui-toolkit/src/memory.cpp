/*
 * Turns the persisted values of a widget memory into JSON text and back. Saving writes a list of
 * objects with id, type and value, sorted so that the text does not depend on the map's order.
 * Loading fills a separate map and swaps it in at the end, so an error return leaves the current
 * values untouched. In memory a value is keyed by its id and a type tag; the text carries a type
 * name instead, and both directions go through one name table.
 */
#include "ondrel/gui/memory.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "ondrel/json/value.hpp"
#include "ondrel/json/writer.hpp"

namespace ondrel::gui {

namespace {

// Type names in the state file; the order follows PersistedValue's alternatives.
constexpr std::string_view type_names[] = {"bool", "i64", "u64", "f64", "text"};

}  // namespace

std::string Memory::save_persisted() const {
    std::vector<std::pair<Id, const PersistedValue*>> entries;
    entries.reserve(persisted_.size());
    // Pointers into persisted_ spare copying the values; they stay good because the map does not
    // change while this method runs.
    for (const auto& [key, value] : persisted_) entries.emplace_back(key.id, &value);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // One id can hold values of several types, so the type index breaks the tie: id 7 with a
        // bool comes before id 7 with a text.
        if (a.first.value() != b.first.value()) return a.first.value() < b.first.value();
        return a.second->index() < b.second->index();
    });
    json::Writer w;
    w.begin_array();
    for (const auto& [id, value] : entries) {
        w.begin_object();
        w.key("id");
        w.value_u64(id.value());
        w.key("type");
        w.value_string(type_names[value->index()]);
        w.key("value");
        std::visit(
            [&w](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    w.value_bool(v);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    w.value_i64(v);
                } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                    w.value_u64(v);
                } else if constexpr (std::is_same_v<T, double>) {
                    w.value_f64(v);
                } else {
                    w.value_string(v);
                }
            },
            *value);
        w.end_object();
    }
    w.end_array();
    return w.take();
}

tl::expected<void, std::string> Memory::load_persisted(std::string_view text) {
    auto parsed = json::parse_value(text);
    if (!parsed) return tl::unexpected(std::string("the saved widget memory is not valid JSON"));
    const auto* array = parsed->as_array();
    if (array == nullptr)
        return tl::unexpected(std::string("the saved widget memory is not a list"));
    decltype(persisted_) loaded;
    for (const auto& entry : *array) {
        const auto* id_value = entry.find("id");
        const auto* type_value = entry.find("type");
        const auto* value = entry.find("value");
        const auto* id_number = id_value != nullptr ? id_value->as_number() : nullptr;
        const auto* type_name = type_value != nullptr ? type_value->as_string() : nullptr;
        // A missing id, an id that is not a number and one that as_u64 refuses all end up empty
        // here and share one error.
        const auto id = id_number != nullptr ? id_number->as_u64() : std::nullopt;
        if (!id || type_name == nullptr || value == nullptr) {
            return tl::unexpected(
                std::string("a saved widget memory entry lacks its id, type or value"));
        }
        // An unlisted name leaves found at the end, index 5, which lands in the default case
        // below.
        const auto found = std::find(std::begin(type_names), std::end(type_names), *type_name);
        const auto bad = [&] {
            return tl::unexpected(fmt::format(
                "a saved widget memory entry of type \"{}\" holds a wrong value", *type_name));
        };
        std::optional<PersistedValue> v;
        const auto* number = value->as_number();
        switch (found - std::begin(type_names)) {
            case 0:
                // The test is for the presence of a bool, so a stored false still fills v.
                if (auto b = value->as_bool()) v = *b;
                break;
            case 1:
                if (number != nullptr) {
                    if (auto i = number->as_i64()) v = *i;
                }
                break;
            case 2:
                if (number != nullptr) {
                    if (auto u = number->as_u64()) v = *u;
                }
                break;
            case 3:
                if (number != nullptr) v = number->as_f64();
                break;
            case 4:
                if (const auto* s = value->as_string()) v = *s;
                break;
            default:
                return tl::unexpected(
                    fmt::format("unknown saved widget memory type \"{}\"", *type_name));
        }
        // v is still empty when the JSON value's kind does not match the named type, for example a
        // text under "i64", or when the number does not convert.
        if (!v) return bad();
        const void* type = nullptr;
        // The key needs the in-memory type tag, which the text does not hold, so it is rebuilt
        // from the alternative that v holds.
        switch (v->index()) {
            case 0:
                type = tag<bool>();
                break;
            case 1:
                type = tag<std::int64_t>();
                break;
            case 2:
                type = tag<std::uint64_t>();
                break;
            case 3:
                type = tag<double>();
                break;
            default:
                type = tag<std::string>();
                break;
        }
        // With a repeated id and type the later entry wins.
        loaded[Key{Id::from_value(*id), type}] = std::move(*v);
    }
    persisted_ = std::move(loaded);
    return {};
}

}  // namespace ondrel::gui
