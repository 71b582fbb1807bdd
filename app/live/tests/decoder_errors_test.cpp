#include "ondrel/live/decoder_errors.hpp"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::live {

void PrintTo(const DecoderFailure& failure, std::ostream* out) {
    *out << '"' << failure.text << '"' << (failure.fatal ? " (fatal)" : "");
}

namespace {

const std::string k401 = "401 Unauthorized \u2014 check username & password";
const std::string k403 = "403 Forbidden \u2014 camera rejected access";
const std::string k404 = "404 Not Found \u2014 verify vendor RTSP stream path";
const std::string kRefused = "Connection refused \u2014 verify camera IP & RTSP port";
const std::string kTimeout = "Connection timed out \u2014 check LAN route or try Diagnose";

TEST(ClassifyDecoderError, RowsMatchCaseBlindInTheirOrder) {
    const std::vector<std::pair<std::string, DecoderFailure>> cases = {
        {"[rtsp @ 0x55] method DESCRIBE failed: 401 Unauthorized", {k401, true}},
        {"401 UNAUTHORIZED", {k401, true}},
        {"Authorization failed", {k401, true}},
        {"method DESCRIBE failed: 403 Forbidden", {k403, true}},
        {"method DESCRIBE failed: 404 Not Found", {k404, true}},
        {"404 NOT FOUND", {k404, true}},
        {"Stream not found", {k404, true}},
        {"Connection to tcp://10.0.0.9:554 failed: Connection refused", {kRefused, false}},
        {"Connection timed out", {kTimeout, false}},
        {"rtsp timeout", {kTimeout, false}},
        // Row order wins over position in the line.
        {"timeout after 403 Forbidden", {k403, true}},
        {"connection refused, then 404 not found", {k404, true}},
        {"401 unauthorized and 404 not found", {k401, true}},
        {"Invalid data found when processing input",
         {"Invalid data found when processing input", false}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(classify_decoder_error(line), expected) << line;
    }
}

// The log context ffmpeg puts before a line ("[rtsp @ 0x55e5…]") means
// nothing to a user; only the rest is shown.
TEST(ClassifyDecoderError, ShowsTheLineWithoutItsLogContext) {
    const std::vector<std::pair<std::string, DecoderFailure>> cases = {
        {"[NULL @ 0x55e5c0a1b2c0] Unable to find a suitable output format for 'x'",
         {"Unable to find a suitable output format for 'x'", false}},
        {"[in#0/rtsp @ 0x7f00aa] [tcp @ 0x7f00bb]  Invalid  data", {"Invalid data", false}},
        {"[rtsp @ 0xABCdef12] rtsp://u:secret@cam/s: Invalid data",
         {"rtsp://cam/s Invalid data", false}},
        // Not a log context: kept as it is.
        {"[rtsp @ 0x] x", {"[rtsp @ 0x] x", false}},
        {"[rtsp @ 0x12g] x", {"[rtsp @ 0x12g] x", false}},
        {"[note] x", {"[note] x", false}},
        {"x [rtsp @ 0x55] y", {"x [rtsp @ 0x55] y", false}},
        {"[rtsp @ 0x55]", {"[rtsp @ 0x55]", false}},
        // The fatal rows still see the whole line.
        {"[rtsp @ 0x55] method DESCRIBE failed: 404 Not Found", {k404, true}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(classify_decoder_error(line), expected) << line;
    }
}

TEST(CollapseWhitespace, JoinsPiecesAndStripsCredentialsFromUrls) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  a \t b\u00a0c  ", "a b c"},
        {"rtsp://admin:hunter2@10.0.0.9:554/live:  Invalid data",
         "rtsp://10.0.0.9:554/live Invalid data"},
        {"'rtsp://u:p@cam/x', \"rtsps://u:p@cam/y\":", "rtsp://cam/x rtsps://cam/y"},
        {"Error opening input rtsp://cam/s?token=abc",
         "Error opening input rtsp://cam/s?token=%3Credacted%3E"},
        {"RTSP://USER:PW@cam/p", "rtsp://cam/p"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases) {
        const std::string got = collapse_whitespace(line);
        EXPECT_EQ(got, expected) << line;
        EXPECT_EQ(got.find("hunter2"), std::string::npos);
    }
}

TEST(FirstLineCollector, KeepsTheFirstNonEmptyTrimmedLine) {
    const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
        {{""}, std::nullopt},
        {{" \n\r\n\t\n"}, std::nullopt},
        {{"\n  first line \r\nsecond\n"}, "first line"},
        {{"fir", "st", "\nsecond"}, "first"},
        {{"no newline at end  "}, "no newline at end"},
        {{"\xff\xfe bad bytes\nok\n"}, std::nullopt},  // not UTF-8: no text
        {{"  \n", "\xc3", "\xa9t\xc3\xa9\n"}, "\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& [pieces, expected] : cases) {
        FirstLineCollector collector;
        for (const auto& piece : pieces) collector.feed(piece);
        EXPECT_EQ(collector.finish(), expected) << testing::PrintToString(pieces);
    }
}

TEST(FirstLineCollector, CapsALongLineAndIgnoresWhatFollows) {
    FirstLineCollector collector;
    // A multi-byte letter across the cap is dropped whole, not cut in two.
    std::string line(FirstLineCollector::kMaxLineBytes - 1, 'a');
    line += "\xc3\xa9 and much more";
    collector.feed(line);
    for (int i = 0; i < 10000; ++i) collector.feed(std::string(100, 'b'));
    collector.feed("\nnext line\n");
    const auto got = collector.finish();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::string(FirstLineCollector::kMaxLineBytes - 1, 'a'));
}

}  // namespace
}  // namespace ondrel::live
