#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct SliderOptions {
    std::string_view id;
    std::string_view label;   // accessible name
    std::string_view suffix;  // after the value: " s", " ms"
    std::int64_t min = 0;
    std::int64_t max = 100;
    std::int64_t step = 1;  // below 1 counts as 1
    float width = 190.0F;   // the rail with its handle; the value text follows
};

// "{value}{suffix}".
[[nodiscard]] std::string slider_value_text(std::int64_t value, std::string_view suffix);

// Stops of a slider: min, min + step, min + 2 step, …, and max even when the
// range is not a whole number of steps.
[[nodiscard]] std::int64_t slider_snap(std::int64_t value, const SliderOptions& options);
[[nodiscard]] std::int64_t slider_step_up(std::int64_t value, const SliderOptions& options);
[[nodiscard]] std::int64_t slider_step_down(std::int64_t value, const SliderOptions& options);

// A horizontal slider over an integer, followed by its value text. A press or
// a drag on the rail moves the handle to the pointer; with keyboard focus the
// arrows move one step (Right and Up up), Page Up and Page Down a tenth of the
// range in whole steps, Home and End to the ends. A value outside the range is
// brought inside it. `changed` is set on the response when `value` changed.
gui::Response show_slider(gui::Ui& ui, std::int64_t& value, const SliderOptions& options);

// The same over any integer type whose range holds the slider's.
template <std::integral T>
requires(!std::same_as<T, std::int64_t> && !std::same_as<T, bool>) gui::Response
    show_slider(gui::Ui& ui, T& value, const SliderOptions& options) {
    constexpr std::int64_t wide_max = std::numeric_limits<std::int64_t>::max();
    std::int64_t wide =
        std::cmp_greater(value, wide_max) ? wide_max : static_cast<std::int64_t>(value);
    gui::Response r = show_slider(ui, wide, options);
    constexpr std::int64_t lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr std::int64_t hi = std::cmp_greater(std::numeric_limits<T>::max(), wide_max)
                                    ? wide_max
                                    : static_cast<std::int64_t>(std::numeric_limits<T>::max());
    value = static_cast<T>(std::clamp(wide, lo, hi));
    return r;
}

}  // namespace ondrel::ecomp
