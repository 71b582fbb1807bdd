#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ondrel::capture {

// A counter kept together with its decimal text: a capture names every item
// it replays by number, and stepping the text costs less than converting the
// number each time.
class DecimalCounter {
  public:
    void advance() {
        ++value_;
        std::size_t at = digits_.size();
        while (at > 0 && digits_[at - 1] == '9') digits_[--at] = '0';
        if (at == 0) return;  // past 20 digits: the number wrapped first
        ++digits_[at - 1];
        if (at - 1 < first_) first_ = at - 1;
    }
    [[nodiscard]] std::uint64_t value() const { return value_; }
    [[nodiscard]] std::string_view text() const {
        return std::string_view(digits_.data() + first_, digits_.size() - first_);
    }

  private:
    std::uint64_t value_ = 0;
    std::array<char, 20> digits_ = filled_with_zeros();
    std::size_t first_ = digits_.size() - 1;  // the text starts here

    static constexpr std::array<char, 20> filled_with_zeros() {
        std::array<char, 20> digits{};
        for (char& digit : digits) digit = '0';
        return digits;
    }
};

}  // namespace ondrel::capture
