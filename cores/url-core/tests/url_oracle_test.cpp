// Checks the parser against a table of results of an independent
// implementation of the same standard (see data/gen_url_cases.mjs).
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/url/url.hpp"

namespace ondrel::url {
namespace {

// Turns the table's escapes into bytes: \t, \n, \r and \x with two hex digits. A backslash before
// another character yields that character, so a doubled one gives one backslash; a lone one at the
// end stays.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 't') {
            out += '\t';
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 'r') {
            out += '\r';
        } else if (e == 'x' && i + 2 < s.size()) {
            // For "\xC3" the index is on the "x", so the digits start at i + 1 and give 195.
            // Adding 2 puts it on the last digit, and the loop steps past that.
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += e;
        }
    }
    return out;
}

// Splits on raw tabs before unescaping, so an escaped tab stays inside its field. A file that
// cannot be opened gives no rows.
std::vector<std::vector<std::string>> read_table(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Runs one step past the last byte so that the final field is stored too; empty fields are
        // kept, which holds the columns in place.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == '\t') {
                fields.push_back(unescape(std::string_view(line).substr(start, i - start)));
                start = i + 1;
            }
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Carries out a row's operation. resolve takes arg as the base, and the error of a base that does
// not parse is returned as the result. The setters' return values are ignored: a refused change
// leaves the URL as it was, and the row is compared with that.
tl::expected<Url, ParseError> run(const std::string& op, const std::string& input,
                                  const std::string& arg) {
    if (op == "parse") return parse(input);
    if (op == "resolve") {
        const auto base = parse(arg);
        if (!base) return base;
        return parse(input, *base);
    }
    auto url = parse(input);
    if (!url) return url;
    if (op == "clear_credentials") {
        set_username(*url, "");
        set_password(*url, "");
    } else if (op == "set_username") {
        set_username(*url, arg);
    } else if (op == "set_password") {
        set_password(*url, arg);
    } else if (op == "set_search") {
        set_search(*url, arg);
    } else {
        ADD_FAILURE() << "unknown op " << op;
    }
    return url;
}

// Where the reference differs from the standard's algorithm or from what this
// parser supports. A ".." that empties a non-special path leaves one empty
// segment (the standard appends it after shortening); the reference drops it
// when the path was already empty. International domains are refused here.
struct Deviation {
    std::string op;
    std::string input;
    std::string arg;
    std::optional<std::string> href;  // nullopt: this parser fails
};

const std::vector<Deviation> kDeviations = {
    {"parse", "rtsp://host/..", "", "rtsp://host/"},
    {"parse", "rtsp://host/a/../..", "", "rtsp://host/"},
    {"parse", "foo:/..", "", "foo:/"},
    {"resolve", "..", "foo://host/a", "foo://host/"},
    {"parse", "http://ex\xC3\xA4mple.com/", "", std::nullopt},
};

// Compares the unescaped fields, so op, input and arg must all match exactly. The row needs at
// least three fields, which the column check in the test ensures.
const Deviation* find_deviation(const std::vector<std::string>& row) {
    for (const auto& d : kDeviations) {
        if (d.op == row[0] && d.input == row[1] && d.arg == row[2]) return &d;
    }
    return nullptr;
}

TEST(UrlOracle, MatchesTheReferenceTable) {
    const auto rows = read_table(std::string(ONDREL_TEST_DATA_DIR) + "/url_cases.tsv");
    // Without this a missing or cut-off table would pass with few or no rows checked.
    ASSERT_GT(rows.size(), 300u);
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 13u);
        const std::string label = r[0] + " [" + r[1] + "] [" + r[2] + "]";
        const auto url = run(r[0], r[1], r[2]);
        // A listed deviation replaces the table's verdict, so it is looked up first; nullopt on
        // both sides is the expected failure.
        if (const auto* d = find_deviation(r)) {
            EXPECT_EQ(url ? std::optional(href(*url)) : std::nullopt, d->href) << label;
            continue;
        }
        // "0" marks input that must fail. The message is built only when the check fails, and url
        // holds a value then.
        if (r[3] == "0") {
            EXPECT_FALSE(url) << label << " gave " << href(*url);
            continue;
        }
        if (!url) {
            ADD_FAILURE() << label << ": " << describe(url.error());
            continue;
        }
        EXPECT_EQ(href(*url), r[4]) << label;
        EXPECT_EQ(url->scheme + ":", r[5]) << label;
        EXPECT_EQ(url->username, r[6]) << label;
        EXPECT_EQ(url->password, r[7]) << label;
        EXPECT_EQ(url->host ? url->host->text : "", r[8]) << label;
        EXPECT_EQ(url->port ? std::to_string(*url->port) : "", r[9]) << label;
        EXPECT_EQ(pathname(*url), r[10]) << label;
        EXPECT_EQ(search(*url), r[11]) << label;
        EXPECT_EQ(hash(*url), r[12]) << label;
        // Serialising and parsing again is stable.
        const auto again = parse(href(*url));
        EXPECT_TRUE(again && href(*again) == href(*url)) << label;
    }
}

}  // namespace
}  // namespace ondrel::url
