#include "ondrel/cameras/camera_urls.hpp"

#include <gtest/gtest.h>

namespace ondrel::cameras {
namespace {

TEST(CameraUrls, BuildCameraUrlPutsEncodedCredentialsIntoTheAuthorityOnly) {
    struct Case {
        const char* url;
        const char* user;
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"rtsp://10.0.0.5:554/live", "admin", "secret", "rtsp://admin:secret@10.0.0.5:554/live"},
        // No colon after the user when there is no password.
        {"rtsp://10.0.0.5:554/live", "admin", "", "rtsp://admin@10.0.0.5:554/live"},
        // Without a user the URL is used as it is, password or not.
        {"rtsp://10.0.0.5/live", "", "secret", "rtsp://10.0.0.5/live"},
        {"10.0.0.5/live", "admin", "secret", "10.0.0.5/live"},
        {"rtsp://[2001:db8::1]:8554/s", "admin", "pw", "rtsp://admin:pw@[2001:db8::1]:8554/s"},
        // An "@" in the path is no user part.
        {"rtsp://192.168.1.64/live@main", "admin", "", "rtsp://admin@192.168.1.64/live@main"},
        {"rtsp://192.168.1.64/s?a=b@c", "admin", "", "rtsp://admin@192.168.1.64/s?a=b@c"},
        // A user part already there is replaced, not doubled.
        {"rtsp://old:pw@10.0.0.5/live", "new", "", "rtsp://new@10.0.0.5/live"},
        {"rtsp://a@b:c@10.0.0.5/x@y", "u", "p", "rtsp://u:p@10.0.0.5/x@y"},
        {"rtsp://10.0.0.5", "a@b", "p:q! x", "rtsp://a%40b:p%3Aq%21%20x@10.0.0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_camera_url(c.url, c.user, c.password), c.expected) << c.url;
    }
}

TEST(CameraUrls, PercentEncodeUserinfoKeepsOnlyUnreservedBytes) {
    const std::pair<const char*, const char*> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a@b:c d", "a%40b%3Ac%20d"},
        {"\xC3\xBC", "%C3%BC"},
        {"/?#[]%+", "%2F%3F%23%5B%5D%25%2B"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(percent_encode_userinfo(text), expected);
    EXPECT_EQ(percent_encode_userinfo(std::string_view("\x00\x0a\xff", 3)), "%00%0A%FF");
}

TEST(CameraUrls, DefaultCameraNameTakesTheParsedHost) {
    struct Case {
        const char* url;
        std::optional<std::string> vendor;
        const char* expected;
    };
    const Case cases[] = {
        {"rtsp://192.168.1.64:554/Streaming/101", std::nullopt, "Camera 192.168.1.64"},
        {"rtsp://192.168.1.64:554/s", "Hikvision", "Hikvision (192.168.1.64)"},
        {"rtsp://192.168.1.64:554/s", "  ", "Camera 192.168.1.64"},
        {"rtsp://192.168.1.64/s", " Acme ", " Acme  (192.168.1.64)"},
        {"rtsp://user:pw@cam.local:8554/s", std::nullopt, "Camera cam.local"},
        {"rtsp://[2001:db8::1]:554/s", std::nullopt, "Camera [2001:db8::1]"},
        {"rtsp://cam.local/live@main", std::nullopt, "Camera cam.local"},
        // Not parseable as a URL: read off the text.
        {"cam.local:554/s", std::nullopt, "Camera cam.local"},
        {"rtsp://[fe80::1:554/s", std::nullopt, "Camera [fe80::1:554"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(default_camera_name(c.url, c.vendor), c.expected) << c.url;
}

TEST(CameraUrls, SplitCameraCredentialsPrefersTheFormAndKeepsTheRawPassword) {
    struct Case {
        const char* url;
        const char* user;
        const char* password;
        CameraCredentials expected;
    };
    const Case cases[] = {
        {" rtsp://admin:pw@10.0.0.5/live ", "", "", {"rtsp://10.0.0.5/live", "admin", "pw", {}}},
        {"rtsp://admin:pw@10.0.0.5/live", "  op  ", "", {"rtsp://10.0.0.5/live", "op", "pw", {}}},
        {"rtsp://admin:pw@10.0.0.5/live",
         "",
         " p w ",
         {"rtsp://10.0.0.5/live", "admin", " p w ", {}}},
        {"rtsp://a%40b:p%3Aq@10.0.0.5/", "", "", {"rtsp://10.0.0.5/", "a@b", "p:q", {}}},
        {"rtsp://10.0.0.5/live", "", "", {"rtsp://10.0.0.5/live", "", "", {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_camera_credentials(c.url, c.user, c.password), c.expected) << c.url;
    }
}

TEST(CameraUrls, ATokenInTheQueryIsKeptAsideAndRestoredForTheDecoder) {
    const auto split =
        split_camera_credentials("rtsp://10.0.0.5/live?channel=1&token=abc123#f", "u", "");
    EXPECT_EQ(split.sanitized_url.find("abc123"), std::string::npos) << split.sanitized_url;
    ASSERT_TRUE(split.secret_query.has_value());
    EXPECT_EQ(*split.secret_query, "channel=1&token=abc123");
    EXPECT_EQ(build_camera_url(with_query(split.sanitized_url, *split.secret_query), split.username,
                               split.password),
              "rtsp://u@10.0.0.5/live?channel=1&token=abc123#f");

    // A query with nothing secret in it is saved as it is.
    EXPECT_FALSE(split_camera_credentials("rtsp://10.0.0.5/live?channel=1", "", "").secret_query);
}

TEST(CameraUrls, WithQueryReplacesOrAddsTheQuery) {
    EXPECT_EQ(with_query("rtsp://h/p?x=1", "y=2"), "rtsp://h/p?y=2");
    EXPECT_EQ(with_query("rtsp://h/p", "y=2"), "rtsp://h/p?y=2");
    EXPECT_EQ(with_query("rtsp://h/p?x#frag", "y"), "rtsp://h/p?y#frag");
    EXPECT_EQ(with_query("rtsp://h/p#frag", "y"), "rtsp://h/p?y#frag");
}

}  // namespace
}  // namespace ondrel::cameras
