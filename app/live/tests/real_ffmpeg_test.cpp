// The monitor with the real ffmpeg against GStreamer's RTSP server on
// 127.0.0.1: H.264 video with G.711 audio behind Digest authentication.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ondrel/live/monitor.hpp"
#include "ondrel/process/child.hpp"
#include "png_reader.hpp"
#include "stub_fixture.hpp"

namespace ondrel::live {
namespace {

using model::Transport;
using namespace std::chrono_literals;

std::string read_to_end(process::FileDescriptor& fd) {
    std::string text;
    std::byte buffer[4096];
    for (;;) {
        auto n = process::read_some(fd.get(), buffer);
        if (!n || *n == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer), *n);
    }
}

class RealFfmpeg : public testing::Test {
  protected:
    void SetUp() override {
        if (!process::find_in_path("ffmpeg") || !process::find_in_path("ffprobe") ||
            !fs::exists("/usr/bin/python3")) {
            GTEST_SKIP() << "ffmpeg, ffprobe or python3 missing";
        }
        process::SpawnRequest request;
        request.program = "/usr/bin/python3";
        request.args = {ONDREL_RTSP_TEST_SERVER, "--codec", "h264", "--audio", "pcmu"};
        request.out = process::Stdio::pipe;
        auto started = process::spawn(request);
        ASSERT_TRUE(started) << started.error().message();
        server_ = std::move(*started);
        // The server prints "<port> <pid>" once it listens.
        std::string line;
        std::byte c[1];
        while (line.find('\n') == std::string::npos) {
            auto n = process::read_some(server_.stdout_pipe().get(), c);
            ASSERT_TRUE(n && *n == 1) << "server did not start";
            line += static_cast<char>(c[0]);
        }
        port_ = std::stoi(line);
        dir_ = fs::temp_directory_path() / ("live-real-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string url(std::string_view password = "pa%20ss") const {
        return "rtsp://user:" + std::string(password) + "@127.0.0.1:" + std::to_string(port_) +
               "/live";
    }

    process::Child server_;  // killed and reaped when the test ends
    int port_ = 0;
    fs::path dir_;
};

TEST_F(RealFfmpeg, FramesArriveOverTcpAndUdpAndASnapshotIsTheFullPicture) {
    LiveVideoMonitor monitor([] {});
    ASSERT_TRUE(monitor.ffmpeg_available());
    monitor.start_watching("tcp", url(), Transport::Tcp);
    monitor.start_watching("udp", url(), Transport::Udp);
    ASSERT_TRUE(eventually(
        [&] {
            const auto all = monitor.statuses();
            return all.at("tcp").frames_total >= 3 && all.at("udp").frames_total >= 3;
        },
        30s))
        << monitor.statuses().at("tcp").status_text << " / "
        << monitor.statuses().at("udp").status_text;
    for (const auto& [id, label] : {std::pair{"tcp", "TCP"}, std::pair{"udp", "UDP"}}) {
        const auto status = monitor.statuses().at(id);
        EXPECT_EQ(status.status, WatchStatus::Live);
        EXPECT_EQ(status.width, 640u);
        EXPECT_EQ(status.height, 360u);
        EXPECT_NE(status.status_text.find(std::string(" fps \u00b7 ") + label), std::string::npos);
        const auto frame = monitor.frame_since(id, 0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->rgb.size(), 691200u);
    }
    const auto path = dir_ / "shot.png";
    auto size = monitor.save_snapshot("tcp", path);
    ASSERT_TRUE(size) << size.error();
    const auto png = read_png(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 640u);
    EXPECT_EQ(png->height, 360u);
}

TEST_F(RealFfmpeg, WrongCredentialsEndInTheUnauthorizedText) {
    LiveVideoMonitor monitor([] {});
    monitor.start_watching("cam", url("wrong"), Transport::Tcp);
    ASSERT_TRUE(
        eventually([&] { return monitor.statuses().at("cam").status == WatchStatus::Error; }, 30s));
    const auto status = monitor.statuses().at("cam");
    EXPECT_EQ(status.status_text, "401 Unauthorized \u2014 check username & password");
    EXPECT_EQ(status.attempt, 0u);
}

TEST_F(RealFfmpeg, RecordingGivesAnMp4WithH264AndTheAudioAsAac) {
    LiveVideoMonitor monitor([] {});
    monitor.start_watching("cam", url(), Transport::Tcp);
    const auto output = dir_ / "clip.mp4";
    const auto started_at = std::chrono::steady_clock::now();
    auto started = monitor.start_recording("cam", url(), Transport::Tcp, output);
    ASSERT_TRUE(started) << started.error();
    // ffmpeg opens the file once it has probed the stream (a few seconds
    // here); the file then also holds what the probe read.
    ASSERT_TRUE(eventually([&] { return fs::exists(output); }, 30s));
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(monitor.statuses().at("cam").recording);
    EXPECT_EQ(monitor.stop_recording("cam"), output.string());
    const std::chrono::duration<double> recorded = std::chrono::steady_clock::now() - started_at;
    EXPECT_FALSE(monitor.statuses().at("cam").recording_error.has_value());

    process::SpawnRequest probe;
    probe.program = "ffprobe";
    probe.args = {"-v",
                  "error",
                  "-show_entries",
                  "stream=codec_type,codec_name:format=duration",
                  "-of",
                  "default=noprint_wrappers=1",
                  output.string()};
    probe.out = process::Stdio::pipe;
    auto child = process::spawn(probe);
    ASSERT_TRUE(child);
    const std::string report = read_to_end(child->stdout_pipe());
    EXPECT_TRUE(child->wait()->success());
    EXPECT_NE(report.find("codec_name=h264\ncodec_type=video"), std::string::npos) << report;
    EXPECT_NE(report.find("codec_name=aac\ncodec_type=audio"), std::string::npos) << report;
    const auto at = report.find("duration=");
    ASSERT_NE(at, std::string::npos) << report;
    const double duration = std::stod(report.substr(at + 9));
    EXPECT_GE(duration, 3.0) << report;
    EXPECT_LE(duration, recorded.count() + 0.5) << report;
}

}  // namespace
}  // namespace ondrel::live
