/*
 * Cleans raw report text and breaks it into lines that fit a given width. Line feeds survive
 * cleaning and are the hard breaks of wrap_report_text, which hands each piece to a greedy wrapper
 * measuring with the glyph widths of the embedded fonts. Characters without a glyph throw, so the
 * fonts must be loaded from the same text beforehand.
 */
#include <stdexcept>

#include <ondrel/text/utf8.hpp>

#include "ondrel/pdf/report/text.hpp"

namespace ondrel::pdf {
namespace {

float character_width(std::span<const EmbeddedReportFont> fonts, char32_t c, float size) {
    const ReportGlyph* glyph = find_report_glyph(fonts, c);
    if (glyph == nullptr) {
        throw std::logic_error("all report characters are validated before layout");
    }
    // Stored widths are thousandths of an em: a width of 600 at size 10 measures 6 points.
    return static_cast<float>(glyph->width) * size / 1000.0f;
}

void emit_line(std::vector<std::u32string>& lines, std::u32string& buffer) {
    std::u32string line = std::move(buffer);
    while (!line.empty() && line.back() == U' ') line.pop_back();
    lines.push_back(std::move(line));
    // A moved-from string has unspecified contents, so it is cleared before the next line is
    // collected.
    buffer.clear();
}

void wrap_segment(std::u32string_view segment, std::span<const EmbeddedReportFont> fonts,
                  float size, float max_width, std::vector<std::u32string>& lines) {
    std::u32string buffer;
    float width = 0;
    std::size_t at = 0;
    while (at < segment.size()) {
        const std::size_t space = segment.find(U' ', at);
        const std::size_t end = space == std::u32string_view::npos ? segment.size() : space + 1;
        const std::u32string_view word = segment.substr(at, end - at);
        at = end;
        // Each word carries its trailing space, which counts here. With 6-point characters and a
        // limit of 20, "ab " takes 18 and "cd" would reach 30, so the lines are "ab" and "cd".
        if (!buffer.empty() && width + report_text_width(word, fonts, size) > max_width) {
            emit_line(lines, buffer);
            width = 0;
        }
        for (const char32_t c : word) {
            const float w = character_width(fonts, c, size);
            // Splits words wider than a line. The empty check lets a single character exceed the
            // limit, so each line holds at least one.
            if (!buffer.empty() && width + w > max_width) {
                emit_line(lines, buffer);
                width = 0;
            }
            buffer.push_back(c);
            width += w;
        }
    }
    // Also runs for an empty segment, so a blank line keeps its place.
    emit_line(lines, buffer);
}

}  // namespace

std::string sanitize_report_text(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const auto [c, length] = text::decode_char(raw, i);
        if (c == U'\n') {
            out += '\n';
        } else if (c == U'\r') {
            // dropped: a CR LF pair is one break
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            // Tabs and other control characters become one space each.
            out += ' ';
        } else if (c == U'\uFFFD') {
            // Written anew instead of copied, so the output holds its proper UTF-8 form whatever
            // input bytes decoded to it.
            text::append_utf8(out, c);
        } else {
            out.append(raw, i, length);
        }
        i += length;
    }
    return out;
}

float report_text_width(std::u32string_view text, std::span<const EmbeddedReportFont> fonts,
                        float size) {
    float width = 0;
    for (const char32_t c : text) width += character_width(fonts, c, size);
    return width;
}

// The result is never empty: n line feeds give at least n + 1 lines, and a trailing feed adds an
// empty last one.
std::vector<std::u32string> wrap_report_text(std::u32string_view text,
                                             std::span<const EmbeddedReportFont> fonts, float size,
                                             float max_width) {
    std::vector<std::u32string> lines;
    std::size_t at = 0;
    while (true) {
        const std::size_t feed = text.find(U'\n', at);
        if (feed == std::u32string_view::npos) {
            wrap_segment(text.substr(at), fonts, size, max_width, lines);
            return lines;
        }
        wrap_segment(text.substr(at, feed - at), fonts, size, max_width, lines);
        at = feed + 1;
    }
}

}  // namespace ondrel::pdf
