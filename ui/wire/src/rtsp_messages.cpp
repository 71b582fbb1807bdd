/*
 * Turns RTSP exchange records into the texts, tones and sizes that the message list and the raw
 * view need, without drawing anything. message_row is the centre: it picks the request or the
 * response rules by direction and fills one row, whose tone arrow_colour later maps to a colour.
 * None of these functions keeps state, so they can be called anew for each row on each pass.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ondrel/analysis/ladder.hpp"
#include "ondrel/analysis/numbers.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/readable_number.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/wire/rtsp_wire_card.hpp"

namespace ondrel::wire {

std::string request_title(std::string_view method_or_status) {
    const std::vector<std::string_view> words = text::split_white_space(method_or_status);
    return std::string(words.empty() ? method_or_status : words.front());
}

// Joins the words with single spaces and appends the related method if there is one: "200  OK"
// with DESCRIBE gives "200 OK · DESCRIBE".
std::string response_title(std::string_view method_or_status,
                           const std::optional<std::string>& related_method) {
    std::string title;
    for (const std::string_view word : text::split_white_space(method_or_status)) {
        if (!title.empty()) title += ' ';
        title += word;
    }
    if (related_method) {
        title += " · ";
        title += *related_method;
    }
    return title;
}

// The first word that parses as a 16-bit number decides. In "RTSP/1.0 404 Not Found" the first
// word does not parse, 404 does, and the result is Failure. Text without a number counts as
// Success.
ArrowTone response_tone(std::string_view method_or_status) {
    for (const std::string_view word : text::split_white_space(method_or_status)) {
        if (const auto code = text::parse_u16(word)) {
            return *code >= 400 ? ArrowTone::Failure : ArrowTone::Success;
        }
    }
    return ArrowTone::Success;
}

std::string message_offset_text(double offset_ms) {
    double rounded = analysis::round_half_away(offset_ms);
    // Negative zero compares equal to zero, so this assignment replaces it with the positive one.
    // An offset of -0.2 thus reads "+0ms".
    if (rounded == 0.0) rounded = 0.0;  // no "-0"
    return fmt::format("+{}ms", text::format_fixed(rounded, 0));
}

MessageRow message_row(const model::RtspExchangeRecord& message) {
    MessageRow row;
    row.request = analysis::is_request_direction(message.direction);
    row.arrow = row.request ? "→" : "←";
    if (row.request) {
        row.title = request_title(message.method_or_status);
        row.tone = ArrowTone::Request;
    } else {
        row.title = response_title(message.method_or_status, message.related_method);
        row.tone = response_tone(message.method_or_status);
    }
    row.offset = message_offset_text(message.offset_ms);
    return row;
}

gui::Color32 arrow_colour(ArrowTone tone, const analysis::AnalysisPalette& palette,
                          const ecomp::ThemeTokens& tokens) {
    switch (tone) {
        case ArrowTone::Request:
            return tokens.accent_strong;
        case ArrowTone::Failure:
            return palette.red;
        case ArrowTone::Success:
            break;
    }
    return palette.emerald;
}

// Falls back to the first message when nothing is selected or the id is no longer in the list; the
// result is null only for an empty list. The pointer refers into `messages` and must not outlive
// it.
const model::RtspExchangeRecord* shown_message(std::span<const model::RtspExchangeRecord> messages,
                                               const std::optional<std::string>& selected) {
    if (messages.empty()) return nullptr;
    if (selected) {
        const auto it = std::find_if(messages.begin(), messages.end(),
                                     [&](const auto& m) { return m.id == *selected; });
        if (it != messages.end()) return &*it;
    }
    return &messages.front();
}

// The list gets 37% of the split, kept between 180 and 290: a split of 600 gives 222, 400 gives
// 148 and is raised to 180, 1000 gives 370 and is cut to 290.
float message_list_default_width(float split_width) {
    const float width = 0.37F * split_width;
    if (!std::isfinite(width)) return 240.0F;
    return std::max(analysis::clamp_number(width, 180.0F, 290.0F), 48.0F);
}

}  // namespace ondrel::wire
