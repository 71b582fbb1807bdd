/*
 * Builds the argument lists for the two kinds of ffmpeg run, one decoding to stdout and one
 * recording to a file. Both share the socket timeout and the transport choice, and both take the
 * URL unchanged, credentials included. Order matters to ffmpeg: options before -i apply to the
 * input, those after it to the output.
 */
#include "ondrel/live/command_lines.hpp"

#include <fmt/format.h>

#include "ondrel/live/watch_status.hpp"
#include "ondrel/text/ascii.hpp"

namespace ondrel::live {

namespace {
// ffmpeg 5.1 knows no -rw_timeout for RTSP; -timeout is the socket timeout in
// microseconds, so a stalled camera ends the run instead of blocking it.
constexpr std::string_view kSocketTimeoutOption = "-timeout";
// Equal to 6 seconds.
constexpr std::string_view kSocketTimeoutMicros = "6000000";
}  // namespace

bool is_camera_url(std::string_view url) {
    return text::starts_with_ignore_ascii_case(url, "rtsp://") ||
           text::starts_with_ignore_ascii_case(url, "rtsps://");
}

std::string scale_filter() {
    return fmt::format(
        "scale={}:{}:force_original_aspect_ratio=decrease,pad={}:{}:(ow-iw)/2:(oh-ih)/2",
        kFrameWidth, kFrameHeight, kFrameWidth, kFrameHeight);
}

std::string_view rtsp_transport_option(model::Transport transport) {
    return transport == model::Transport::Udp ? "udp" : "tcp";
}

// -an drops the audio. The rawvideo output has no headers, so a picture is told from the next only
// by its size, 640 × 360 × 3 = 691200 bytes; the filter's padding keeps that size for every camera
// shape.
std::vector<std::string> decoder_arguments(const std::string& url, model::Transport transport) {
    return {"-hide_banner",
            "-loglevel",
            "error",
            std::string(kSocketTimeoutOption),
            std::string(kSocketTimeoutMicros),
            "-rtsp_transport",
            std::string(rtsp_transport_option(transport)),
            "-fflags",
            "nobuffer",
            "-flags",
            "low_delay",
            "-i",
            url,
            "-an",
            "-vf",
            scale_filter(),
            "-r",
            std::to_string(kFramesPerSecond),
            "-f",
            "rawvideo",
            "-pix_fmt",
            "rgb24",
            "pipe:1"};
}

// 0:v must exist, while the ? in 0:a? lets a camera without sound record too. -y overwrites an
// existing file instead of asking.
std::vector<std::string> recorder_arguments(const std::string& url, model::Transport transport,
                                            const std::filesystem::path& output) {
    // "file:" keeps a name such as "-x", "pipe:1" or "tcp://…" a plain file.
    return {"-hide_banner",
            "-loglevel",
            "error",
            "-y",
            std::string(kSocketTimeoutOption),
            std::string(kSocketTimeoutMicros),
            "-rtsp_transport",
            std::string(rtsp_transport_option(transport)),
            "-i",
            url,
            "-map",
            "0:v",
            "-map",
            "0:a?",
            "-c:v",
            "copy",
            "-c:a",
            "aac",
            "-movflags",
            "+faststart",
            "file:" + std::filesystem::absolute(output).lexically_normal().string()};
}

}  // namespace ondrel::live
