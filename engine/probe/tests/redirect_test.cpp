/*
 * Runs a table of URL pairs through the redirect rule and checks whether credentials given for the
 * first URL may follow to the second.
 */
#include <gtest/gtest.h>

#include <string>

#include "ondrel/probe/redirect.hpp"

namespace ondrel::probe {
namespace {

TEST(RedirectCredentialsTest, KeptOnlyForTheSameHostAndPort) {
    struct Case {
        const char* given;
        const char* target;
        bool kept;
    };
    // A missing RTSP port counts as 554 and host case is ignored, so cam.local matches
    // CAM.local:554. Path and query play no part. The last row keeps host and port but changes the
    // scheme, which alone drops the credentials.
    const Case cases[] = {
        {"rtsp://cam.local/a", "rtsp://cam.local/b", true},
        {"rtsp://cam.local/a", "rtsp://CAM.local:554/b", true},
        {"rtsp://127.0.0.1:8554/a", "rtsp://127.0.0.1:8554/other?x=1", true},
        {"rtsp://[::1]:8554/a", "rtsp://[::1]:8554/b", true},
        {"rtsp://127.0.0.1:8554/a", "rtsp://127.0.0.1:8555/a", false},
        {"rtsp://127.0.0.1/a", "rtsp://127.0.0.1:8554/a", false},
        {"rtsp://cam.local/a", "rtsp://other.example/a", false},
        {"rtsp://127.0.0.1/a", "rtsp://127.0.0.2/a", false},
        {"rtsp://cam.local/a", "http://cam.local:554/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.given) + " -> " + c.target);
        EXPECT_EQ(keeps_credentials_across_redirect(url::parse(c.given).value(),
                                                    url::parse(c.target).value()),
                  c.kept);
    }
}

}  // namespace
}  // namespace ondrel::probe
