// Whole reports rendered with the bundled fonts and read back by poppler and qpdf.
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ondrel/pdf/report/builder.hpp"
#include "ondrel/pdf/report/text.hpp"
#include "ondrel/text/utf8.hpp"
#include "pdf_tools.hpp"
#include "report_layout_support.hpp"
#include "report_renderer.hpp"

namespace ondrel::pdf {
namespace {

using testing::pdffonts_rows;
using testing::quoted;
using testing::run_tool;

std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // pdftotext ends a page with a form feed, which comes out as a line of its own after the
        // last newline: "a\n\n\f" gives just "a".
        if (!line.empty() && line != "\f") lines.push_back(line);
    }
    return lines;
}

std::string page_text(const std::filesystem::path& path, int page) {
    // The same number as first and last page limits the output to that page, and the final "-"
    // sends it to standard output.
    return run_tool(fmt::format("pdftotext -enc UTF-8 -f {} -l {} {} -", page, page, quoted(path)))
        .output;
}

// Takes the builder by value because rendering consumes it; callers move theirs in and must not
// use it afterwards. A failed render is recorded with its description and yields no bytes, so the
// calling test carries on.
std::vector<std::uint8_t> render(ReportBuilder builder) {
    auto bytes = std::move(builder).render();
    EXPECT_TRUE(bytes.has_value()) << describe(bytes.error());
    return bytes.value_or(std::vector<std::uint8_t>{});
}

void expect_clean(const std::filesystem::path& path) {
    const auto check = run_tool("qpdf --check " + quoted(path));
    EXPECT_EQ(check.status, 0) << check.output;
    // Searched as well as the exit status, so a run that exits with 0 but prints a warning still
    // fails.
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

constexpr std::string_view kLongParagraph =
    "Root Cause: the camera answered SETUP over UDP but no RTP packet arrived within the "
    "capture window, while the same stream over TCP interleaved delivered 1,240 packets "
    "\xC2\xB7 a firewall or NAT between client and camera most likely drops the inbound UDP "
    "ports. Recommended Next Action: allow UDP 5000-5100 or keep TCP interleaved.";

TEST(ReportRender, AWrappedParagraphReadsBackLineByLineAtFullWidth) {
    ReportBuilder builder("Wrap \xE2\x80\x94 test");
    builder.paragraph(kLongParagraph);
    const auto path = testing::write_temp_pdf(render(std::move(builder)), "wrap");
    expect_clean(path);

    // The lines as the layout breaks them with Inter's widths at 10.5 points.
    std::set<char32_t> chars{U' '};
    const std::u32string text = text::decode_utf8_code_points(kLongParagraph);
    // Only the paragraph is measured below, so the title's characters need not be in this set.
    chars.insert(text.begin(), text.end());
    const auto fonts = load_report_font(chars).value();
    const auto lines = wrap_report_text(text, fonts, 10.5f, 499);
    // With three lines or more, the check that the next word would not fit runs at least twice.
    ASSERT_GE(lines.size(), 3u);
    // The title is drawn above the paragraph, so it is the first line read back.
    std::vector<std::string> expected{"Wrap \xE2\x80\x94 test"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line;
        for (const char32_t c : lines[i]) text::append_utf8(line, c);
        expected.push_back(line);
        // Each line is as full as it can be: it fits, and the next word would not.
        EXPECT_LE(report_text_width(lines[i], fonts, 10.5f), 499.0f) << line;
        // The last line has no following word and is only checked for fitting.
        if (i + 1 < lines.size()) {
            // Joins this line, a space and the first word of the next line. If the next line is a
            // single word, find returns npos and substr takes all of it.
            std::u32string longer =
                lines[i] + U" " + lines[i + 1].substr(0, lines[i + 1].find(U' '));
            EXPECT_GT(report_text_width(longer, fonts, 10.5f), 499.0f) << line;
        }
    }
    // Comparing the whole list also catches a lost, repeated or reordered line, and a paragraph
    // that runs past page 1.
    EXPECT_EQ(text_lines(page_text(path, 1)), expected);
}

TEST(ReportRender, ATableSlicedOverPagesRepeatsItsHeader) {
    ReportBuilder builder("Slices");
    builder.heading("Diagnostic Findings", 2);
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 70; ++i) {
        rows.push_back({fmt::format("Warning / TRANSPORT {}", i), "Loss burst", "Jitter", "Fix"});
    }
    builder.table({"Boundary", "Finding", "Root Cause", "Suggested Fix"}, rows);
    const auto path = testing::write_temp_pdf(render(std::move(builder)), "slices");
    expect_clean(path);
    const int pages = std::stoi(testing::pdfinfo_fields(path).at("Pages"));
    ASSERT_GE(pages, 2);
    std::vector<std::string> texts;
    for (int p = 1; p <= pages; ++p) {
        // Joining drops the newline after the last line, so one is put back; the row search below
        // relies on every line ending in one.
        texts.push_back(fmt::format("{}\n", fmt::join(text_lines(page_text(path, p)), "\n")));
    }
    EXPECT_EQ(texts[0].find("Slices\nDiagnostic Findings\nBoundary"), 0u) << texts[0];
    // Every continuation starts with the header; every row is on one page.
    for (int p = 1; p < pages; ++p) EXPECT_EQ(texts[p].find("Boundary"), 0u) << texts[p];
    for (int i = 1; i <= 70; ++i) {
        int seen = 0;
        for (const auto& text : texts) {
            // The newline in the pattern keeps row 1 from matching "TRANSPORT 10" to "TRANSPORT
            // 19". Each page adds at most 1, so a sum of 1 means the row is on exactly one page,
            // neither lost nor repeated at a break.
            seen += text.find(fmt::format("TRANSPORT {}\n", i)) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(seen, 1) << i;
    }
}

TEST(ReportRender, ADocumentCanEndWithAnEmptyPage) {
    ReportBuilder builder("t");
    std::string text = "1";
    // Gives one paragraph of 51 forced lines, "1" to "51", which together with the title exactly
    // fills the first page.
    for (int i = 2; i <= 51; ++i) text += fmt::format("\n{}", i);
    builder.paragraph(text);
    const auto path = testing::write_temp_pdf(render(std::move(builder)), "trailing");
    expect_clean(path);
    EXPECT_EQ(testing::pdfinfo_fields(path).at("Pages"), "2");
    EXPECT_TRUE(text_lines(page_text(path, 2)).empty());
    // The last number is still on page 1, so page 2 is empty without any text having been lost.
    EXPECT_EQ(text_lines(page_text(path, 1)).back(), "51");
}

TEST(ReportRender, OneLatinFontForAsciiAndACjkFallbackRunWhenNeeded) {
    {
        ReportBuilder builder("Plain \xE2\x80\x94 ASCII");
        builder.key_values({{"Product", "Ondrel v1.0.8"}});
        const auto path = testing::write_temp_pdf(render(std::move(builder)), "latin");
        const auto fonts = pdffonts_rows(path);
        // A single row shows that the CJK font is left out when no character needs it; the dash in
        // the title is not ASCII but still comes from the Latin font.
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_TRUE(testing::is_subset_name(fonts[0].name, "Inter")) << fonts[0].name;
        EXPECT_EQ(fonts[0].type, "CID TrueType");
        const auto info = testing::pdfinfo_fields(path);
        EXPECT_EQ(info.at("Title"), "Plain \xE2\x80\x94 ASCII");
        EXPECT_EQ(info.at("Creator"), "pdf-core");
        EXPECT_EQ(info.at("Producer"), "pdf-core report builder");
    }
    // A line mixing scripts is drawn as one run per font.
    const std::string mixed = "Camera \xE5\x89\x8D\xE9\x97\xA8 OK";
    ReportBuilder builder("t");
    builder.paragraph(mixed);
    // These fonts serve the whole layout, so the set needs the title's "t" as well as the
    // paragraph's characters.
    std::set<char32_t> chars{U' ', U't'};
    for (const char32_t c : text::decode_utf8_code_points(mixed)) chars.insert(c);
    const auto loaded = load_report_font(chars).value();
    // Has to come before the render below, which moves the builder away.
    const auto pages = layout_report(builder, loaded);
    std::vector<std::string> fonts_used;
    for (const auto& op : pages[0]) {
        // The first operand of Tf is the font's resource name, so this records the font of each
        // run in drawing order.
        if (op.op == "Tf") fonts_used.push_back(op.operands[0].get<Name>()->value);
    }
    // The first "Latin" is the title; the paragraph then gives "Camera ", the two CJK characters
    // and " OK".
    EXPECT_EQ(fonts_used, (std::vector<std::string>{"Latin", "Latin", "CJK", "Latin"}));
    const auto path = testing::write_temp_pdf(render(std::move(builder)), "mixed");
    expect_clean(path);
    // Four font selections, yet two embedded fonts: runs in the same script share one.
    EXPECT_EQ(pdffonts_rows(path).size(), 2u);
    // The line reads back in one piece, with its spaces, although three runs draw it.
    EXPECT_NE(page_text(path, 1).find(mixed), std::string::npos);
}

TEST(ReportRender, ACharacterNoFontHasFailsTheWholeReport) {
    // The bytes F0 9F 98 80 are U+1F600, the code point named in the error. It stands only in the
    // title, so the valid paragraph does not save the report.
    ReportBuilder builder("clip \xF0\x9F\x98\x80.pcap");
    builder.paragraph("fine");
    const auto bytes = std::move(builder).render();
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(describe(bytes.error()), "report font does not contain U+1F600");
}

}  // namespace
}  // namespace ondrel::pdf
