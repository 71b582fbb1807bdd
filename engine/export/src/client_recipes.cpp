/*
 * Fits five fixed command templates to one session. stream_url picks a URL that can be printed,
 * use_tcp picks the transport, and the codec picks the GStreamer elements; build_client_recipes
 * then fills the templates. The same URL is quoted differently for each place it lands in: a shell
 * string, a Python literal inside a shell string, or a raw configuration line. A new recipe has to
 * choose the form that suits its own quoting.
 */
#include "ondrel/export/client_recipes.hpp"

#include <fmt/format.h>

#include <ondrel/model/summaries.hpp>
#include <ondrel/text/ascii.hpp>
#include <ondrel/text/utf8.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::exports {
namespace {

constexpr std::string_view kRtspScheme = "rtsp://";

// Control characters (C0, DEL, C1) or Unicode white space. Such a URL cannot
// be pasted safely: the go2rtc snippet is YAML that takes the URL raw, and a
// line break there would add configuration lines of the sender's choosing.
bool has_control_or_white_space(std::string_view url) {
    for (std::size_t i = 0; i < url.size();) {
        const auto [cp, length] = text::decode_char(url, i);
        if (text::is_control(cp) || text::is_white_space(cp)) return true;
        // Steps by whole characters, so a multi-byte space such as U+3000 is seen as one code
        // point and not as separate bytes.
        i += length;
    }
    return false;
}

std::string stream_url(const model::StreamSession& session) {
    // Decoded before the checks, so that they examine the same text that is later printed.
    const std::string target = text::decode_utf8_lossy(model::target_url(session.source));
    if (!target.starts_with(kRtspScheme) || has_control_or_white_space(target)) {
        return std::string(kPlaceholderStreamUrl);
    }
    if (session.auth_used) {
        // The placeholder pair goes between the scheme and the rest, so host/live follows the @
        // sign. The fallback URL above is returned without it, even for a session that used
        // authentication.
        return "rtsp://<USER>:<PASS>@" + target.substr(kRtspScheme.size());
    }
    return target;
}

bool use_tcp(const model::StreamSession& session) {
    // A probe in which only TCP worked outweighs the recorded transport. In the other cases, such
    // as both working, the text of transport_used decides, and RTP/AVP/TCP in any letter case
    // counts as TCP.
    if (const auto& dual = session.dual_transport; dual && dual->tcp_ok && !dual->udp_ok) {
        return true;
    }
    return text::to_ascii_upper(session.transport_used).find("TCP") != std::string::npos;
}

bool is_h265(std::string_view codec) {
    return text::equals_ignore_ascii_case(codec, "hevc") ||
           text::equals_ignore_ascii_case(codec, "h265");
}

// Puts a backslash before every character of `specials`.
std::string backslash_escape(std::string_view text, std::string_view specials) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (specials.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// For a URL between double quotes on a shell command line.
std::string shell_quoted_escape(std::string_view url) {
    // The four characters that stay special between double quotes in a shell. The backslash must
    // be among them, or one already in the URL would cancel the escape added after it.
    return backslash_escape(url, "\\\"$`");
}

}  // namespace

std::vector<ClientRecipe> build_client_recipes(const model::StreamSession& session) {
    const std::string url = stream_url(session);
    const bool tcp = use_tcp(session);
    const std::string_view transport = tcp ? "tcp" : "udp";
    const std::string_view chain =
        is_h265(session.video_spec.codec) ? "rtph265depay ! h265parse" : "rtph264depay ! h264parse";
    const std::string shell_url = shell_quoted_escape(url);
    // Two layers, applied in the reverse of the order in which they are removed: Python's quoting
    // first, then the shell's. A quote ' becomes \' and then \\'; the shell turns that back into
    // \' and Python reads '.
    const std::string python_url = shell_quoted_escape(backslash_escape(url, "\\'"));
    // Goes in without escapes, since the snippet has no quotes around it. This relies on
    // stream_url having replaced a URL with line breaks or spaces.
    const std::string go2rtc_source =
        tcp ? fmt::format("ffmpeg:{}#video=copy#raw=-rtsp_transport tcp", url)
            : fmt::format("{}#backchannel=0", url);

    std::vector<ClientRecipe> recipes;
    recipes.reserve(5);
    recipes.push_back(ClientRecipe{
        "Verify clean decode & remux",
        fmt::format(
            "ffmpeg -loglevel warning -rtsp_transport {} -fflags +genpts -i \"{}\" -t 10 -c "
            "copy -f null -",
            transport, shell_url),
        tcp ? "Forces TCP interleaved transport to bypass UDP drops/NAT and checks bitstream "
              "continuity."
            : "Checks continuous stream reception and timestamp monotonicity over UDP.",
        "FFmpeg"});
    recipes.push_back(ClientRecipe{
        "Inspect frame types & GOP cadence",
        fmt::format("ffprobe -v error -rtsp_transport {} -select_streams v:0 -show_entries "
                    "frame=pict_type,pkt_pts_time,pkt_size -of csv=p=0 \"{}\" | head -n 60",
                    transport, shell_url),
        "Prints exact I/P/B frame intervals to verify camera GOP settings.", "FFprobe"});
    // The variable is set in front of python3 and so applies to that one command. The timeout is
    // in microseconds: 5000000 is the 5 s named in the description.
    recipes.push_back(ClientRecipe{
        "Python AI pipeline capture (no hang)",
        fmt::format(
            "OPENCV_FFMPEG_CAPTURE_OPTIONS=\"rtsp_transport;{}|timeout;5000000\" python3 -c "
            "\"import cv2; cap=cv2.VideoCapture('{}', cv2.CAP_FFMPEG); print('opened:', "
            "cap.isOpened(), cap.read()[0])\"",
            transport, python_url),
        "Pins OpenCV FFmpeg transport + 5s socket timeout (FFmpeg 5+ `timeout` option) so "
        "inference workers never deadlock.",
        "OpenCV"});
    recipes.push_back(ClientRecipe{
        "Low-latency RTSP depay pipeline",
        fmt::format("gst-launch-1.0 rtspsrc location=\"{}\" protocols={} latency=150 ! {} ! "
                    "fakesink silent=false",
                    shell_url, transport, chain),
        "Tests depayloader and parser stability with explicit 150 ms jitter buffer.", "GStreamer"});
    // The indentation is part of the YAML: the source has to remain a list item below camera_main,
    // which sits below streams.
    recipes.push_back(ClientRecipe{
        "Frigate / Home Assistant stream config",
        fmt::format("streams:\n  camera_main:\n    - {}", go2rtc_source),
        "Valid go2rtc/Frigate stream config matching the verified transport path.", "go2rtc"});
    return recipes;
}

}  // namespace ondrel::exports
