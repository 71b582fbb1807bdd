/*
 * Measures text with an ImGui font and breaks it into rows: wrapped to a width, cut short with an
 * ellipsis, or kept as one row. The rows go into the context's shared row list and their text into
 * the shape log's pool, while the galley keeps only a start index and a count. Callers get both
 * back through rows and row_text, so a galley is usable only while those shared stores still hold
 * its entries.
 */
#include <algorithm>
#include <cstring>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "ondrel/gui/imgui_scope.hpp"

namespace ondrel::gui {

namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // "…"

float text_width(ImFont* font, float size, std::string_view text) {
    // An empty view may carry a null data pointer, so it never reaches ImGui.
    if (text.empty()) return 0.0F;
    return font->CalcTextSizeA(size, FLT_MAX, 0.0F, text.data(), text.data() + text.size()).x;
}

bool is_blank(unsigned int c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Where the row starting at `p` ends within `max_width`: after the last blank
// that still fits, so a word is never broken at its punctuation (".odsession"
// stays whole); inside the word only when a single word is wider than the
// row. Blanks at the end of a row may overhang; the caller trims them.
const char* wrap_position(ImFont* font, float scale, const char* p, const char* end,
                          float max_width) {
    float width = 0.0F;
    const char* word_break = nullptr;
    const char* at = p;
    while (at < end) {
        unsigned int c = 0;
        const int len = std::max(ImTextCharFromUtf8(&c, at, end), 1);
        const bool blank = is_blank(c);
        width += font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
        // Only a non-blank can overflow the row. With characters 10 wide and max_width 35, "ab cd"
        // reaches 40 at 'c' and is cut after the blank, while "abcdef" has no blank and is cut
        // before 'd'.
        if (blank) {
            word_break = at + len;
        } else if (width > max_width) {
            return word_break != nullptr ? word_break : at;
        }
        at += len;
    }
    return end;
}

}  // namespace

float Context::row_height(const FontId& font) const {
    const auto& entry = state_->font_entry(font, nullptr);
    // ImGui's line height is the font size.
    (void)entry;
    return font.size;
}

Galley Context::layout(std::string_view text, const FontId& font_id, TextWrap wrap,
                       float max_width) {
    auto& s = *state_;
    s.ensure_fonts();
    std::uint16_t index = 0;
    const FontEntry& entry = s.font_entry(font_id, &index);
    ImFont* font = entry.font;
    // Must outlive every use of text below, which may be pointed at it.
    std::string shown;
    if (s.note_text(text, entry, &shown)) text = shown;
    const float size = font_id.size;
    Galley g;
    g.font_size = size;
    g.row_height = size;
    g.family = font_id.family;
    g.font_index = index;
    g.first_row = static_cast<std::uint32_t>(s.rows.size());
    auto& shapes = s.shapes;
    auto add_row = [&](std::string_view row, float width) {
        GalleyRow r;
        r.text = shapes.add_text(row);
        // The rows added since first_row give this row's place: the third row at size 13 gets y
        // 26.
        r.y = static_cast<float>(s.rows.size() - g.first_row) * size;
        r.width = width;
        s.rows.push_back(r);
        g.size.x = std::max(g.size.x, width);
    };

    if (wrap == TextWrap::Wrap && max_width > 0.0F) {
        const char* p = text.data();
        const char* end = text.data() + text.size();
        while (p < end) {
            const char* line_end =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (line_end == nullptr) line_end = end;
            const char* q = p;
            // Runs at least once, so an empty line between two newlines still gets a row.
            do {
                const float scale = size / font->FontSize;
                const char* cut = wrap_position(font, scale, q, line_end, max_width);
                if (cut <= q) {
                    // Not even one character fits: take one anyway.
                    unsigned int c = 0;
                    cut = q + std::max(ImTextCharFromUtf8(&c, q, line_end), 1);
                }
                std::string_view row(q, static_cast<std::size_t>(cut - q));
                while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
                add_row(row, text_width(font, size, row));
                q = cut;
                while (q < line_end && *q == ' ') ++q;
            } while (q < line_end);
            // A newline as the last character opens one more, empty row, which the outer loop
            // would not reach.
            if (line_end < end && line_end + 1 == end) add_row({}, 0.0F);
            p = line_end + 1;
        }
        if (text.empty()) add_row({}, 0.0F);
    } else {
        const float full = text_width(font, size, text);
        if (wrap == TextWrap::Elide && full > max_width) {
            const float dots = text_width(font, size, ellipsis);
            // Negative when the ellipsis alone is too wide; then no character is kept. With
            // max_width 50, dots 10 and characters 12 wide, room is 40, three characters fit at
            // 36, and the row is 46 wide.
            const float room = max_width - dots;
            const char* p = text.data();
            const char* end = text.data() + text.size();
            float width = 0.0F;
            const char* keep = p;
            while (p < end) {
                unsigned int c = 0;
                const int len = std::max(ImTextCharFromUtf8(&c, p, end), 1);
                const float advance =
                    font->GetCharAdvance(static_cast<ImWchar>(c)) * (size / font->FontSize);
                if (width + advance > room) break;
                width += advance;
                p += len;
                keep = p;
            }
            // The kept part and the ellipsis as one run.
            const auto range = shapes.add_text(
                std::string_view(text.data(), static_cast<std::size_t>(keep - text.data())));
            // The joined range below holds only if this text lands directly behind the kept part,
            // so nothing may be added to the pool between the two calls.
            const auto tail = shapes.add_text(ellipsis);
            GalleyRow r;
            r.text = {range.offset, range.count + tail.count};
            r.width = width + dots;
            s.rows.push_back(r);
            g.size.x = r.width;
            g.elided = true;
        } else {
            // Wrap with a max_width of 0 or less also ends here, and newlines do not split the
            // text.
            add_row(text, full);
        }
    }
    g.row_count = static_cast<std::uint32_t>(s.rows.size()) - g.first_row;
    g.size.y = static_cast<float>(g.row_count) * size;
    return g;
}

// The span points into the shared list, which a later layout may move, so fetch it again instead
// of keeping it.
std::span<const GalleyRow> Context::rows(const Galley& galley) const {
    return {state_->rows.data() + galley.first_row, galley.row_count};
}

std::string_view Context::row_text(const GalleyRow& row) const {
    return state_->shapes.text(row.text);
}

}  // namespace ondrel::gui
