/*
 * Checks the copy-and-paste client commands built from a session: which URL they use, which
 * transport they ask for, which decoder chain they name and how the URL is quoted. Small live
 * sessions are built by a helper and then varied in one respect per test. The tests address
 * recipes by index, so they depend on the fixed tool order FFmpeg, FFprobe, OpenCV, GStreamer,
 * go2rtc that the first test pins. Expected strings are mostly complete commands or long
 * fragments, because one lost quote or space would change what a shell runs.
 */
#include <ondrel/export/client_recipes.hpp>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/text/utf8.hpp>

namespace ondrel::exports {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The defaults describe a stream over UDP without login, so a test names just what it changes. The
// requested transport in the source stays UDP throughout; the tests vary the text of the transport
// actually used.
model::StreamSession live(std::string url, bool auth_used = false,
                          std::string transport_used = "RTP/AVP/UDP (unicast)") {
    model::StreamSession s = model::StreamSession::empty();
    s.source = model::ProbeSource::LiveRtsp{std::move(url), model::Transport::Udp, "ua", {}};
    s.auth_used = auth_used;
    s.transport_used = std::move(transport_used);
    return s;
}

// The views own no text, so the recipe vector has to stay alive while the result is in use.
std::vector<std::string_view> tools(const std::vector<ClientRecipe>& recipes) {
    std::vector<std::string_view> out;
    for (const auto& r : recipes) out.push_back(r.tool);
    return out;
}

TEST(ClientRecipes, FiveToolsInFixedOrder) {
    const auto recipes = build_client_recipes(live("rtsp://cam/x"));
    EXPECT_THAT(tools(recipes), ElementsAre("FFmpeg", "FFprobe", "OpenCV", "GStreamer", "go2rtc"));
}

TEST(ClientRecipes, StreamUrlAndPlaceholder) {
    struct Case {
        model::StreamSession session;
        std::string ffmpeg_url;  // as it stands between the double quotes
        std::string go2rtc_line;
    };
    // Neither a packet capture nor a session file has a stream URL to offer, so both, like an
    // empty session, must lead to the placeholder.
    model::StreamSession capture = model::StreamSession::empty();
    capture.source = model::ProbeSource::PacketCapture{"cam01.pcapng", "pcapng", 10};
    model::StreamSession file = model::StreamSession::empty();
    file.source = model::ProbeSource::SessionFile{"a.odsession"};
    const std::string placeholder(kPlaceholderStreamUrl);
    // When a login was used, the user and password markers go between the scheme and the host, and
    // real credentials do not appear. The later rows show that a space, a tab, DEL, U+0085, U+2028
    // or U+00A0 inside the URL is enough to discard it as a whole; the characters are not stripped
    // or escaped.
    const Case cases[] = {
        {live("rtsp://10.0.0.5:554/live"), "rtsp://10.0.0.5:554/live",
         "    - rtsp://10.0.0.5:554/live#backchannel=0"},
        {live("rtsp://10.0.0.5:554/live", true), "rtsp://<USER>:<PASS>@10.0.0.5:554/live",
         "    - rtsp://<USER>:<PASS>@10.0.0.5:554/live#backchannel=0"},
        // The scheme is compared exactly.
        {live("RTSP://10.0.0.5/live", true), placeholder,
         "    - " + placeholder + "#backchannel=0"},
        {capture, placeholder, "    - " + placeholder + "#backchannel=0"},
        {file, placeholder, "    - " + placeholder + "#backchannel=0"},
        {model::StreamSession::empty(), placeholder, "    - " + placeholder + "#backchannel=0"},
        // A line break would add lines to the YAML of the go2rtc snippet;
        // such a URL is not used anywhere.
        {live("rtsp://cam/a\n  evil:\n    - exec:rm -rf ~"), placeholder,
         "    - " + placeholder + "#backchannel=0"},
        {live("rtsp://cam/a b"), placeholder, "    - " + placeholder + "#backchannel=0"},
        {live("rtsp://cam/a\tb"), placeholder, "    - " + placeholder + "#backchannel=0"},
        {live("rtsp://cam/a\x7f"), placeholder, "    - " + placeholder + "#backchannel=0"},
        {live("rtsp://cam/a\u0085b"), placeholder, "    - " + placeholder + "#backchannel=0"},
        {live("rtsp://cam/a\u2028b"), placeholder, "    - " + placeholder + "#backchannel=0"},
        {live("rtsp://cam/a\u00a0b"), placeholder, "    - " + placeholder + "#backchannel=0"},
    };
    for (const Case& c : cases) {
        const auto recipes = build_client_recipes(c.session);
        // The check covers all the recipes, since a URL that slipped through in one of them could
        // make that text invalid.
        for (const auto& r : recipes) {
            EXPECT_TRUE(text::is_valid_utf8(r.command));
        }
        // The surrounding quotes and options are part of the needle, so a URL that is merely
        // contained in a longer one does not pass.
        EXPECT_THAT(recipes[0].command, HasSubstr(" -i \"" + c.ffmpeg_url + "\" -t 10 "));
        EXPECT_EQ(recipes[4].command, "streams:\n  camera_main:\n" + c.go2rtc_line);
    }
}

TEST(ClientRecipes, IllFormedUtf8InTheUrlIsReplaced) {
    // Neither FF nor FE can occur in UTF-8, so each byte becomes its own U+FFFD. Unlike whitespace
    // and control characters, such bytes do not make the URL fall back to the placeholder.
    const auto recipes = build_client_recipes(live("rtsp://cam/\xff\xfe"));
    EXPECT_THAT(recipes[0].command, HasSubstr("\"rtsp://cam/\uFFFD\uFFFD\""));
    EXPECT_EQ(recipes[4].command,
              "streams:\n  camera_main:\n    - rtsp://cam/\uFFFD\uFFFD#backchannel=0");
}

TEST(ClientRecipes, TransportChoice) {
    struct Case {
        std::string transport_used;
        // An empty optional leaves the session without any probe result, which is a different case
        // from a probe in which both transports failed.
        std::optional<std::pair<bool, bool>> dual;  // tcp_ok, udp_ok
        bool tcp;
    };
    // The transport text decides first: TCP is found in any letter case, and an empty text means
    // UDP. A probe can then move a UDP session to TCP, but just when TCP worked and UDP did not.
    // With both working the session stays on UDP, and a session already on TCP is kept there even
    // if the probe saw TCP fail.
    const Case cases[] = {
        {"RTP/AVP/UDP (unicast)", std::nullopt, false},
        {"RTP/AVP/TCP (interleaved)", std::nullopt, true},
        {"rtp over tcp", std::nullopt, true},
        {"", std::nullopt, false},
        {"RTP/AVP/UDP (unicast)", std::pair{true, false}, true},
        {"RTP/AVP/UDP (unicast)", std::pair{true, true}, false},
        {"RTP/AVP/TCP", std::pair{false, true}, true},
    };
    for (const Case& c : cases) {
        model::StreamSession s = live("rtsp://cam/x", false, c.transport_used);
        if (c.dual) {
            // The probe record has to be created before its two flags can be set; everything else
            // in it keeps its default.
            s.dual_transport.emplace();
            s.dual_transport->tcp_ok = c.dual->first;
            s.dual_transport->udp_ok = c.dual->second;
        }
        const auto r = build_client_recipes(s);
        const std::string word = c.tcp ? "tcp" : "udp";
        // The rows share the same assertions, so this adds the transport text to a failure message
        // and tells which row broke.
        SCOPED_TRACE(c.transport_used);
        EXPECT_THAT(r[0].command, HasSubstr("-rtsp_transport " + word + " "));
        EXPECT_THAT(r[1].command, HasSubstr("-rtsp_transport " + word + " "));
        EXPECT_THAT(r[2].command, HasSubstr("\"rtsp_transport;" + word + "|timeout;5000000\""));
        EXPECT_THAT(r[3].command, HasSubstr(" protocols=" + word + " latency=150 "));
        EXPECT_EQ(r[0].description,
                  c.tcp
                      ? "Forces TCP interleaved transport to bypass UDP drops/NAT and checks "
                        "bitstream continuity."
                      : "Checks continuous stream reception and timestamp monotonicity over UDP.");
        // Over UDP go2rtc gets the plain URL with the backchannel turned off. To force TCP the
        // entry changes shape: it goes through the ffmpeg source, which copies the video and
        // passes the transport option on.
        EXPECT_EQ(r[4].command, c.tcp
                                    ? "streams:\n  camera_main:\n    - "
                                      "ffmpeg:rtsp://cam/x#video=copy#raw=-rtsp_transport tcp"
                                    : "streams:\n  camera_main:\n    - rtsp://cam/x#backchannel=0");
    }
}

TEST(ClientRecipes, DepayloaderChain) {
    // HEVC and H265 are recognised in any letter case. Other names, including H.265 with a dot and
    // an empty codec, take the H.264 chain, so H.264 is the default rather than a match.
    const std::pair<const char*, const char*> cases[] = {
        {"HEVC", "rtph265depay ! h265parse"}, {"h265", "rtph265depay ! h265parse"},
        {"HeVc", "rtph265depay ! h265parse"}, {"H.265", "rtph264depay ! h264parse"},
        {"H264", "rtph264depay ! h264parse"}, {"", "rtph264depay ! h264parse"},
    };
    for (const auto& [codec, chain] : cases) {
        model::StreamSession s = live("rtsp://cam/x");
        s.video_spec.codec = codec;
        EXPECT_EQ(build_client_recipes(s)[3].command,
                  std::string("gst-launch-1.0 rtspsrc location=\"rtsp://cam/x\" protocols=udp "
                              "latency=150 ! ") +
                      chain + " ! fakesink silent=false")
            << codec;
    }
}

TEST(ClientRecipes, HostileUrlIsEscapedForShellAndPython) {
    // The URL holds the characters that stay active inside double quotes in a shell, plus a single
    // quote that would end the Python string. Its backslash and single quote show the layers best:
    // for Python they become three backslashes and a quote, and for the shell around it six
    // backslashes and a quote.
    const auto r = build_client_recipes(live(R"(rtsp://cam/a"$(id)`x`\'b)"));
    // Double quote, dollar sign, backtick and backslash each gain one backslash. The single quote
    // stays as it is, because it has no special meaning inside double quotes.
    const std::string shell = R"(rtsp://cam/a\"\$(id)\`x\`\\'b)";
    EXPECT_EQ(r[0].command, "ffmpeg -loglevel warning -rtsp_transport udp -fflags +genpts -i \"" +
                                shell + "\" -t 10 -c copy -f null -");
    EXPECT_THAT(r[1].command, HasSubstr(" -of csv=p=0 \"" + shell + "\" | head -n 60"));
    EXPECT_THAT(r[3].command, HasSubstr("rtspsrc location=\"" + shell + "\" protocols=udp"));
    // Python first: \ -> \\ and ' -> \'; then the shell: each \ doubled again.
    EXPECT_EQ(r[2].command,
              "OPENCV_FFMPEG_CAPTURE_OPTIONS=\"rtsp_transport;udp|timeout;5000000\" python3 -c "
              "\"import cv2; cap=cv2.VideoCapture('" +
                  std::string(R"(rtsp://cam/a\"\$(id)\`x\`\\\\\\'b)") +
                  "', cv2.CAP_FFMPEG); print('opened:', cap.isOpened(), cap.read()[0])\"");
    // go2rtc takes the URL unchanged.
    EXPECT_EQ(r[4].command, std::string("streams:\n  camera_main:\n    - ") +
                                R"(rtsp://cam/a"$(id)`x`\'b)" + "#backchannel=0");
}

TEST(ClientRecipes, OnlyTheFfmpegDescriptionDependsOnTransport) {
    const auto udp = build_client_recipes(live("rtsp://cam/x"));
    const auto tcp = build_client_recipes(live("rtsp://cam/x", false, "TCP"));
    // The bound is the number of recipes fixed by the first test. Titles are compared for all
    // five, while index 0, FFmpeg, is left out of the description check and must differ
    // afterwards.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(udp[i].title, tcp[i].title);
        if (i != 0) {
            EXPECT_EQ(udp[i].description, tcp[i].description);
        }
    }
    EXPECT_NE(udp[0].description, tcp[0].description);
}

}  // namespace
}  // namespace ondrel::exports
