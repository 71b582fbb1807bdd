#include "ondrel/rtsp/redaction.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::rtsp {
namespace {

TEST(UrlCredentialsTest, Extraction) {
    struct Case {
        const char* input;
        const char* sanitized;
        std::optional<std::string> username;
        std::optional<std::string> password;
    };
    const Case cases[] = {
        {"rtsp://admin:secret@192.168.1.10:554/stream1", "rtsp://192.168.1.10:554/stream1", "admin",
         "secret"},
        {"rtsp://admin:p%40ss@cam/live", "rtsp://cam/live", "admin", "p@ss"},
        {"rtsp://user@cam/live", "rtsp://cam/live", "user", std::nullopt},
        {"rtsp://:pw@cam/live", "rtsp://cam/live", std::nullopt, "pw"},
        {"rtsp://user:@cam/", "rtsp://cam/", "user", std::nullopt},
        {"RTSP://cam/live#frag", "rtsp://cam/live#frag", std::nullopt, std::nullopt},
        // Sensitive query values; keys keep their case, order and separators stay.
        {"rtsp://cam/live?channel=1&Token=abc&&pwd=x&user=",
         "rtsp://cam/live?channel=1&Token=%3Credacted%3E&&pwd=%3Credacted%3E&user=", std::nullopt,
         std::nullopt},
        {"rtsp://cam/live?token&auth=&apikey=k",
         "rtsp://cam/live?token&auth=&apikey=%3Credacted%3E", std::nullopt, std::nullopt},
        {"rtsp://cam/live?tokens=1&my_key=2&SIGNATURE=3",
         "rtsp://cam/live?tokens=1&my_key=2&SIGNATURE=%3Credacted%3E", std::nullopt, std::nullopt},
        // No sensitive pair: the query stays as the parser normalised it.
        {"rtsp://cam/live?a=<b>&c", "rtsp://cam/live?a=%3Cb%3E&c", std::nullopt, std::nullopt},
        // Not parseable as a URL: the text fallback.
        {"cam.local/live", "cam.local/live", std::nullopt, std::nullopt},
        {"rtsp://admin:pw@host:99999/x", "rtsp://host:99999/x", std::nullopt, std::nullopt},
        {"rtsp://admin:p@ss@host:99999/x", "rtsp://host:99999/x", std::nullopt, std::nullopt},
        {"rtsp://host:99999/a@b", "rtsp://host:99999/a@b", std::nullopt, std::nullopt},
        {"rtsp://host:99999?q=a@b", "rtsp://host:99999?q=a@b", std::nullopt, std::nullopt},
        // The fallback redacts secret query values like the parser's road.
        {"rtsp://admin:pw@host:99999/x?token=abc&channel=1",
         "rtsp://host:99999/x?token=%3Credacted%3E&channel=1", std::nullopt, std::nullopt},
        {"rtsp://host:99999?Pwd=a&user=&&sig=s#frag",
         "rtsp://host:99999?Pwd=%3Credacted%3E&user=&&sig=%3Credacted%3E#frag", std::nullopt,
         std::nullopt},
        {"rtsp://host:99999/x?a=<b>&token=c", "rtsp://host:99999/x?a=%3Cb%3E&token=%3Credacted%3E",
         std::nullopt, std::nullopt},
        {"rtsp://host:99999/x?channel=1&tokens=2", "rtsp://host:99999/x?channel=1&tokens=2",
         std::nullopt, std::nullopt},
        {"rtsp://host:99999/x#?token=a", "rtsp://host:99999/x#?token=a", std::nullopt,
         std::nullopt},
        {"rtsp://u:p@h:99999?token=t", "rtsp://h:99999?token=%3Credacted%3E", std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = extract_url_credentials(c.input);
        EXPECT_EQ(got.sanitized_url, c.sanitized) << c.input;
        EXPECT_EQ(got.username, c.username) << c.input;
        EXPECT_EQ(got.password, c.password) << c.input;
        EXPECT_EQ(sanitize_url(c.input), c.sanitized) << c.input;
    }
}

TEST(UrlCredentialsTest, QueryPairRedaction) {
    const auto keys = sensitive_query_keys();
    ASSERT_EQ(keys.size(), 14U);
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"token=abc", "token=<redacted>", true},
        {"Access_Token=a=b", "Access_Token=<redacted>", true},
        {"token=", "token=", false},
        {"token", "token", false},
        {"channel=1", "channel=1", false},
        {"", "", false},
        {"pass%77ord=x", "pass%77ord=x", false},  // keys are not percent-decoded
    };
    for (const auto& [pair, expected, flagged] : cases) {
        bool changed = false;
        EXPECT_EQ(redact_query_pair(pair, keys, changed), expected) << pair;
        EXPECT_EQ(changed, flagged) << pair;
    }
}

TEST(PercentDecodeTest, Cases) {
    const std::pair<const char*, const char*> cases[] = {
        {"%41%4a%4A", "AJJ"},    {"100%", "100%"}, {"%4", "%4"},
        {"%zz1", "%zz1"},        {"a%2", "a%2"},   {"%C3%A9", "\xC3\xA9"},
        {"%FF", "\xEF\xBF\xBD"}, {"%%41", "%A"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(percent_decode(input), expected) << input;
}

TEST(RedactMessageTest, Lines) {
    const std::pair<std::string, std::string> cases[] = {
        {"authorization: Basic YWJj\r\n", "Authorization: <redacted>\r\n"},
        {"Proxy-Authorization: Digest x\n", "Proxy-Authorization: <redacted>\n"},
        {"Cookie : a=b\r\n", "Cookie: <redacted>\r\n"},
        {"SET-COOKIE: id=1", "Set-Cookie: <redacted>"},
        {"x-api-key: k\r\n", "X-API-Key: <redacted>\r\n"},
        {"WWW-Authenticate: Digest realm=\"cam\", nonce=\"n\"\r\n",
         "WWW-Authenticate: Digest realm=\"cam\", nonce=\"n\"\r\n"},
        {"DESCRIBE  rtsp://u:p@cam/live   RTSP/1.0\r\n", "DESCRIBE rtsp://cam/live RTSP/1.0\r\n"},
        {"setup rtsp://cam/live?token=t RTSP/\n",
         "setup rtsp://cam/live?token=%3Credacted%3E RTSP/\n"},
        {"DESCRIBE  rtsp://cam/live   RTSP/1.0\r\n", "DESCRIBE  rtsp://cam/live   RTSP/1.0\r\n"},
        // Request lines with extra words: the URL between method and version
        // is sanitised in place, the other bytes stay.
        {"DESCRIBE  rtsp://u:p@cam/live RTSP/1.0  extra\r\n",
         "DESCRIBE  rtsp://cam/live RTSP/1.0  extra\r\n"},
        {"DESCRIBE rtsp://u:p@cam/my live?token=t RTSP/1.0\r\n",
         "DESCRIBE rtsp://cam/my%20live?token=%3Credacted%3E RTSP/1.0\r\n"},
        {"DESCRIBE rtsp://cam/live RTSP/1.0 x\r\n", "DESCRIBE rtsp://cam/live RTSP/1.0 x\r\n"},
        // Not request lines, but the URL in them is still an echoed URL.
        {"DESCRIBE rtsp://u:p@cam/live rtsp/1.0\r\n", "DESCRIBE rtsp://cam/live rtsp/1.0\r\n"},
        {"FETCH rtsp://u:p@cam/live RTSP/1.0\r\n", "FETCH rtsp://cam/live RTSP/1.0\r\n"},
        {"RTSP/1.0 200 OK\r\n", "RTSP/1.0 200 OK\r\n"},
        // URL-valued headers lose user information and secret query values.
        {"Content-Base: rtsp://admin:pw@cam/live/\r\n", "Content-Base: rtsp://cam/live/\r\n"},
        {"content-location:  rtsp://cam/live/?token=t \r\n",
         "content-location:  rtsp://cam/live/?token=%3Credacted%3E\r\n"},
        {"Location: rtsp://a:b@other/x", "Location: rtsp://other/x"},
        {"Location: rtsp://other/x\r\n", "Location: rtsp://other/x\r\n"},
        // URLs the camera echoes: replaced only when they carry a secret.
        {"RTP-Info: url=rtsp://u:p@cam/live/trackID=1?token=t;seq=10;rtptime=20, "
         "url=rtsp://u:p@cam/live/trackID=2;seq=5\r\n",
         "RTP-Info: url=rtsp://cam/live/trackID=1?token=%3Credacted%3E;seq=10;rtptime=20, "
         "url=rtsp://cam/live/trackID=2;seq=5\r\n"},
        {"RTP-Info: url=rtsp://cam/a;seq=1,url=rtsp://x:y@cam/b\r\n",
         "RTP-Info: url=rtsp://cam/a;seq=1,url=rtsp://cam/b\r\n"},
        {"a=control:rtsp://admin:pw@cam/live/track1\r\n", "a=control:rtsp://cam/live/track1\r\n"},
        {"a=control:RTSPS://admin:pw@cam/x\n", "a=control:rtsps://cam/x\n"},
        {"a=control:RTSP://Cam/live/track1\r\n", "a=control:RTSP://Cam/live/track1\r\n"},
        {"a=control:trackID=1\r\n", "a=control:trackID=1\r\n"},
        {"x-note:  see \"rtsp://u:p@h:99999/a?auth=z\"  now",
         "x-note:  see \"rtsp://h:99999/a?auth=%3Credacted%3E\"  now"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(render_redacted_message(input), expected) << input;
}

TEST(RedactMessageTest, WholeMessageKeepsEverythingElse) {
    const std::string raw =
        "RTSP/1.0 200 OK\r\nCSeq: 2\r\nSet-Cookie: s=1\r\nContent-Length: "
        "12\r\n\r\nv=0\r\ns=x\r\nend";
    EXPECT_EQ(render_redacted_message(raw),
              "RTSP/1.0 200 OK\r\nCSeq: 2\r\nSet-Cookie: <redacted>\r\nContent-Length: "
              "12\r\n\r\nv=0\r\ns=x\r\nend");
    const std::string invalid = "RTSP/1.0 200 OK\r\n\r\n\xC3";
    EXPECT_EQ(render_redacted_message(invalid), "RTSP/1.0 200 OK\r\n\r\n\xEF\xBF\xBD");
}

TEST(RedactLogTokensTest, SanitisesUrlTokensOnly) {
    const auto tokens = redact_log_tokens(
        "  [rtsp @ 0x55]  failed to open \"rtsp://admin:pw@10.0.0.2/live\", 'rtsp://x:y@h/a': \t "
        "end rtsps://u:p@h/s RTSP://u:p@h:99999/?token=t");
    const std::vector<std::string> expected = {"[rtsp",
                                               "@",
                                               "0x55]",
                                               "failed",
                                               "to",
                                               "open",
                                               "rtsp://10.0.0.2/live",
                                               "rtsp://h/a",
                                               "end",
                                               "rtsps://h/s",
                                               "RTSP://h:99999/?token=%3Credacted%3E"};
    EXPECT_EQ(tokens, expected);
    EXPECT_TRUE(redact_log_tokens(" \t ").empty());
}

}  // namespace
}  // namespace ondrel::rtsp
