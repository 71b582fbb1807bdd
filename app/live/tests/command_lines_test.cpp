#include "ondrel/live/command_lines.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "watch_state.hpp"

namespace ondrel::live {
namespace {

using model::Transport;
using Args = std::vector<std::string>;

TEST(CommandLines, DecoderAsksForRawRgbAtTenFramesWithASocketTimeout) {
    const std::string url = "rtsp://u:p@cam/live";
    const Args tcp = {"-hide_banner",
                      "-loglevel",
                      "error",
                      "-timeout",
                      "6000000",
                      "-rtsp_transport",
                      "tcp",
                      "-fflags",
                      "nobuffer",
                      "-flags",
                      "low_delay",
                      "-i",
                      url,
                      "-an",
                      "-vf",
                      "scale=640:360:force_original_aspect_ratio=decrease,pad=640:360:(ow-iw)/2:"
                      "(oh-ih)/2",
                      "-r",
                      "10",
                      "-f",
                      "rawvideo",
                      "-pix_fmt",
                      "rgb24",
                      "pipe:1"};
    EXPECT_EQ(decoder_arguments(url, Transport::Tcp), tcp);
    EXPECT_EQ(decoder_arguments(url, Transport::AutoDual), tcp);
    Args udp = tcp;
    udp[6] = "udp";
    EXPECT_EQ(decoder_arguments(url, Transport::Udp), udp);
}

TEST(CommandLines, RecorderWritesAnAbsoluteFileUrlAndTurnsAudioIntoAac) {
    const std::string url = "rtsps://cam/live";
    const std::string cwd = std::filesystem::current_path().string();
    const std::vector<std::pair<std::filesystem::path, std::string>> outputs = {
        {"/tmp/rec.mp4", "file:/tmp/rec.mp4"},
        {"-y.mp4", "file:" + cwd + "/-y.mp4"},
        {"pipe:1", "file:" + cwd + "/pipe:1"},
        {"tcp://evil:9/x", "file:" + cwd + "/tcp:/evil:9/x"},
        {"/tmp/a/../b.mp4", "file:/tmp/b.mp4"},
    };
    for (const auto& [output, expected] : outputs) {
        const Args args = recorder_arguments(url, Transport::Udp, output);
        const Args want = {"-hide_banner",
                           "-loglevel",
                           "error",
                           "-y",
                           "-timeout",
                           "6000000",
                           "-rtsp_transport",
                           "udp",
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
                           expected};
        EXPECT_EQ(args, want) << output;
    }
    EXPECT_EQ(recorder_arguments(url, Transport::AutoDual, "/x.mp4")[7], "tcp");
}

TEST(CommandLines, OnlyRtspAndRtspsUrlsReachTheDecoder) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"rtsp://cam/live", true},    {"RTSP://cam/live", true},
        {"rtsps://cam/live", true},   {"RtSpS://cam", true},
        {"file:/etc/passwd", false},  {"http://cam/stream", false},
        {"/dev/video0", false},       {"-i", false},
        {" rtsp://cam/live", false},  {"rtsp:/cam", false},
        {"rtspx://cam", false},       {"", false},
        {"concat:rtsp://a|b", false}, {"subfile,,start,0,end,0,,:rtsp://x", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(is_camera_url(url), ok) << url;
}

TEST(ReaderThreadName, FitsFifteenBytesWithoutCuttingALetter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cam-1", "rtsp-live-cam-1"},
        {"cam-12", "rtsp-live-cam-1"},
        {"", "rtsp-live-"},
        {"ab\xc3\xa9\xc3\xa9", "rtsp-live-ab\xc3\xa9"},  // 16 bytes whole: the last é goes
        {"abcd\xc3\xa9", "rtsp-live-abcd"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(reader_thread_name(id), name) << id;
        EXPECT_LE(reader_thread_name(id).size(), 15u);
    }
}

}  // namespace
}  // namespace ondrel::live
