#include <ondrel/rtsp/raw_message.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::rtsp {
namespace {

TEST(RawMessage, HeaderValuesAndRequestLine) {
    const std::string message =
        "DESCRIBE rtsp://h/x RTSP/1.0\nCSeq : 7 \r\ncontent-length:12\r\n\r\nbody: here";
    const std::vector<std::uint8_t> bytes(message.begin(), message.end());
    EXPECT_EQ(raw_header_value(bytes, "CSeq"), "7");
    EXPECT_EQ(raw_header_value(bytes, "Content-Length"), "12");
    EXPECT_EQ(raw_header_value(bytes, "body"), "here");  // body lines take part too
    EXPECT_EQ(raw_header_value(bytes, "Session"), std::nullopt);
    EXPECT_EQ(request_line_url(bytes), "rtsp://h/x");
    EXPECT_EQ(request_line_method(bytes), "DESCRIBE");
    const std::string one_word = "PLAY\r\n\r\n";
    EXPECT_EQ(request_line_url(std::vector<std::uint8_t>(one_word.begin(), one_word.end())),
              std::nullopt);
}

TEST(RawMessage, InvalidUtf8ReadsAsReplacement) {
    const std::string message = "GET_PARAMETER rtsp://h/\xff RTSP/1.0\r\nX-Name: \xfe\r\n\r\n";
    const std::vector<std::uint8_t> bytes(message.begin(), message.end());
    EXPECT_EQ(request_line_url(bytes), "rtsp://h/\xef\xbf\xbd");
    EXPECT_EQ(raw_header_value(bytes, "x-name"), "\xef\xbf\xbd");
    EXPECT_EQ(request_line_method({}), std::nullopt);
}

}  // namespace
}  // namespace ondrel::rtsp
