#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/pdf/report/builder.hpp"
#include "ondrel/pdf/report/text.hpp"
#include "report_layout_support.hpp"
#include "report_renderer.hpp"

namespace ondrel::pdf {
namespace {

using testing::content_text;
using testing::drawn_lines;
using testing::fixed_width_font;
using Lines = std::vector<std::string>;

std::u32string u32(std::string_view utf8) {
    return text::decode_utf8_code_points(utf8);
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) text::append_utf8(out, c);
    return out;
}

// "1\n2\n...\nn": a text of n one-word lines.
std::string numbered_lines(int n, std::string_view prefix = "") {
    std::string text;
    for (int i = 1; i <= n; ++i) text += fmt::format("{}{}{}", i == 1 ? "" : "\n", prefix, i);
    return text;
}

TEST(ReportText, CleanUpKeepsLineFeedsAndBlanksControls) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\tb\r\nc", "a b\nc"},
        {"x\x01y\x1Fz\x7F.", "x y z ."},
        {"\xC2\x85\xC2\x9F|\xC2\xA0", "  |\xC2\xA0"},  // C1 controls blank, NBSP stays
        {"caf\xC3\xA9 \xE4\xB8\xAD \xE2\x80\x94", "caf\xC3\xA9 \xE4\xB8\xAD \xE2\x80\x94"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitize_report_text(c.in), c.out) << c.in;
}

TEST(ReportText, WrapsWordsWithTheirTrailingSpace) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    // At size 10 every character is 5 points wide, 'W' 20.
    const struct {
        std::string text;
        float max_width;
        Lines lines;
    } cases[] = {
        {"aaa bbb ccc", 40, {"aaa bbb", "ccc"}},
        // "bbb" fits only without a space after it.
        {"aaa bbb", 35, {"aaa bbb"}},
        {"aaa bbb c", 35, {"aaa", "bbb c"}},
        // Too long for a line: broken between characters, and the next word
        // joins the last piece when it fits there.
        {"abcdefghij k", 22, {"abcd", "efgh", "ij k"}},
        {"abcdefghij klm", 22, {"abcd", "efgh", "ij", "klm"}},
        // A character wider than the line still gets a line of its own.
        {"WW", 15, {"W", "W"}},
        // Leading spaces stay, trailing ones go (only U+0020).
        {"  lead", 100, {"  lead"}},
        {"tail   ", 100, {"tail"}},
        {"nb\xC2\xA0", 100, {"nb\xC2\xA0"}},
        {"a    b", 100, {"a    b"}},
        // Every line feed breaks; empty segments are empty lines.
        {"", 100, {""}},
        {"a\n", 100, {"a", ""}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"aaaa bbbb\ncc", 30, {"aaaa", "bbbb", "cc"}},
        // Spaces that overflow a line start the next one, where they stay.
        {"aaaa     b", 25, {"aaaa", "    b"}},
    };
    for (const auto& c : cases) {
        Lines got;
        for (const auto& line : wrap_report_text(u32(c.text), fonts, 10, c.max_width))
            got.push_back(utf8(line));
        EXPECT_EQ(got, c.lines) << '"' << c.text << "\" within " << c.max_width;
    }
}

TEST(ReportBuilder, ClampsHeadingLevelsAndCleansEveryText) {
    ReportBuilder builder("T\title\r");
    builder.heading("h", 0).heading("h", 9).heading("h", 2);
    builder.paragraph("a\tb\r\nc");
    builder.key_values({{"k\x01", "v\r"}});
    builder.table({"H\t"}, {{"c\x7F", "d"}});
    EXPECT_EQ(builder.title(), "T itle");
    const std::vector<ReportBlock> expected{
        {ReportBlock::Heading{"h", 1}},          {ReportBlock::Heading{"h", 6}},
        {ReportBlock::Heading{"h", 2}},          {ReportBlock::Paragraph{"a b\nc"}},
        {ReportBlock::KeyValues{{{"k ", "v"}}}}, {ReportBlock::Table{{"H "}, {{"c ", "d"}}}},
    };
    EXPECT_EQ(builder.blocks(), expected);
}

TEST(ReportLayout, TitleAloneIsOneBoldLineAt774) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    renderer.layout_title(U"!");
    ASSERT_EQ(renderer.pages().size(), 1u);
    EXPECT_EQ(
        content_text(renderer.pages()[0]),
        "q\n0 0 0 rg\n0 0 0 RG\n0.4 w\nBT\n2 Tr\n48 774 Td\n/Latin 20 Tf\n<0002> Tj\nET\nQ\n");
    EXPECT_EQ(renderer.y(), 794 - 24 - 8);
}

TEST(ReportLayout, EmptyParagraphIsOneEmptyLine) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportBuilder builder("t");
    builder.paragraph("");
    const auto pages = layout_report(builder, fonts);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(drawn_lines(pages, fonts), (Lines{"1 48 774 B 20 t", "1 48 751.5 R - "}));
    // An empty line is drawn without font or text.
    const std::string content = content_text(pages[0]);
    EXPECT_NE(content.find("0 Tr\n48 751.5 Td\nET\nQ\n"), std::string::npos) << content;
}

TEST(ReportLayout, HeadingsTakeTheirSpaceBeforeAndWrapAt499) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportBuilder builder("t");
    builder.heading("One", 1).heading("Two", 2).heading("Six", 6);
    // 120 characters of 5.25 points (630) do not fit on a line of 499.
    builder.paragraph(std::string(60, 'a') + " " + std::string(59, 'b'));
    const auto pages = layout_report(builder, fonts);
    // Baselines: 762 - 7 - 17; 734 - 4 - 5 - 13.5; 708 - 4 - 4 - 11.5; 685 - 4 - 10.5.
    EXPECT_EQ(drawn_lines(pages, fonts),
              (Lines{"1 48 774 B 20 t", "1 48 738 B 17 One", "1 48 711.5 B 13.5 Two",
                     "1 48 688.5 B 11.5 Six", "1 48 670.5 R 10.5 " + std::string(60, 'a'),
                     "1 48 656.5 R 10.5 " + std::string(59, 'b')}));
}

TEST(ReportLayout, AParagraphEndingAtTheBottomLeavesATrailingEmptyPage) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    // After the title y is 762; 51 lines of 14 end exactly at the bottom
    // limit, and the 6 points after them no longer fit.
    for (const int lines : {50, 51}) {
        ReportBuilder builder("t");
        builder.paragraph(numbered_lines(lines));
        const auto pages = layout_report(builder, fonts);
        const auto drawn = drawn_lines(pages, fonts);
        ASSERT_EQ(drawn.size(), static_cast<std::size_t>(lines) + 1);
        EXPECT_EQ(drawn.back(), fmt::format("1 48 {} R 10.5 {}", 762 - 14 * lines + 3.5, lines));
        if (lines == 50) {
            EXPECT_EQ(pages.size(), 1u);
        } else {
            ASSERT_EQ(pages.size(), 2u);
            EXPECT_TRUE(pages[1].empty());
        }
    }
    // One more line moves to the next page instead.
    ReportBuilder builder("t");
    builder.paragraph(numbered_lines(52));
    const auto drawn = drawn_lines(layout_report(builder, fonts), fonts);
    EXPECT_EQ(drawn.back(), "2 48 783.5 R 10.5 52");
}

TEST(ReportLayout, KeyValueRowGolden) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    renderer.layout_key_values({{U"K", U"v"}});
    ASSERT_EQ(renderer.pages().size(), 1u);
    // 2 before the list, 3 before its rows, one row of 20.5, 7 after.
    EXPECT_EQ(content_text(renderer.pages()[0]),
              "q\n0.74 G\n0.5 w\n48 768.5 499 20.5 re\nS\nQ\n"
              "q\n0 0 0 rg\n0 0 0 RG\n0.17 w\nBT\n0 Tr\n52 776.5 Td\n/Latin 8.5 Tf\n<002C> Tj\n"
              "ET\nQ\n"
              "q\n0.82 G\n0.5 w\n207.68 768.5 m\n207.68 789 l\nS\nQ\n"
              "q\n0 0 0 rg\n0 0 0 RG\n0.17 w\nBT\n0 Tr\n211.68 776.5 Td\n/Latin 8.5 Tf\n"
              "<0057> Tj\nET\nQ\n");
    EXPECT_EQ(renderer.y(), 794 - 2 - 3 - 20.5 - 7);
}

TEST(ReportLayout, EmptyListsAndTables) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    renderer.layout_key_values({});
    EXPECT_EQ(renderer.y(), 794);
    renderer.layout_table({}, {});
    EXPECT_EQ(renderer.y(), 794 - 3 - 7);
    EXPECT_TRUE(renderer.pages()[0].empty());
}

TEST(ReportLayout, HeaderRowIsFilledBoldAndALongerRowWidensTheTable) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    renderer.layout_table({U"A"}, {{U"a", U"b", U"c"}});
    const auto& page = renderer.pages()[0];
    const std::string content = content_text(page);
    EXPECT_EQ(content.rfind("q\n0.93 0.95 0.98 rg\n48 770.5 499 20.5 re\nf\nQ\n", 0), 0u)
        << content;
    // Three columns of 499/3: two separators in each of the two rows.
    std::size_t separators = 0;
    for (const auto& op : page) separators += op.op == "m" ? 1 : 0;
    EXPECT_EQ(separators, 4u);
    EXPECT_EQ(drawn_lines(renderer.pages(), fonts),
              (Lines{"1 52 778.5 B 8.5 A", "1 218.33334 778.5 B - ", "1 384.6667 778.5 B - ",
                     "1 52 758 R 8.5 a", "1 218.33334 758 R 8.5 b", "1 384.6667 758 R 8.5 c"}));
}

// Pushes y down with a paragraph of n lines: y = 794 - 14 n - 6.
void fill(ReportRenderer& renderer, int lines) {
    renderer.layout_text_block(u32(numbered_lines(lines, "p")), ReportTextStyle::Regular, 10.5f, 14,
                               6);
}

TEST(ReportLayout, TableHeaderIsKeptWithItsFirstRow) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    // With 49 lines above, y is 102 (99 after the space before the table):
    // header and first row (41) fit. With 50 lines y is 85, and the header
    // alone would fit but not the row after it: both move.
    const struct {
        int lines;
        Lines table;
    } cases[] = {
        {49, {"1 52 86.5 B 8.5 Head", "1 52 66 R 8.5 row"}},
        {50, {"2 52 781.5 B 8.5 Head", "2 52 761 R 8.5 row"}},
    };
    for (const auto& c : cases) {
        ReportRenderer renderer(fonts);
        fill(renderer, c.lines);
        renderer.layout_table({U"Head"}, {{U"row"}});
        auto drawn = drawn_lines(renderer.pages(), fonts);
        drawn.erase(drawn.begin(), drawn.begin() + c.lines);
        EXPECT_EQ(drawn, c.table) << c.lines;
    }
}

TEST(ReportLayout, RowsMoveWholeToTheNextPageUnderARepeatedHeader) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    std::vector<std::vector<std::u32string>> rows;
    for (int i = 1; i <= 40; ++i) rows.push_back({u32(fmt::format("r{}", i)), U"x\ny"});
    renderer.layout_table({U"H1", U"H2"}, rows);
    // Header 20.5 from 791, rows of two lines (33): the 21st starts at 110.5
    // and ends at 77.5, where the 22nd no longer fits.
    const auto drawn = drawn_lines(renderer.pages(), fonts);
    Lines page2_start;
    for (const auto& line : drawn) {
        if (line.rfind("2 ", 0) == 0 && page2_start.size() < 4) page2_start.push_back(line);
    }
    EXPECT_EQ(page2_start, (Lines{"2 52 781.5 B 8.5 H1", "2 301.5 781.5 B 8.5 H2",
                                  "2 52 761 R 8.5 r22", "2 301.5 761 R 8.5 x"}));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "1 52 98 R 8.5 r21"), drawn.end());
    EXPECT_EQ(renderer.pages().size(), 2u);
    EXPECT_EQ(renderer.y(), 773.5f - 19 * 33 - 7);
}

TEST(ReportLayout, ARowTallerThanAPageIsSlicedUnderTheRepeatedHeader) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    renderer.layout_table({U"Head"}, {{u32(numbered_lines(80))}, {U"after"}});
    const auto drawn = drawn_lines(renderer.pages(), fonts);
    // Page 1: header, then floor((770.5 - 56) / 12.5) = 57 lines; page 2:
    // the header again and the 23 lines left, then the next row.
    ASSERT_EQ(drawn.size(), 1u + 57u + 1u + 23u + 1u);
    EXPECT_EQ(drawn[0], "1 52 778.5 B 8.5 Head");
    EXPECT_EQ(drawn[1], "1 52 758 R 8.5 1");
    EXPECT_EQ(drawn[57], "1 52 58 R 8.5 57");
    EXPECT_EQ(drawn[58], "2 52 781.5 B 8.5 Head");
    EXPECT_EQ(drawn[59], "2 52 761 R 8.5 58");
    EXPECT_EQ(drawn[81], "2 52 486 R 8.5 80");
    EXPECT_EQ(drawn[82], "2 52 465.5 R 8.5 after");
    // The slices' borders: 57 lines (720.5 high) and 23 lines (295.5).
    const std::string page1 = content_text(renderer.pages()[0]);
    EXPECT_NE(page1.find("48 50 499 720.5 re\nS\n"), std::string::npos) << page1;
    const std::string page2 = content_text(renderer.pages()[1]);
    EXPECT_NE(page2.find("48 478 499 295.5 re\nS\n"), std::string::npos) << page2;
}

TEST(ReportLayout, AHeaderTallerThanAPageIsDrawnOnceAndNeverRepeated) {
    const std::vector<EmbeddedReportFont> fonts{fixed_width_font()};
    ReportRenderer renderer(fonts);
    std::vector<std::vector<std::u32string>> rows;
    for (int i = 1; i <= 40; ++i) rows.push_back({u32(fmt::format("r{}", i))});
    // 60 header lines: 758 + 20.5 > 746.
    renderer.layout_table({u32(numbered_lines(60, "h"))}, rows);
    const auto drawn = drawn_lines(renderer.pages(), fonts);
    ASSERT_EQ(renderer.pages().size(), 3u);
    // 58 header lines on page 1 (from 791), 2 on page 2 (59 fit there).
    EXPECT_EQ(drawn[57], "1 52 66 B 8.5 h58");
    EXPECT_EQ(drawn[58], "2 52 781.5 B 8.5 h59");
    EXPECT_EQ(drawn[59], "2 52 769 B 8.5 h60");
    EXPECT_EQ(drawn[60], "2 52 748.5 R 8.5 r1");
    std::size_t headers = 0;
    for (const auto& line : drawn) headers += line.find(" B ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(headers, 60u);
    // Rows follow without a header: r34 ends page 2 at 64, where no line
    // fits any more, and r35 opens page 3 with no header above it.
    EXPECT_EQ(drawn[93], "2 52 72 R 8.5 r34");
    EXPECT_EQ(drawn[94], "3 52 781.5 R 8.5 r35");
}

}  // namespace
}  // namespace ondrel::pdf
