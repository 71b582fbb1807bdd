#include "offset_text.hpp"

#include <charconv>
#include <cmath>
#include <span>

#include "ondrel/text/readable_number.hpp"

namespace ondrel::capture {

namespace {

// Below this the three decimals of a millisecond offset are exact in a double.
constexpr double kExactMicros = 9007199254740992.0;

}  // namespace

std::string_view OffsetText::of(double offset_ms) {
    // Capture offsets are whole microseconds, whose three decimals are exact:
    // written from the integer, without the float formatter.
    const double thousandths = offset_ms * 1000.0;
    const double whole = std::nearbyint(thousandths);
    if (!std::signbit(offset_ms) && whole < kExactMicros && std::fabs(thousandths - whole) < 1e-6)
        return whole_micros(static_cast<std::uint64_t>(whole));
    whole_ms_ = std::numeric_limits<std::uint64_t>::max();
    // "+", the number and "ms", cut at the end of the buffer (no capture's
    // offset comes near it).
    text_[0] = '+';
    std::size_t size = 1 + text::format_fixed_to(std::span(text_).subspan(1), offset_ms, 3);
    for (const char c : {'m', 's'}) {
        if (size < text_.size()) text_[size++] = c;
    }
    return std::string_view(text_.data(), size);
}

std::string_view OffsetText::of_micros(std::uint64_t offset_us) {
    // The text `of` gives for offset_us / 1000.0. Below 2^32 microseconds (71
    // minutes) the division and the multiplication back miss the integer by
    // less than 2^-20, so `of` takes its exact path with this very integer;
    // later offsets go the long way to stay the same text.
    if (offset_us < (std::uint64_t{1} << 32)) return whole_micros(offset_us);
    return of(static_cast<double>(offset_us) / 1000.0);
}

std::string_view OffsetText::whole_micros(std::uint64_t offset_us) {
    const std::uint64_t whole_ms = offset_us / 1000;
    // The next packets are mostly a few milliseconds on: their digits are
    // stepped rather than written anew.
    if (whole_ms != whole_ms_ && whole_ms > whole_ms_ && whole_ms - whole_ms_ <= 8 &&
        whole_ms_ != std::numeric_limits<std::uint64_t>::max()) {
        while (whole_ms_ != whole_ms && step_whole_ms()) {
        }
    }
    if (whole_ms != whole_ms_) {
        text_[0] = '+';
        char* at = std::to_chars(text_.data() + 1, text_.data() + text_.size(), whole_ms).ptr;
        *at++ = '.';
        prefix_ = static_cast<std::size_t>(at - text_.data());
        whole_ms_ = whole_ms;
    }
    const auto part = static_cast<unsigned>(offset_us % 1000);
    char* at = text_.data() + prefix_;
    *at++ = static_cast<char>('0' + part / 100);
    *at++ = static_cast<char>('0' + part / 10 % 10);
    *at++ = static_cast<char>('0' + part % 10);
    *at++ = 'm';
    *at++ = 's';
    return std::string_view(text_.data(), prefix_ + 5);
}

bool OffsetText::step_whole_ms() {
    // The digits run from text_[1] to the '.' at text_[prefix_ - 1].
    std::size_t at = prefix_ - 1;
    while (at > 1 && text_[at - 1] == '9') text_[--at] = '0';
    if (at == 1) {
        whole_ms_ = std::numeric_limits<std::uint64_t>::max();  // one digit more: written anew
        return false;
    }
    ++text_[at - 1];
    ++whole_ms_;
    return true;
}

}  // namespace ondrel::capture
