#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include <tl/expected.hpp>

#include "ondrel/gui/id.hpp"

namespace ondrel::gui {

// Values the toolkit can keep in its state file.
using PersistedValue = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;

template <class T>
inline constexpr bool is_persistable_v =
    std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::uint64_t> || std::is_same_v<T, double> || std::is_same_v<T, std::string>;

// Per-context widget memory keyed by (id, value type): a read with another type
// finds nothing. Temporary entries live as long as the context; persisted ones
// also go into the state file.
class Memory {
  public:
    template <class T>
    [[nodiscard]] std::optional<T> get_temp(Id id) const {
        const auto it = temp_.find(Key{id, tag<T>()});
        if (it == temp_.end()) return std::nullopt;
        return static_cast<const Box<T>&>(*it->second).value;
    }
    // Pointer into the stored value, for reads that should not copy.
    template <class T>
    [[nodiscard]] const T* peek_temp(Id id) const {
        const auto it = temp_.find(Key{id, tag<T>()});
        return it == temp_.end() ? nullptr : &static_cast<const Box<T>&>(*it->second).value;
    }
    template <class T>
    void insert_temp(Id id, T value) {
        auto& slot = temp_[Key{id, tag<T>()}];
        if (slot) {
            static_cast<Box<T>&>(*slot).value = std::move(value);
        } else {
            slot = std::make_unique<Box<T>>(std::move(value));
        }
    }
    // Load or default, change, store: one read-modify-write.
    template <class T, class F>
    decltype(auto) update_temp(Id id, F&& change, T fallback = T{}) {
        auto& slot = temp_[Key{id, tag<T>()}];
        if (!slot) slot = std::make_unique<Box<T>>(std::move(fallback));
        return std::forward<F>(change)(static_cast<Box<T>&>(*slot).value);
    }
    template <class T>
    bool remove_temp(Id id) {
        return temp_.erase(Key{id, tag<T>()}) > 0;
    }

    template <class T>
    [[nodiscard]] std::optional<T> get_persisted(Id id) const {
        static_assert(is_persistable_v<T>, "only plain values can be persisted");
        const auto it = persisted_.find(Key{id, tag<T>()});
        if (it == persisted_.end()) return std::nullopt;
        return std::get<T>(it->second);
    }
    template <class T>
    void insert_persisted(Id id, T value) {
        static_assert(is_persistable_v<T>, "only plain values can be persisted");
        persisted_[Key{id, tag<T>()}] = PersistedValue(std::move(value));
    }
    template <class T>
    bool remove_persisted(Id id) {
        return persisted_.erase(Key{id, tag<T>()}) > 0;
    }

    [[nodiscard]] std::size_t temp_count() const { return temp_.size(); }
    [[nodiscard]] std::size_t persisted_count() const { return persisted_.size(); }
    void clear_temp() { temp_.clear(); }

    // The persisted entries as JSON text, sorted by id so equal memories save
    // equal texts.
    [[nodiscard]] std::string save_persisted() const;
    // Replaces the persisted entries; temporary ones are left alone.
    [[nodiscard]] tl::expected<void, std::string> load_persisted(std::string_view text);

  private:
    struct BoxBase {
        virtual ~BoxBase() = default;
    };
    template <class T>
    struct Box final : BoxBase {
        explicit Box(T v) : value(std::move(v)) {}
        T value;
    };
    struct Key {
        Id id;
        const void* type;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return k.id.value() ^
                   (reinterpret_cast<std::uintptr_t>(k.type) * 0x9e3779b97f4a7c15ULL);
        }
    };
    template <class T>
    static const void* tag() {
        static const char unique = 0;
        return &unique;
    }

    std::unordered_map<Key, std::unique_ptr<BoxBase>, KeyHash> temp_;
    std::unordered_map<Key, PersistedValue, KeyHash> persisted_;
};

}  // namespace ondrel::gui
