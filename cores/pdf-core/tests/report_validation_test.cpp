// Report documents checked by the real tools a reader's viewer is built on.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pdf_tools.hpp"
#include "report_pdf.hpp"

namespace ondrel::pdf {
namespace {

using testing::is_subset_name;
using testing::pdffonts_rows;
using testing::quoted;
using testing::run_tool;

// Renders the first page in grey and counts the dark pixels.
std::size_t dark_pixels(const std::filesystem::path& path) {
    const auto out = path.parent_path() / "page";
    // With -singlefile no page number is added to the name, so the image is page.pgm beside the
    // PDF. At 40 dots per inch an A4 page is about 331 by 468 pixels.
    const auto rendered =
        run_tool("pdftoppm -r 40 -gray -singlefile " + quoted(path) + " " + quoted(out));
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    std::ifstream in(out.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    // Extraction stops before the single white-space byte that ends the header. Unless it is
    // skipped, that byte counts as a dark pixel and every later one is read a place late.
    in.get();
    std::size_t dark = 0;
    for (int i = 0; i < width * height; ++i) {
        // Grey runs from 0 for black to 255 for white, so this counts the darker half.
        if (in.get() < 128) ++dark;
    }
    return dark;
}

// The stem names the temporary file, labels failures and selects the blank-page check at the end
// of the test.
struct Case {
    std::string stem;
    std::string title;
    std::vector<std::string> lines;
    std::vector<std::string> font_names;  // PostScript names, in listing order
};

TEST(ReportValidation, QpdfPopplerAndRenderingAgree) {
    const std::string latin_cjk_title =
        "Ondrel Proof Report \xE2\x80\x94 Caf\xC3\xA9 \xE6\xB5\x8B\xE8\xAF\x95";
    // The literal is split after \xC3\x97 because a hex escape takes in every hex digit that
    // follows, and "1080" would become part of it.
    const std::vector<Case> cases = {
        {"latin",
         latin_cjk_title,
         {"Executive Diagnostic Verdict", "RTP Telemetry: 1200 pkts \xC2\xB7 3 lost (0.25%)",
          "Resolution 1920\xC3\x97"
          "1080 \xE2\x80\x94 (parens) \\ back"},
         {"Inter", "NotoSansCJKsc-Regular"}},
        {"latin-cjk",
         latin_cjk_title,
         {"Camera \xE5\x89\x8D\xE9\x97\xA8\xE6\x91\x84\xE5\x83\x8F\xE5\xA4\xB4 OK",
          "\xE7\xBD\x91\xE7\xBB\x9C\xE4\xB8\xA2\xE5\x8C\x85 3 lost"},
         {"Inter", "NotoSansCJKsc-Regular"}},
        {"space-only", " ", {" "}, {"Inter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        // The title's CJK characters pull in the CJK font even for a Latin page.
        const auto bytes = testing::text_pdf(c.lines, c.title);
        // text_pdf returns no bytes when the info dictionary cannot be written.
        ASSERT_FALSE(bytes.empty());
        const auto path = testing::write_temp_pdf(bytes, c.stem);

        const auto check = run_tool("qpdf --check " + quoted(path));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
            << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;

        const auto fonts = pdffonts_rows(path);
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(fonts.size(), c.font_names.size());
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            EXPECT_TRUE(is_subset_name(fonts[i].name, c.font_names[i])) << fonts[i].name;
            EXPECT_TRUE(fonts[i].embedded && fonts[i].subset && fonts[i].unicode) << fonts[i].name;
            EXPECT_EQ(fonts[i].encoding, "Custom");  // the embedded encoding CMap
        }

        const auto text = run_tool("pdftotext -layout -enc UTF-8 " + quoted(path) + " -");
        EXPECT_EQ(text.status, 0);
        for (const auto& line : c.lines) {
            // A lone space leaves nothing dependable to find in the extracted text.
            if (line == " ") continue;
            EXPECT_NE(text.output.find(line), std::string::npos) << text.output;
        }

        const auto info = testing::pdfinfo_fields(path);
        // A title of one space is expected to read back as empty.
        EXPECT_EQ(info.at("Title"), c.title == " " ? "" : c.title);
        EXPECT_EQ(info.at("Creator"), "pdf-core");
        EXPECT_EQ(info.at("Producer"), "pdf-core report builder");
        EXPECT_EQ(info.at("Page size"), "595 x 842 pts (A4)");
        EXPECT_EQ(info.at("PDF version"), "1.5");
        // text_pdf sets only the title, creator and producer, so a date here would have been added
        // while the document was built.
        EXPECT_FALSE(info.contains("CreationDate"));
        EXPECT_FALSE(info.contains("ModDate"));

        const std::size_t dark = dark_pixels(path);
        if (c.stem == "space-only") {
            // A space must leave no mark; a box drawn for a missing glyph would show up here.
            EXPECT_EQ(dark, 0u);
        } else {
            // Text extraction works from character codes and would pass even if the glyphs were
            // blank, so this checks that they are really painted.
            EXPECT_GT(dark, 100u);
        }
    }
}

}  // namespace
}  // namespace ondrel::pdf
