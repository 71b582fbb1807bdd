#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf {

// Tabs and control characters become spaces, carriage returns go, line feeds
// stay (the only forced break). Bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string sanitize_report_text(std::string_view text);

// Lines of at most max_width points at the given size. Every line feed
// starts a new line; words keep their trailing space while they are
// measured, an over-long word breaks between characters, and each line loses
// its trailing spaces (U+0020 only). Every character must be in `fonts`.
[[nodiscard]] std::vector<std::u32string> wrap_report_text(
    std::u32string_view text, std::span<const EmbeddedReportFont> fonts, float size,
    float max_width);

// Width of a text in points, summed character by character in single precision.
[[nodiscard]] float report_text_width(std::u32string_view text,
                                      std::span<const EmbeddedReportFont> fonts, float size);

}  // namespace ondrel::pdf
