/*
 * Picks single values out of a raw RTSP message without parsing all of it. Each lookup decodes the
 * bytes, walks the lines with for_each_line until its visitor returns false, and copies the result
 * out before the decoded text is destroyed.
 */
#include "ondrel/rtsp/raw_message.hpp"

#include <ondrel/text/ascii.hpp>
#include <ondrel/text/utf8.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::rtsp {
namespace {

// Lines split after each LF, with that LF and one CR before it removed.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
    // A text ending in LF gives no extra empty line at the end. A last piece without LF is still
    // visited, and keeps its CR if it has one.
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!visit(line)) return;
        if (lf == std::string_view::npos) return;
        text.remove_prefix(lf + 1);
    }
}

std::optional<std::string> first_line_word(std::span<const std::uint8_t> bytes, std::size_t index) {
    // Only the first line matters; decode no more than it.
    std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The LF is kept in the cut so that for_each_line also strips the CR before it.
    const std::size_t lf = chars.find('\n');
    const std::string text =
        text::decode_utf8_lossy(chars.substr(0, lf == std::string_view::npos ? lf : lf + 1));
    std::optional<std::string> word;
    for_each_line(text, [&](std::string_view line) {
        const auto words = text::split_white_space(line);
        if (words.size() > index) word = std::string(words[index]);
        // Stops after the first line. If that has too few words, the result stays empty.
        return false;
    });
    return word;
}

}  // namespace

// The first line whose trimmed name matches, ignoring case, wins. Lines without a colon are passed
// over.
std::optional<std::string> raw_header_value(std::span<const std::uint8_t> bytes,
                                            std::string_view name) {
    const std::string text = text::decode_utf8_lossy(bytes);
    std::optional<std::string> value;
    for_each_line(text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        if (!text::equals_ignore_ascii_case(text::trim(line.substr(0, colon)), name)) return true;
        value = std::string(text::trim(line.substr(colon + 1)));
        return false;
    });
    return value;
}

std::optional<std::string> request_line_method(std::span<const std::uint8_t> bytes) {
    return first_line_word(bytes, 0);
}

std::optional<std::string> request_line_url(std::span<const std::uint8_t> bytes) {
    return first_line_word(bytes, 1);
}

}  // namespace ondrel::rtsp
