/*
 * Builds a synthetic font and replays recorded page operations back into readable lines.
 * drawn_lines inverts the fonts' character-to-code maps, then follows the text operators of a
 * page, remembering position, style, font and size until the end of a text object yields one line.
 * Borders and fills are ignored there; content_text gives the exact content stream for checking
 * them.
 */
#pragma once

// Fixed-width fonts and a reader of the renderer's operations, so that the
// layout tests can state positions in round figures.
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <ondrel/text/number_format.hpp>
#include <ondrel/text/utf8.hpp>

#include "ondrel/pdf/report/document_objects.hpp"
#include "ondrel/pdf/report/font.hpp"

namespace ondrel::pdf::testing {

// Printable ASCII, every character half an em wide except 'W' (two em).
inline EmbeddedReportFont fixed_width_font() {
    EmbeddedReportFont font;
    font.key = "Latin";
    font.base_font = "AAAAAA+Fixed";
    std::uint16_t code = 0;
    // Codes run from 1 for the space, so a character's code is its value minus 0x1F: K, 0x4B, gets
    // 0x2C.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        ++code;
        font.glyphs[c] = ReportGlyph{c == U'W' ? 2000 : 500, code, code};
    }
    // Braces evaluate from left to right, so the glyph id already sees the incremented code, 96.
    font.glyphs[U'\u00A0'] = ReportGlyph{500, ++code, code};
    return font;
}

inline double operand(const Object& object) {
    if (const auto* real = object.get<Real>()) return real->value;
    return static_cast<double>(*object.get<std::int64_t>());
}

inline std::string figure(double value) {
    return text::format_shortest(value);
}

// One line per drawn text line: "page x y R|B size text", pages from 1.
inline std::vector<std::string> drawn_lines(const std::vector<PageOperations>& pages,
                                            const std::vector<EmbeddedReportFont>& fonts) {
    std::map<std::string, std::map<std::uint16_t, char32_t>> by_code;
    for (const auto& font : fonts) {
        for (const auto& [c, glyph] : font.glyphs) by_code[font.key][glyph.code] = c;
    }
    std::vector<std::string> out;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string position;
        std::string style;
        std::string size;
        std::string key;
        std::string line;
        for (const auto& op : pages[p]) {
            if (op.op == "Tr") {
                // Mode 2 fills and strokes, which thickens the letters and serves as bold.
                style = operand(op.operands[0]) == 2 ? "B" : "R";
            } else if (op.op == "Td") {
                position = figure(operand(op.operands[0])) + " " + figure(operand(op.operands[1]));
            } else if (op.op == "Tf") {
                key = op.operands[0].get<Name>()->value;
                size = figure(operand(op.operands[1]));
            } else if (op.op == "Tj") {
                const std::string& bytes = op.operands[0].get<String>()->bytes;
                for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                    // The casts keep bytes above 0x7F from being sign-extended into the other half
                    // of the code.
                    const auto code =
                        static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                                   static_cast<unsigned char>(bytes[i + 1]));
                    // at throws for a code the current font does not define, so a wrong font key
                    // or code stops the test.
                    text::append_utf8(line, by_code[key].at(code));
                }
            } else if (op.op == "ET") {
                out.push_back(fmt::format("{} {} {} {} {}", p + 1, position, style,
                                          size.empty() ? "-" : size, line));
                // Cleared after each text object, so an empty line shows - instead of the size
                // before it.
                size.clear();
                line.clear();
            }
        }
    }
    return out;
}

// The content stream of a page as text.
inline std::string content_text(const PageOperations& page) {
    const auto bytes = encode_content(page).value();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace ondrel::pdf::testing
