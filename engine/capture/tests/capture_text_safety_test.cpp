/*
 * Builds an RTSP exchange whose URLs carry a user, a password and a token, imports it, and checks
 * what remains in the session's JSON and in its encoded file. The echoing camera supplies the
 * capture, and one helper imports and encodes it for both tests. The first test looks for the
 * three secrets and for the text around them; the second puts a byte that is not UTF-8 into the
 * SDP and opens the encoded session again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/diagnosis/session_file_open.hpp>
#include <ondrel/model/json_form.hpp>
#include <ondrel/model/session_file.hpp>

#include "capture_test_support.hpp"

namespace ondrel::capture {
namespace {

using testing::CaptureWriter;
using testing::Endpoint;

const Endpoint kClient{{127, 0, 0, 1}, 50010};
const Endpoint kServer{{192, 168, 1, 30}, 554};

// Secrets distinctive enough that no other text of a session holds them.
constexpr std::string_view kUser = "camuser77";
constexpr std::string_view kPassword = "pw-Secr3t";
constexpr std::string_view kToken = "tok-9f8e7d";

// `headers` must end each of its lines with CRLF, because the format adds only the blank line that
// closes the header block. Content-Length is written only for a body that is not empty, and counts
// its bytes.
std::string message(std::string_view start, int cseq, std::string_view headers,
                    std::string_view body = "") {
    return fmt::format("{}\r\nCSeq: {}\r\n{}{}\r\n{}", start, cseq, headers,
                       body.empty() ? "" : fmt::format("Content-Length: {}\r\n", body.size()),
                       body);
}

// A client that put credentials and a token into its URL, and a camera that
// echoes that URL back in Content-Base, the SDP and RTP-Info.
CaptureWriter echoing_camera(std::optional<std::string_view> video_control = std::nullopt) {
    const std::string url =
        fmt::format("rtsp://{}:{}@192.168.1.30/live?token={}", kUser, kPassword, kToken);
    // The track's path is written out in full, since "/trackID=1" appended to `url` would land
    // inside the token's value.
    const std::string track =
        fmt::format("rtsp://{}:{}@192.168.1.30/live/trackID=1?token={}", kUser, kPassword, kToken);
    // `video_control` replaces only the control line of the video section; the session-level
    // control, the SETUP request and RTP-Info keep their URLs.
    const std::string sdp = fmt::format(
        "v=0\r\no=- 0 0 IN IP4 192.168.1.30\r\ns=Camera\r\nt=0 0\r\na=control:{}\r\n"
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:{}\r\n",
        url, video_control.value_or(track));
    CaptureWriter w;
    w.tcp(kClient, kServer, message(fmt::format("DESCRIBE {} RTSP/1.0", url), 1, ""), 1.0);
    // The slash added to Content-Base follows the query, so the token reads "tok-9f8e7d/" there. A
    // substring search for the token still finds it.
    w.tcp(kServer, kClient,
          message("RTSP/1.0 200 OK", 1,
                  fmt::format("Content-Base: {}/\r\nContent-Type: application/sdp\r\n", url), sdp),
          2.0);
    w.tcp(kClient, kServer,
          message(fmt::format("SETUP {} RTSP/1.0", track), 2,
                  "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"),
          3.0);
    w.tcp(kServer, kClient,
          message("RTSP/1.0 200 OK", 2,
                  "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 42\r\n"),
          4.0);
    w.tcp(kClient, kServer, message(fmt::format("PLAY {} RTSP/1.0", url), 3, "Session: 42\r\n"),
          5.0);
    // Here the URL is followed by further parameters on the same line, so redaction has to end at
    // the semicolon to keep seq and rtptime.
    w.tcp(kServer, kClient,
          message("RTSP/1.0 200 OK", 3,
                  fmt::format("Session: 42\r\nRTP-Info: url={};seq=1;rtptime=0\r\n", track)),
          6.0);
    return w;
}

// Imports the capture and returns the bytes of its saved session file.
std::string import_and_save(const CaptureWriter& writer, model::StreamSession& session) {
    // The checks are EXPECT, as gtest's fatal assertions need a function that returns void. A
    // failed import therefore carries on with an empty session, and the test is already marked as
    // failed.
    auto imported = build_capture_session("echo.pcap", writer.bytes());
    EXPECT_TRUE(imported) << imported.error();
    session = imported ? std::move(*imported) : model::StreamSession{};
    const auto bytes = model::encode_session_file(session);
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

TEST(CaptureTextSafety, EchoedUrlsLoseUserPasswordAndToken) {
    model::StreamSession session;
    const std::string file = import_and_save(echoing_camera(), session);
    const std::string json = model::session_to_json(session);
    // Three requests and their three replies. Stopping here on another count keeps the indexes 5
    // and 1 below in range.
    ASSERT_EQ(session.messages.size(), 6u);
    for (const std::string_view secret : {kUser, kPassword, kToken}) {
        EXPECT_EQ(json.find(secret), std::string::npos) << secret;
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    }
    // The echoed places themselves are kept, sanitised, with their neighbours.
    const auto& play = session.messages[5];
    // The user and password are gone, while the token keeps its name and has its value replaced by
    // "<redacted>", percent-encoded.
    EXPECT_NE(play.raw_redacted.find(
                  "RTP-Info: url=rtsp://192.168.1.30/live/trackID=1?token=%3Credacted%3E;"
                  "seq=1;rtptime=0\r\n"),
              std::string::npos)
        << play.raw_redacted;
    const auto& describe = session.messages[1];
    // Matching on into "m=video" shows that the replacement stopped at the end of the line and
    // left the next section whole.
    EXPECT_NE(describe.raw_redacted.find(
                  "a=control:rtsp://192.168.1.30/live?token=%3Credacted%3E\r\nm=video"),
              std::string::npos)
        << describe.raw_redacted;
    // The SDP still configured the track and the SETUP still matched it.
    ASSERT_EQ(session.sdp_tracks.size(), 1u);
    EXPECT_EQ(session.sdp_tracks[0].resolved_control,
              "rtsp://192.168.1.30/live/trackID=1?token=%3Credacted%3E");
    EXPECT_EQ(session.transport_used, "RTP/AVP/TCP;unicast;interleaved=0-1");
}

TEST(CaptureTextSafety, SdpByteThatIsNotUtf8StillGivesASessionThatOpens) {
    model::StreamSession session;
    // A camera that writes its control names in Latin-1.
    const std::string file = import_and_save(echoing_camera("cam\xE9ra"), session);
    ASSERT_EQ(session.sdp_tracks.size(), 1u);
    // 0xE9 opens a three-byte UTF-8 sequence, but the "r" after it cannot continue one, so that
    // single byte becomes U+FFFD (EF BF BD) and "ra" survives.
    EXPECT_EQ(session.sdp_tracks[0].control, "cam\xEF\xBF\xBDra");

    const auto reopened =
        diagnosis::open_session_bytes(file, "echo.odsession", std::chrono::system_clock::now());
    ASSERT_TRUE(reopened) << reopened.error();
    // Both sides already hold the replacement character, so equality shows that encoding and
    // reopening change the text no further.
    EXPECT_EQ(reopened->sdp_tracks, session.sdp_tracks);
    EXPECT_EQ(reopened->messages, session.messages);
}

}  // namespace
}  // namespace ondrel::capture
