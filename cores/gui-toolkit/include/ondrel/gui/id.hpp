/*
 * Wraps a 64-bit number as a comparable, hashable key; child identities come from calling `with`
 * on a parent, so they can be chained level by level.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ondrel::gui {

// A widget or state identity: a hash of a parent id and a salt. 0 means "none".
class Id {
  public:
    constexpr Id() = default;
    // Takes the number as it is, without hashing, so 0 yields the "none" id.
    [[nodiscard]] static constexpr Id from_value(std::uint64_t value) { return Id(value); }
    [[nodiscard]] static Id from_text(std::string_view text);

    [[nodiscard]] Id with(std::string_view salt) const;
    [[nodiscard]] Id with(std::uint64_t salt) const;
    [[nodiscard]] Id with(Id salt) const { return with(salt.value()); }

    [[nodiscard]] constexpr std::uint64_t value() const { return value_; }
    [[nodiscard]] constexpr bool is_none() const { return value_ == 0; }
    constexpr bool operator==(const Id&) const = default;

  private:
    constexpr explicit Id(std::uint64_t value) : value_(value) {}
    std::uint64_t value_ = 0;
};

}  // namespace ondrel::gui

template <>
struct std::hash<ondrel::gui::Id> {
    // The value serves directly as the bucket hash, with no further mixing.
    std::size_t operator()(ondrel::gui::Id id) const noexcept { return id.value(); }
};
