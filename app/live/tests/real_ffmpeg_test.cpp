// The monitor with the real ffmpeg against GStreamer's RTSP server on
// 127.0.0.1: H.264 video with G.711 audio behind Digest authentication.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/live/monitor.hpp"
#include "ondrel/process/child.hpp"
#include "ondrel/rtsp_testing/scripted_server.hpp"
#include "png_reader.hpp"
#include "stub_fixture.hpp"

namespace ondrel::live {
namespace {

using model::Transport;
using namespace std::chrono_literals;

// Reads until the other end closes the pipe. A read error ends the loop in the same way, so the
// caller gets the text so far and cannot tell the two apart.
std::string read_to_end(process::FileDescriptor& fd) {
    std::string text;
    std::byte buffer[4096];
    for (;;) {
        auto n = process::read_some(fd.get(), buffer);
        if (!n || *n == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer), *n);
    }
}

// One line, read byte by byte so nothing after it is taken; empty at the end.
std::string read_line(process::FileDescriptor& fd) {
    std::string line;
    std::byte c[1];
    // The newline stays in the result. If the pipe ends in mid-line, the part read so far comes
    // back without one.
    while (line.empty() || line.back() != '\n') {
        auto n = process::read_some(fd.get(), c);
        if (!n || *n != 1) return line;
        line += static_cast<char>(c[0]);
    }
    return line;
}

// What ffprobe said of a file. A default report, without success or duration, also stands for an
// ffprobe that could not be started.
struct ProbeReport {
    bool success = false;
    std::string text;  // ffprobe's "key=value" lines
    // In seconds; empty if the text has no duration or one that is not a number.
    std::optional<double> duration;
};

ProbeReport probe_file(const fs::path& file) {
    process::SpawnRequest probe;
    probe.program = "ffprobe";
    probe.args = {"-v",
                  "error",
                  "-show_entries",
                  "stream=codec_type,codec_name:format=duration",
                  "-of",
                  "default=noprint_wrappers=1",
                  file.string()};
    probe.out = process::Stdio::pipe;
    ProbeReport report;
    auto child = process::spawn(probe);
    if (!child) return report;
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    report.text = read_to_end(child->stdout_pipe());
    const auto status = child->wait();
    report.success = status && status->success();
    const auto at = report.text.find("duration=");
    if (at != std::string::npos) {
        try {
            // 9 is the length of "duration=". stod stops at the end of the number, so
            // "duration=3.200000" followed by more lines gives 3.2.
            report.duration = std::stod(report.text.substr(at + 9));
        } catch (const std::exception&) {
            // "duration=N/A": no index to read it from
        }
    }
    return report;
}

// The children of every thread of a process, and theirs in turn.
std::vector<pid_t> descendants_of(pid_t pid) {
    // Depth first: a child comes right before its own descendants. A process that is already gone
    // gives an empty result, since opening its folder reports through `missing` and does not
    // throw.
    std::vector<pid_t> found;
    std::error_code missing;
    for (const auto& task :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", missing)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child = 0; list >> child;) {
            found.push_back(child);
            const auto below = descendants_of(child);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

// Runs one RTSP server process for each test and keeps its port and a scratch folder. A skip or a
// failed assertion leaves SetUp early, so TearDown has to cope with members that were never
// filled.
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
        const std::string line = read_line(server_.stdout_pipe());
        // The line is empty if the server ended without printing one, and stoi would throw on it.
        ASSERT_FALSE(line.empty()) << "server did not start";
        // stoi stops at the space, so "5000 1234" gives port 5000; the pid after it is not used.
        port_ = std::stoi(line);
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process can share the name because TearDown removes the folder.
        dir_ = fs::temp_directory_path() / ("live-real-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // dir_ is still empty if SetUp left before choosing a folder.
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // The default password holds a space in its percent-encoded form, as a URL cannot carry a raw
    // one. A test passes another password to be refused.
    std::string url(std::string_view password = "pa%20ss") const {
        return "rtsp://user:" + std::string(password) + "@127.0.0.1:" + std::to_string(port_) +
               "/live";
    }

    process::Child server_;  // killed and reaped when the test ends
    int port_ = 0;
    fs::path dir_;
};

// One monitor watches the same stream under two ids at once, so the transports are also shown not
// to disturb each other.
TEST_F(RealFfmpeg, FramesArriveOverTcpAndUdpAndASnapshotIsTheFullPicture) {
    LiveVideoMonitor monitor([] {});
    ASSERT_TRUE(monitor.ffmpeg_available());
    monitor.start_watching("tcp", url(), Transport::Tcp);
    monitor.start_watching("udp", url(), Transport::Udp);
    // Both ids must reach three frames within the same 30 s. The message after the assertion is
    // evaluated only on failure, so it shows each status text as it is once the wait has run out.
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
        // Only the part after the frame rate is matched, since the number in front of it varies.
        EXPECT_NE(status.status_text.find(std::string(" fps \u00b7 ") + label), std::string::npos);
        const auto frame = monitor.frame_since(id, 0);
        ASSERT_TRUE(frame);
        // 640 * 360 pixels of 3 bytes each.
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

// The watch must settle in Error within 30 s, with the 401 put into words for the user and the
// attempt count at 0.
TEST_F(RealFfmpeg, WrongCredentialsEndInTheUnauthorizedText) {
    LiveVideoMonitor monitor([] {});
    monitor.start_watching("cam", url("wrong"), Transport::Tcp);
    ASSERT_TRUE(
        eventually([&] { return monitor.statuses().at("cam").status == WatchStatus::Error; }, 30s));
    const auto status = monitor.statuses().at("cam");
    EXPECT_EQ(status.status_text, "401 Unauthorized \u2014 check username & password");
    EXPECT_EQ(status.attempt, 0u);
}

// SetUp asks the server for G.711 (pcmu) audio, so finding AAC in the file shows that the sound
// was converted. The watch and the recording run side by side under one id.
TEST_F(RealFfmpeg, RecordingGivesAnMp4WithH264AndTheAudioAsAac) {
    LiveVideoMonitor monitor([] {});
    monitor.start_watching("cam", url(), Transport::Tcp);
    const auto output = dir_ / "clip.mp4";
    // Taken before the recording starts, so the span measured after the stop also covers
    // connecting and probing and is an upper bound for the clip's length.
    const auto started_at = std::chrono::steady_clock::now();
    auto started = monitor.start_recording("cam", url(), Transport::Tcp, output);
    ASSERT_TRUE(started) << started.error();
    // ffmpeg opens the file once it has probed the stream (a few seconds
    // here); the file then also holds what the probe read.
    ASSERT_TRUE(eventually([&] { return fs::exists(output); }, 30s));
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(monitor.statuses().at("cam").recording);
    EXPECT_EQ(monitor.stop_recording("cam"), (EndedRecording{output.string()}));
    const std::chrono::duration<double> recorded = std::chrono::steady_clock::now() - started_at;
    EXPECT_FALSE(monitor.statuses().at("cam").recording_error.has_value());

    const auto report = probe_file(output);
    EXPECT_TRUE(report.success) << report.text;
    // ffprobe prints a stream's codec_name right before its codec_type, so matching both lines
    // together ties the codec to the kind of stream.
    EXPECT_NE(report.text.find("codec_name=h264\ncodec_type=video"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("codec_name=aac\ncodec_type=audio"), std::string::npos)
        << report.text;
    ASSERT_TRUE(report.duration) << report.text;
    // At least the 3 s slept after the file appeared, and at most the whole time from start to
    // stop plus half a second. If 6.2 s went by, a clip of up to 6.7 s passes.
    EXPECT_GE(*report.duration, 3.0) << report.text;
    EXPECT_LE(*report.duration, recorded.count() + 0.5) << report.text;
}

// A camera that accepts PLAY and then sends nothing: a recorder of it has
// begun, and has no media to write.
std::vector<rtsp_testing::Turn> holding_play() {
    using rtsp_testing::expect;
    using rtsp_testing::reply;
    // One video track and no audio. The rtpmap line binds the dynamic payload type 96 to H.264
    // with its 90 kHz clock, and the control line names the track that SETUP is sent for.
    const std::string sdp =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=held\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
        "a=fmtp:96 packetization-mode=1\r\na=control:track1\r\n";
    // One turn for each request, in the order an RTSP client sends them. The answer to SETUP
    // grants interleaved channels, which fits a recorder that uses TCP, and PLAY repeats the
    // session id given there.
    return {
        {expect("OPTIONS"), {reply().with_header("Public", "OPTIONS, DESCRIBE, SETUP, PLAY")}},
        {expect("DESCRIBE"),
         {reply().with_header("Content-Type", "application/sdp").with_body(sdp)}},
        {expect("SETUP"),
         {reply()
              .with_header("Transport", "RTP/AVP/TCP;unicast;interleaved=0-1")
              .with_header("Session", "held")}},
        {expect("PLAY"), {reply().with_header("Session", "held")}},
    };
}

// Stopped before the camera sent any media: whatever the recorder had begun
// is gone, and the caller learns that nothing was recorded. Once at once,
// and once while the recorder waits for media its camera never sends.
TEST_F(RealFfmpeg, ARecordingStoppedAtOnceLeavesNoFile) {
    LiveVideoMonitor monitor([] {});
    // The watch plays the real server while the recording goes to the scripted camera; only the id
    // "cam" joins them.
    monitor.start_watching("cam", url(), Transport::Tcp);
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "stopped after PLAY" : "stopped at once");
        // Each round has its own camera and so its own list of requests: the PLAY waited for below
        // cannot be one from an earlier round.
        const rtsp_testing::ScriptedServer camera(holding_play());
        const auto output = dir_ / (playing ? "after-play.mp4" : "at-once.mp4");
        auto started = monitor.start_recording("cam", camera.url("/held"), Transport::Tcp, output);
        ASSERT_TRUE(started) << started.error();
        if (playing) {
            ASSERT_TRUE(eventually([&] {
                const auto requests = camera.requests();
                return std::any_of(requests.begin(), requests.end(),
                                   [](const std::string& r) { return r.starts_with("PLAY "); });
            })) << "the recorder never asked the camera to play";
        }
        EXPECT_EQ(monitor.stop_recording("cam"),
                  (EndedRecording{.path = output.string(), .empty = true}));
        // Checked without a wait, so the file has to be gone by the time stop_recording returns.
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(monitor.statuses().at("cam").recording);
    }
}

// kill -9 of the program while it records: the recorder is told to finish
// when its parent dies, so the file still gets its index and plays.
TEST_F(RealFfmpeg, ARecordingSurvivesTheProgramBeingKilled) {
    // Orphaned children come to this process, so the test can wait for the
    // recorder to finish its file.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // A failed ASSERT returns from the test at once, so a destructor resets the flag on every way
    // out and later tests do not adopt orphans.
    struct NoLongerAdopting {
        ~NoLongerAdopting() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } adopting_until_the_end;
    const auto output = dir_ / "crash.mp4";
    process::SpawnRequest request;
    request.program = ONDREL_RECORDING_HELPER;
    request.args = {url(), output.string()};
    request.out = process::Stdio::pipe;
    auto helper = process::spawn(request);
    ASSERT_TRUE(helper) << helper.error().message();
    // The helper prints this only after start_recording has succeeded. If it fails it exits, the
    // pipe closes and the line is empty.
    ASSERT_EQ(read_line(helper->stdout_pipe()), "recording\n");
    ASSERT_TRUE(eventually(
        [&] {
            std::error_code ignored;
            // For a missing file file_size returns the largest value there is, which is above 0,
            // so the error code has to be checked as well.
            return fs::file_size(output, ignored) > 0 && !ignored;
        },
        30s));
    std::this_thread::sleep_for(3s);

    // A decoder, and a recorder under its guard.
    const auto children = descendants_of(helper->pid());
    // Three processes: the decoder, the guard and the recorder below the guard.
    ASSERT_EQ(children.size(), 3u);
    ASSERT_TRUE(helper->kill());
    ASSERT_TRUE(helper->wait());
    std::string ends;  // how each child ended, for a failure message
    for (const pid_t child : children) {
        int status = 0;
        EXPECT_TRUE(eventually(
            [&] {
                const pid_t got = ::waitpid(child, &status, WNOHANG);
                // waitpid gives 0 while the child runs. ECHILD counts as "not yet", because a
                // process deeper down becomes a child of this one only once its own parent is
                // gone. EINTR is tried again, and any other error ends the wait.
                return got == child || (got < 0 && errno != ECHILD && errno != EINTR);
            },
            20s))
            << "child " << child << " still runs";
        // Adds one entry for each child: an exit with 0 and a death by signal 9 give " exit 0
        // signal 9".
        ends += WIFSIGNALED(status) ? " signal " + std::to_string(WTERMSIG(status))
                                    : " exit " + std::to_string(WEXITSTATUS(status));
    }
    SCOPED_TRACE("children ended with" + ends);

    const auto report = probe_file(output);
    EXPECT_TRUE(report.success) << report.text;
    EXPECT_NE(report.text.find("codec_name=h264\ncodec_type=video"), std::string::npos)
        << report.text;
    ASSERT_TRUE(report.duration) << report.text;
    // The kill came 3 s after the file had its first bytes; the bound leaves a second for media
    // that had not reached the recorder's file by then.
    EXPECT_GE(*report.duration, 2.0) << report.text;
}

}  // namespace
}  // namespace ondrel::live
