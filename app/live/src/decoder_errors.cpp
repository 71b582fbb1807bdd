/*
 * Reduces ffmpeg's error output to one short text for a tile. FirstLineCollector takes the output
 * in chunks of any size and keeps one line; classify_decoder_error matches such a line against a
 * table of known failures, and passes on an unmatched one with its log contexts removed and its
 * URLs sanitized. finish() belongs after the last feed(), because it closes a final line that had
 * no newline.
 */
#include "ondrel/live/decoder_errors.hpp"

#include <array>

#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::live {

namespace {

// Needles must be lower-case, since they are searched in a lower-cased copy of the line.
struct ErrorRow {
    std::array<std::string_view, 2> needles;  // an empty needle matches nothing
    std::string_view text;
    bool fatal;
};

// Searched in this order; the first row with a matching needle wins.
constexpr std::array<ErrorRow, 5> kErrorRows = {{
    {{"401 unauthorized", "authorization failed"},
     "401 Unauthorized \u2014 check username & password",
     true},
    {{"403 forbidden", ""}, "403 Forbidden \u2014 camera rejected access", true},
    {{"404 not found", "stream not found"},
     "404 Not Found \u2014 verify vendor RTSP stream path",
     true},
    {{"connection refused", ""}, "Connection refused \u2014 verify camera IP & RTSP port", false},
    {{"timed out", "timeout"},
     "Connection timed out \u2014 check LAN route or try Diagnose",
     false},
}};

std::string_view trim_url_marks(std::string_view piece) {
    constexpr std::string_view marks = "\"',:";
    const auto first = piece.find_first_not_of(marks);
    if (first == std::string_view::npos) return {};
    const auto last = piece.find_last_not_of(marks);
    return piece.substr(first, last - first + 1);
}

// ffmpeg puts the log context of a message before it, as many times as it
// nests: "[rtsp @ 0x55e5c0a1b2c0] ". Shown to a user it is only noise.
std::string_view drop_log_context(std::string_view line) {
    std::string_view rest = line;
    while (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) break;
        const std::string_view inside = rest.substr(1, close - 1);
        const auto at = inside.rfind(" @ 0x");
        // The last " @ 0x" counts, and a name must precede it: "rtsp @ 0x55e5" gives at = 4 and
        // the address "55e5". Other bracketed text, such as "[error]", stays.
        if (at == 0 || at == std::string_view::npos) break;
        const std::string_view address = inside.substr(at + 5);
        if (address.empty() ||
            address.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
            break;
        }
        const std::string_view after = rest.substr(close + 1);
        // Text glued to the bracket means it was no context prefix.
        if (!after.empty() && text::trim_start(after).size() == after.size()) break;
        rest = text::trim_start(after);
    }
    // A line of nothing but contexts is returned whole, so that the message is not lost.
    return rest.empty() ? line : rest;
}

// Drops a UTF-8 sequence that the length cap cut in two.
void drop_cut_sequence(std::string& line) {
    std::size_t back = 0;
    while (back < 4 && back < line.size() &&
           (static_cast<unsigned char>(line[line.size() - 1 - back]) & 0xC0) == 0x80) {
        ++back;
    }
    // Empty, or continuation bytes only: there is no lead byte, and the subtraction below would
    // wrap around.
    if (back == line.size()) return;
    const std::size_t lead = line.size() - 1 - back;
    // A dash (E2 80 94) cut after E2 80 has back = 1 and its lead at E2; the incomplete sequence
    // goes, a complete one stays.
    if (static_cast<unsigned char>(line[lead]) >= 0xC0 &&
        text::utf8_sequence_length(line, lead) == 0) {
        line.resize(lead);
    }
}

}  // namespace

DecoderFailure classify_decoder_error(std::string_view line) {
    const std::string lower = text::to_ascii_lower(line);
    for (const auto& row : kErrorRows) {
        for (const auto needle : row.needles) {
            if (!needle.empty() && lower.find(needle) != std::string::npos) {
                return {std::string(row.text), row.fatal};
            }
        }
    }
    // The rows above read the raw line; only the text shown loses the context.
    return {collapse_whitespace(drop_log_context(line)), false};
}

std::string collapse_whitespace(std::string_view line) {
    std::string out;
    for (const auto piece : text::split_white_space(line)) {
        if (!out.empty()) out += ' ';
        // Any URL, not only rtsp://: ffmpeg may echo a redirect with the
        // same credentials.
        if (piece.find("://") != std::string_view::npos) {
            out += rtsp::sanitize_url(trim_url_marks(piece));
        } else {
            out += piece;
        }
    }
    return out;
}

void FirstLineCollector::feed(std::span<const std::byte> bytes) {
    feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void FirstLineCollector::feed(std::string_view bytes) {
    while (!found_ && !bytes.empty()) {
        const auto newline = bytes.find('\n');
        const auto piece = bytes.substr(0, newline);
        if (!overflow_) {
            // line_ never exceeds the cap, so this cannot wrap around. A line of exactly 1024
            // bytes fits without overflow.
            const std::size_t room = kMaxLineBytes - line_.size();
            line_.append(piece.substr(0, room));
            if (piece.size() > room) overflow_ = true;
        }
        if (newline == std::string_view::npos) return;
        end_line();
        bytes.remove_prefix(newline + 1);
    }
}

void FirstLineCollector::end_line() {
    // Done before trimming, while the cut is still at the end; a half character left there would
    // make finish() reject the whole line.
    if (overflow_) drop_cut_sequence(line_);
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    const auto trimmed = text::trim(line_);
    // A blank line resets the state, so the search goes on with the next line and its full 1024
    // bytes.
    if (trimmed.empty()) {
        line_.clear();
        overflow_ = false;
        return;
    }
    line_ = std::string(trimmed);
    found_ = true;
}

std::optional<std::string> FirstLineCollector::finish() {
    if (!found_) end_line();
    if (!found_ || !text::is_valid_utf8(line_)) return std::nullopt;
    return line_;
}

}  // namespace ondrel::live
