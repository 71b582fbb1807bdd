/*
 * Pins down how filter extensions, filters and titles of a dialog request are cleaned and refused.
 * Extensions are trimmed, lose their leading dots and become lower case; with_filter builds on the
 * same rules and either stores a complete filter or changes nothing. Errors carry the text as the
 * caller gave it, so that it can be shown back.
 */
#include "ondrel/platform/dialog_request.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ondrel::platform {
namespace {

TEST(NormalizeFilterExtension, AcceptsAndNormalises) {
    const struct {
        std::string_view given;
        // Trimming covers Unicode spaces too: the third case starts with a no-break space and a
        // tab and ends with an ideographic space.
        std::string_view expected;
    } cases[] = {
        {" .PNG ", "png"},        {"..pcap", "pcap"}, {"\u00a0\tOdSession\u3000", "odsession"},
        {"tar-gz_2", "tar-gz_2"}, {"H265", "h265"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_filter_extension(c.given), std::string(c.expected)) << c.given;
    }
}

TEST(NormalizeFilterExtension, RefusesWithTheTextAsGiven) {
    // "a.b" shows that only leading dots are dropped, and the é in the sixth case that letters
    // outside ASCII are refused.
    for (const std::string_view given : {".", "   ", "", " . ", "p!ng", "p\xc3\xa9g", "a.b", "*"}) {
        const auto result = normalize_filter_extension(given);
        ASSERT_FALSE(result) << given;
        // The error holds the untrimmed input: " . " comes back with both spaces.
        EXPECT_EQ(result.error(),
                  (FilterError{FilterErrorKind::InvalidExtension, std::string(given)}));
    }
}

TEST(DialogRequestFilter, ValidatesLabelFirstThenExtensions) {
    const struct {
        std::string_view label;
        std::vector<std::string_view> extensions;
        // In the first case label and extension are both bad and the label wins. In the last one
        // the first bad extension is reported, not the "?" after it.
        FilterError expected;
    } cases[] = {
        {"  ", {"p!ng"}, {FilterErrorKind::EmptyLabel, ""}},
        {"Images", {}, {FilterErrorKind::EmptyExtensions, ""}},
        {"Images", {"png", " .J!PG", "?"}, {FilterErrorKind::InvalidExtension, " .J!PG"}},
    };
    for (const auto& c : cases) {
        DialogRequest request;
        const auto result = request.with_filter(c.label, c.extensions);
        ASSERT_FALSE(result) << c.label;
        EXPECT_EQ(result.error(), c.expected);
        // The valid "png" before the bad entry must not leave a half-built filter behind.
        EXPECT_TRUE(request.filters.empty());
    }
}

TEST(DialogRequestFilter, StoresTrimmedLabelAndSortedUniqueExtensions) {
    DialogRequest request;
    // Three spellings of one extension, which collapse to a single "png".
    const std::vector<std::string_view> images = {"png", "PNG", ".png"};
    const std::vector<std::string_view> captures = {"pcap", "pcapng", "cap", "odsession"};
    ASSERT_TRUE(request.with_filter(" PNG Image ", images));
    ASSERT_TRUE(request.with_filter("Captures", captures));
    // Takes a finished filter, which is appended after the two validated ones.
    request.push_filter({"Raw", {"bin"}});
    EXPECT_EQ(request.filters,
              (std::vector<FileFilter>{{"PNG Image", {"png"}},
                                       {"Captures", {"cap", "odsession", "pcap", "pcapng"}},
                                       {"Raw", {"bin"}}}));
}

TEST(DialogRequestTitle, BlankLeavesItUnsetOtherTextIsKeptAsIs) {
    DialogRequest request;
    // The em space counts as blank as well.
    request.with_title(" \t\u2003");
    EXPECT_FALSE(request.title);
    // Unlike a filter's label, a title with visible text keeps its outer spaces.
    request.with_title("  Save Camera Snapshot  ");
    EXPECT_EQ(request.title, "  Save Camera Snapshot  ");
    // A blank title also clears one set earlier.
    request.with_title("");
    EXPECT_FALSE(request.title);
}

}  // namespace
}  // namespace ondrel::platform
