#include "ondrel/url/url.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::url {
namespace {

Url must_parse(std::string_view text) {
    auto url = parse(text);
    EXPECT_TRUE(url) << text;
    return url ? *url : Url{};
}

TEST(Url, ExposesComponentsOfACameraUrl) {
    const Url url = must_parse("RTSP://Admin:p%40ss@Cam.Local:554/Live/ch1?channel=1#x");
    EXPECT_EQ(url.scheme, "rtsp");
    EXPECT_EQ(url.username, "Admin");
    EXPECT_EQ(url.password, "p%40ss");
    ASSERT_TRUE(url.host);
    EXPECT_EQ(url.host->kind, HostKind::opaque);
    EXPECT_EQ(url.host->text, "Cam.Local");  // opaque hosts keep their case
    EXPECT_EQ(url.port, 554);                // not a default port for rtsp
    EXPECT_EQ(pathname(url), "/Live/ch1");
    EXPECT_EQ(url.query, "channel=1");
    EXPECT_EQ(url.fragment, "x");
    EXPECT_EQ(host_text(url), "Cam.Local:554");
    EXPECT_EQ(href(url), "rtsp://Admin:p%40ss@Cam.Local:554/Live/ch1?channel=1#x");
    EXPECT_EQ(percent_decode(url.password), "p@ss");
    EXPECT_EQ(must_parse(href(url)), url);
}

TEST(Url, ClassifiesHosts) {
    const std::vector<std::pair<std::string, HostKind>> cases = {
        {"http://Example.COM/", HostKind::domain},
        {"http://0x7f.1/", HostKind::ipv4},
        {"rtsp://[::1]/", HostKind::ipv6},
        {"rtsp://192.0.2.1/", HostKind::opaque},
        {"file:///x", HostKind::empty},
        {"foo:///x", HostKind::empty},
    };
    for (const auto& [text, kind] : cases) {
        const Url url = must_parse(text);
        ASSERT_TRUE(url.host) << text;
        EXPECT_EQ(url.host->kind, kind) << text;
    }
    EXPECT_FALSE(must_parse("mailto:a@b").host);
    EXPECT_TRUE(has_opaque_path(must_parse("mailto:a@b")));
}

TEST(Url, RemovesCredentialsAndRewritesTheQuery) {
    Url url = must_parse("rtsp://admin:secret@192.0.2.10:554/live?Token=abc&channel=1#f");
    EXPECT_TRUE(set_username(url, ""));
    EXPECT_TRUE(set_password(url, ""));
    set_query(url, "Token=<redacted>&channel=1");
    EXPECT_EQ(href(url), "rtsp://192.0.2.10:554/live?Token=%3Credacted%3E&channel=1#f");
}

TEST(Url, SetQueryKeepsALeadingQuestionMarkThatSetSearchDrops) {
    Url url = must_parse("rtsp://h/p??a&token=x");
    EXPECT_EQ(url.query, "?a&token=x");
    set_query(url, "?a&token=<redacted>");
    EXPECT_EQ(href(url), "rtsp://h/p??a&token=%3Credacted%3E");
    set_search(url, "?a");
    EXPECT_EQ(href(url), "rtsp://h/p?a");
    set_query(url, std::nullopt);
    EXPECT_EQ(href(url), "rtsp://h/p");
    set_query(url, "");
    EXPECT_EQ(href(url), "rtsp://h/p?");
    // Special schemes also encode the apostrophe.
    Url web = must_parse("http://h/");
    set_query(web, "a='#'");
    EXPECT_EQ(href(web), "http://h/?a=%27%23%27");
}

TEST(Url, CredentialSettersRefuseUrlsWithoutAHost) {
    for (const std::string text : {"file://host/x", "mailto:a@b", "foo:///x", "foo:x"}) {
        Url url = must_parse(text);
        EXPECT_FALSE(set_username(url, "u")) << text;
        EXPECT_FALSE(set_password(url, "p")) << text;
        EXPECT_TRUE(cannot_have_credentials(url)) << text;
        EXPECT_EQ(href(url), text);
    }
}

TEST(Url, ResolvesControlUrlsAgainstABase) {
    const Url live = must_parse("rtsp://192.0.2.10/live");
    const Url dir = must_parse("rtsp://192.0.2.10/live/");
    const std::vector<std::tuple<const Url*, std::string, std::string>> cases = {
        {&live, "trackID=1", "rtsp://192.0.2.10/trackID=1"},
        {&dir, "trackID=1", "rtsp://192.0.2.10/live/trackID=1"},
        {&dir, "", "rtsp://192.0.2.10/live/"},
        {&dir, "rtsp://192.0.2.11/track", "rtsp://192.0.2.11/track"},
        {&dir, "../x?y#z", "rtsp://192.0.2.10/x?y#z"},
    };
    for (const auto& [base, reference, expected] : cases) {
        const auto url = parse(reference, *base);
        ASSERT_TRUE(url) << reference;
        EXPECT_EQ(href(*url), expected) << reference;
    }
    EXPECT_EQ(parse("x", must_parse("mailto:a")).error(), ParseError::missing_scheme);
}

TEST(Url, ReportsWhyParsingFailed) {
    const std::vector<std::pair<std::string, ParseError>> cases = {
        {"trackID=1", ParseError::missing_scheme},
        {"", ParseError::missing_scheme},
        {"rtsp://:554/", ParseError::missing_host},
        {"http://user@/", ParseError::missing_host},
        {"rtsp://ho st/", ParseError::invalid_host},
        {"http://a%00b/", ParseError::invalid_host},
        {"http://1.2.3.256/", ParseError::invalid_ipv4},
        {"rtsp://[::1/", ParseError::invalid_ipv6},
        {"rtsp://[1::2::3]/", ParseError::invalid_ipv6},
        {"rtsp://h:12a/", ParseError::invalid_port},
        {"rtsp://h:65536/", ParseError::port_out_of_range},
        {"http://b\xC3\xBC"
         "cher.example/",
         ParseError::unsupported_domain},
    };
    for (const auto& [text, error] : cases) {
        const auto url = parse(text);
        ASSERT_FALSE(url) << text;
        EXPECT_EQ(url.error(), error) << text;
        EXPECT_FALSE(describe(url.error()).empty());
    }
    EXPECT_EQ(describe(ParseError::port_out_of_range), "port number out of range");
}

TEST(Url, ReadsInvalidUtf8AsReplacementCharacters) {
    const Url url = must_parse("rtsp://h\xFF/p\xC3?q\x80#f\xE2\x82");
    EXPECT_EQ(href(url), "rtsp://h%EF%BF%BD/p%EF%BF%BD?q%EF%BF%BD#f%EF%BF%BD");
    // Non-ASCII opaque hosts are percent-encoded, not converted.
    EXPECT_EQ(href(must_parse("rtsp://kam\xC3\xA9ra/")), "rtsp://kam%C3%A9ra/");
}

TEST(Url, PercentDecodeKeepsInvalidEscapes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%41%4a%4A", "AJJ"}, {"%", "%"},   {"a%4", "a%4"},         {"%zz", "%zz"},
        {"%%41", "%A"},       {"%2", "%2"}, {"%C3%A9", "\xC3\xA9"}, {"%00", std::string(1, '\0')},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(Url, DefaultPortsBelongToSpecialSchemesOnly) {
    EXPECT_EQ(default_port("http"), 80);
    EXPECT_EQ(default_port("wss"), 443);
    EXPECT_EQ(default_port("ftp"), 21);
    EXPECT_FALSE(default_port("rtsp"));
    EXPECT_FALSE(default_port("file"));
    EXPECT_TRUE(is_special_scheme("file"));
    EXPECT_FALSE(is_special_scheme("rtsp"));
}

}  // namespace
}  // namespace ondrel::url
