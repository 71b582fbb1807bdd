#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pdf/error.hpp"

namespace ondrel::pdf {

// Both styles share one font and its widths; bold is drawn as fill-and-stroke.
enum class ReportTextStyle { Regular, Bold };

// One block of a report, its texts already cleaned (sanitize_report_text).
struct ReportBlock {
    struct Heading {
        std::string text;
        std::uint8_t level = 1;  // 1..6
        friend bool operator==(const Heading&, const Heading&) = default;
    };
    struct Paragraph {
        std::string text;
        friend bool operator==(const Paragraph&, const Paragraph&) = default;
    };
    // Rows may be shorter or longer than the header list.
    struct Table {
        std::vector<std::string> headers;
        std::vector<std::vector<std::string>> rows;
        friend bool operator==(const Table&, const Table&) = default;
    };
    struct KeyValues {
        std::vector<std::pair<std::string, std::string>> pairs;
        friend bool operator==(const KeyValues&, const KeyValues&) = default;
    };

    std::variant<Heading, Paragraph, Table, KeyValues> value;
    friend bool operator==(const ReportBlock&, const ReportBlock&) = default;
};

// A printable A4 report: a title and blocks in reading order, laid out with
// fixed typography and rendered with subsets of the bundled fonts. Appending
// never fails; every failure surfaces from render().
class ReportBuilder {
  public:
    explicit ReportBuilder(std::string_view title);

    // Level 0 counts as 1, anything above 6 as 6.
    ReportBuilder& heading(std::string_view text, std::uint8_t level);
    ReportBuilder& paragraph(std::string_view text);
    ReportBuilder& key_values(const std::vector<std::pair<std::string, std::string>>& pairs);
    ReportBuilder& table(const std::vector<std::string>& headers,
                         std::vector<std::vector<std::string>> rows);

    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::vector<ReportBlock>& blocks() const { return blocks_; }

    // The bytes of a complete PDF file. Fails when a character is in no
    // report font, or when the document cannot be assembled.
    [[nodiscard]] tl::expected<std::vector<std::uint8_t>, PdfError> render() &&;

  private:
    std::string title_;
    std::vector<ReportBlock> blocks_;
};

}  // namespace ondrel::pdf
