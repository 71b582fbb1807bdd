#include "ondrel/rtsp/message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::rtsp {
namespace {

TEST(EncodeRequestTest, WritesRequestLineHeadersAndEmptyLine) {
    EXPECT_EQ(encode_rtsp_request("OPTIONS", "rtsp://cam/live",
                                  {{"CSeq", "1"}, {"User-Agent", "Ondrel"}}),
              "OPTIONS rtsp://cam/live RTSP/1.0\r\nCSeq: 1\r\nUser-Agent: Ondrel\r\n\r\n");
    EXPECT_EQ(encode_rtsp_request("DESCRIBE", "rtsp://cam/", {}),
              "DESCRIBE rtsp://cam/ RTSP/1.0\r\n\r\n");
}

TEST(ParseResponseTest, AcceptedResponses) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint16_t code;
        const char* status_text;
        RtspHeaders headers;
        std::string body;
    };
    const Case cases[] = {
        {"crlf with body",
         "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 4\r\n\r\nv=0\n",
         200,
         "200 OK",
         {{"CSeq", "2"}, {"Content-Length", "4"}},
         "v=0\n"},
        {"lf only",
         "RTSP/1.0 200 OK\nCSeq : 3\nnot a header\nSession:  abc;timeout=60 \n\nbody",
         200,
         "200 OK",
         {{"CSeq", "3"}, {"Session", "abc;timeout=60"}},
         "body"},
        {"blank line that ends first splits",
         "RTSP/1.0 200 OK\nCSeq: 4\n\nv=0\r\n\r\n",
         200,
         "200 OK",
         {{"CSeq", "4"}},
         "v=0\r\n\r\n"},
        {"bare code", "RTSP/1.0 401\r\n\r\n", 401, "401", {}, ""},
        {"plus sign and long reason",
         "RTSP/1.0  +454 Session Not Found \r\n\r\n",
         454,
         "+454 Session Not Found",
         {},
         ""},
        {"colons in value split once",
         "RTSP/1.0 302 Found\r\nLocation: rtsp://h:554/x\r\n\r\n",
         302,
         "302 Found",
         {{"Location", "rtsp://h:554/x"}},
         ""},
        {"repeated names kept",
         "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"a\"\r\n"
         "WWW-Authenticate: Basic realm=\"a\"\r\n\r\n",
         401,
         "401 Unauthorized",
         {{"WWW-Authenticate", "Digest realm=\"a\""}, {"WWW-Authenticate", "Basic realm=\"a\""}},
         ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_rtsp_response(c.bytes);
        ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
        EXPECT_EQ(parsed->status_code, c.code) << c.name;
        EXPECT_EQ(parsed->status_text, c.status_text) << c.name;
        EXPECT_EQ(parsed->headers, c.headers) << c.name;
        EXPECT_EQ(std::string(parsed->body.begin(), parsed->body.end()), c.body) << c.name;
    }
}

TEST(ParseResponseTest, RejectedResponses) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "RTSP response missing header terminator"},
        {"RTSP/1.0 200 OK\r\nCSeq: 1\r\n", "RTSP response missing header terminator"},
        {"\r\n\r\nRTSP/1.0 200 OK", "RTSP response empty"},
        {"HTTP/1.1 200 OK\r\n\r\n", "expected RTSP response"},
        {"RTSP\r\n\r\n", "expected RTSP response"},
        {"RTSP/1.0 OK 200\r\n\r\n", "invalid RTSP status line: RTSP/1.0 OK 200"},
        {"RTSP/1.0 65536 Big\r\n\r\n", "invalid RTSP status line: RTSP/1.0 65536 Big"},
        {"RTSP/1.0\t200 OK\r\n\r\n", "invalid RTSP status line: RTSP/1.0\t200 OK"},
        {"RTSP/1.0\r\n\r\n", "invalid RTSP status line: RTSP/1.0"},
        // The server's text keeps no credentials.
        {"RTSP/1.0 abc rtsp://user:pass@cam/x 'rtsps://u:p@cam/y'\r\n\r\n",
         "invalid RTSP status line: RTSP/1.0 abc rtsp://cam/x 'rtsps://cam/y'"},
    };
    for (const auto& [bytes, error] : cases) {
        const auto parsed = parse_rtsp_response(bytes);
        ASSERT_FALSE(parsed) << bytes;
        EXPECT_EQ(parsed.error(), error);
    }
}

TEST(HeaderLookupTest, CaseBlindFirstAndAllMatches) {
    const RtspHeaders headers = {{"CSeq", "5"},
                                 {"WWW-Authenticate", "Digest realm=\"x\""},
                                 {"www-authenticate", "Basic realm=\"x\""},
                                 {"Session", ""},
                                 {"CSeqX", "9"}};
    EXPECT_EQ(find_header(headers, "cseq"), "5");
    EXPECT_EQ(find_header(headers, "SESSION"), "");
    EXPECT_FALSE(find_header(headers, "Transport"));
    EXPECT_FALSE(find_header(headers, "CSe"));
    const auto values = find_header_values(headers, "WWW-Authenticate");
    ASSERT_EQ(values.size(), 2U);
    EXPECT_EQ(values[0], "Digest realm=\"x\"");
    EXPECT_EQ(values[1], "Basic realm=\"x\"");
    EXPECT_TRUE(find_header_values(headers, "Location").empty());
}

TEST(HeaderLineTest, SplitsAtFirstColonAndTrims) {
    EXPECT_EQ(parse_header_line("Cookie : a=b:c "), (HeaderLine{"Cookie", "a=b:c"}));
    EXPECT_EQ(parse_header_line(":value"), (HeaderLine{"", "value"}));
    EXPECT_EQ(parse_header_line("\xC2\xA0X:\xE3\x80\x80y\xE3\x80\x80"), (HeaderLine{"X", "y"}));
    EXPECT_FALSE(parse_header_line("no colon here"));
}

TEST(ExchangeRecordTest, CSeqChecks) {
    struct Case {
        const char* name;
        std::string raw;
        std::optional<std::string> expected;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"match", "RTSP/1.0 200 OK\r\nCSeq: 3\r\n\r\n", "3", {}},
        {"mismatch",
         "RTSP/1.0 200 OK\r\nCSeq: 4\r\n\r\n",
         "3",
         {"CSeq mismatch: expected 3, got 4"}},
        {"textual, not numeric",
         "RTSP/1.0 200 OK\r\nCSeq: 02\r\n\r\n",
         "2",
         {"CSeq mismatch: expected 2, got 02"}},
        {"missing with expected",
         "RTSP/1.0 200 OK\r\n\r\n",
         "3",
         {"missing CSeq header", "CSeq mismatch: expected 3, got missing"}},
        {"missing, captured", "RTSP/1.0 200 OK\r\n\r\n", std::nullopt, {"missing CSeq header"}},
        {"not rtsp at all", "\x16\x03\x01 binary", std::nullopt, {"missing CSeq header"}},
    };
    for (const auto& c : cases) {
        const auto record =
            build_exchange_record("rtsp-2", "server -> client", c.raw, "SETUP", c.expected);
        EXPECT_EQ(record.warnings, c.warnings) << c.name;
    }
}

TEST(ExchangeRecordTest, FieldsOfResponseWithBody) {
    const std::string sdp(312, 'a');
    const std::string raw =
        "RTSP/1.0 200 OK\r\nCSeq: 2\r\ncontent-type: application/sdp\r\nSession: 12;timeout=60\r\n"
        "Session: 13\r\nTransport: RTP/AVP;unicast\r\nContent-Length: 312\r\n\r\n" +
        sdp;
    const auto record = build_exchange_record("rtsp-4", "server -> client", raw, "DESCRIBE", "2");
    EXPECT_EQ(record.id, "rtsp-4");
    EXPECT_EQ(record.direction, "server -> client");
    EXPECT_EQ(record.related_method, "DESCRIBE");
    EXPECT_EQ(record.method_or_status, "200 OK");
    EXPECT_EQ(record.cseq, "2");
    EXPECT_EQ(record.session, "12;timeout=60");
    EXPECT_EQ(record.transport, "RTP/AVP;unicast");
    EXPECT_EQ(record.content_type, "application/sdp");
    EXPECT_EQ(record.body_length, 312U);
    EXPECT_EQ(record.headers.size(), 6U);
    EXPECT_EQ(record.raw_redacted, raw);
    EXPECT_TRUE(record.warnings.empty());
    EXPECT_EQ(record.offset_ms, 0.0);
}

TEST(ExchangeRecordTest, StartLinesAndBodyLength) {
    struct Case {
        std::string raw;
        const char* method_or_status;
        std::uint64_t body_length;
    };
    const Case cases[] = {
        {"DESCRIBE rtsp://cam/ RTSP/1.0\r\nCSeq: 1\r\n\r\n", "DESCRIBE", 0},
        {"RTSP/1.0 404 Not Found\nCSeq: 1\n\nxy", "404 Not Found", 2},
        {"RTSP/1.0 200 OK\r\nCSeq: 1\r\n", "200 OK", 0},  // no blank line
        {"TEARDOWN\r\n\r\n", "TEARDOWN", 0},
        {"", "", 0},
        {"RTSP/1.0 200 OK\r\n\r\n\xFF\xFE", "200 OK", 6},  // each invalid byte became U+FFFD
    };
    for (const auto& c : cases) {
        const auto record = build_captured_exchange_record(
            "rtsp-1", "client -> server",
            std::span(reinterpret_cast<const std::uint8_t*>(c.raw.data()), c.raw.size()),
            std::nullopt);
        EXPECT_EQ(record.method_or_status, c.method_or_status) << c.raw;
        EXPECT_EQ(record.body_length, c.body_length) << c.raw;
    }
}

TEST(ExchangeRecordTest, RequestIsRecordedRedacted) {
    const std::string raw =
        encode_rtsp_request("DESCRIBE", "rtsp://admin:secret@10.0.0.5:554/live?token=abc",
                            {{"CSeq", "2"}, {"Authorization", "Basic YWRtaW46c2VjcmV0"}});
    const auto record =
        build_exchange_record("rtsp-3", "client -> server", raw, "DESCRIBE", std::nullopt);
    EXPECT_EQ(record.raw_redacted,
              "DESCRIBE rtsp://10.0.0.5:554/live?token=%3Credacted%3E RTSP/1.0\r\nCSeq: 2\r\n"
              "Authorization: <redacted>\r\n\r\n");
    EXPECT_EQ(record.headers, (RtspHeaders{{"CSeq", "2"}, {"Authorization", "<redacted>"}}));
    EXPECT_EQ(record.method_or_status, "DESCRIBE");
    EXPECT_EQ(record.raw_redacted.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::rtsp
