#include "ondrel/live/monitor.hpp"

#include <dirent.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "ondrel/live/command_lines.hpp"
#include "png_reader.hpp"
#include "stub_fixture.hpp"

namespace ondrel::live {
namespace {

using model::Transport;
using namespace std::chrono_literals;

const std::string kConnecting = "Connecting to RTSP stream\u2026";
const std::string kNoFfmpeg =
    "FFmpeg not found in PATH \u2014 install ffmpeg for live video preview";
const std::string kRefused = "Connection refused \u2014 verify camera IP & RTSP port";
const std::string k401 = "401 Unauthorized \u2014 check username & password";
const std::string k404 = "404 Not Found \u2014 verify vendor RTSP stream path";
const std::string kNoFrame = "No decoded video frame available yet \u2014 wait for LIVE video.";

// Every call into the monitor goes through one lock, so that the repaint
// callback may read the statuses from a reader thread and keep each
// camera's history of distinct statuses.
class WatchedMonitor {
  public:
    explicit WatchedMonitor(MonitorOptions options = {10ms}) : shared_(std::make_shared<Shared>()) {
        monitor_ = std::make_unique<LiveVideoMonitor>([shared = shared_] { shared->on_repaint(); },
                                                      options);
        std::unique_lock lock(shared_->mutex);
        shared_->monitor = monitor_.get();
        // The ffmpeg check's answer asks for a repaint, which reads every
        // status: waited for here, so that it takes no status a test reads
        // once (a recording that ended).
        shared_->changed.wait_for(lock, 15s, [&] { return shared_->repaints > 0; });
    }
    ~WatchedMonitor() {
        std::lock_guard lock(shared_->mutex);
        monitor_.reset();  // stop_all while no repaint can read a half-gone monitor
        shared_->monitor = nullptr;
    }

    template <typename F>
    auto with(F&& f) {
        std::lock_guard lock(shared_->mutex);
        return f(*monitor_);
    }
    CameraWatchStatus status(const std::string& id) {
        return with([&](LiveVideoMonitor& m) { return m.statuses().at(id); });
    }
    std::vector<CameraWatchStatus> history(const std::string& id) {
        std::lock_guard lock(shared_->mutex);
        return shared_->history[id];
    }
    int repaints() {
        std::lock_guard lock(shared_->mutex);
        return shared_->repaints;
    }
    // Waits until the camera's history satisfies the condition.
    bool wait_history(const std::string& id,
                      const std::function<bool(const std::vector<CameraWatchStatus>&)>& done) {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, 15s, [&] { return done(shared_->history[id]); });
    }

  private:
    struct Shared {
        std::recursive_mutex mutex;
        std::condition_variable_any changed;
        LiveVideoMonitor* monitor = nullptr;
        std::map<std::string, std::vector<CameraWatchStatus>> history;
        int repaints = 0;

        void on_repaint() {
            std::lock_guard lock(mutex);
            ++repaints;
            if (monitor == nullptr) return;
            for (auto& [id, status] : monitor->statuses()) {
                auto& list = history[id];
                if (list.empty() || !(list.back() == status)) list.push_back(status);
            }
            changed.notify_all();
        }
    };
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<LiveVideoMonitor> monitor_;
};

std::vector<std::string> thread_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

TEST_F(StubFfmpeg, WithoutFfmpegEveryCameraIsInErrorWithAWatcher) {
    for (const char* version_exit : {"", "1"}) {
        if (*version_exit) {
            ::setenv("STUB_FFMPEG_VERSION_EXIT", version_exit, 1);  // present but broken
        } else {
            ::setenv("PATH", (dir_ / "out").c_str(), 1);  // absent
        }
        WatchedMonitor monitor;
        monitor.with([](LiveVideoMonitor& m) {
            EXPECT_FALSE(m.ffmpeg_available());
            m.start_watching("cam-1", "rtsp://stub/frames=1", Transport::Tcp);
            EXPECT_TRUE(m.is_watching("cam-1"));
            EXPECT_EQ(m.save_snapshot("cam-1", "x.png").error(), kNoFrame);
            EXPECT_EQ(m.start_recording("cam-1", "rtsp://stub/", Transport::Tcp, "x.mp4").error(),
                      "FFmpeg is required for local MP4 recording (not found in PATH).");
        });
        const auto status = monitor.status("cam-1");
        EXPECT_EQ(status.status, WatchStatus::Error);
        EXPECT_EQ(status.status_text, kNoFfmpeg);
        EXPECT_EQ(status.camera_id, "cam-1");
        EXPECT_EQ(count_runs(), 0u);
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
    }
}

// The ffmpeg check runs beside the monitor, so the window's start does not
// wait for ffmpeg to load: while "ffmpeg -version" has not answered, the
// monitor says it does not know yet; then it gives the answer, and asks for
// the frame that shows it (nothing else wakes an idle window).
TEST_F(StubFfmpeg, TheFfmpegCheckDoesNotHoldTheMonitorsMaking) {
    const auto gate = dir_ / "version-gate";
    ::setenv("STUB_FFMPEG_VERSION_GATE", gate.c_str(), 1);
    {
        const auto repaints = std::make_shared<std::atomic<int>>(0);
        LiveVideoMonitor m([repaints] { ++*repaints; }, {10ms});
        EXPECT_FALSE(m.ffmpeg_checked().has_value());
        EXPECT_EQ(repaints->load(), 0);
        std::ofstream(gate) << "go";
        EXPECT_TRUE(m.ffmpeg_available());
        EXPECT_EQ(m.ffmpeg_checked(), std::optional<bool>(true));
        for (int i = 0; i < 5000 && repaints->load() == 0; ++i) std::this_thread::sleep_for(2ms);
        EXPECT_EQ(repaints->load(), 1);
    }
    ::unsetenv("STUB_FFMPEG_VERSION_GATE");
}

TEST_F(StubFfmpeg, OnlyRtspUrlsStartADecoder) {
    WatchedMonitor monitor;
    for (const std::string url : {"file:/etc/passwd", "http://cam/x", "/dev/video0", "-h"}) {
        monitor.with([&](LiveVideoMonitor& m) {
            EXPECT_TRUE(m.ffmpeg_available());
            m.start_watching("cam", url, Transport::Tcp);
            EXPECT_EQ(m.start_recording("cam", url, Transport::Tcp, dir_ / "out" / "r.mp4").error(),
                      "Only rtsp:// and rtsps:// camera streams can be recorded.");
        });
        const auto status = monitor.status("cam");
        EXPECT_EQ(status.status, WatchStatus::Error) << url;
        EXPECT_EQ(status.status_text,
                  "Unsupported camera URL \u2014 only rtsp:// and rtsps:// can be watched");
    }
    EXPECT_EQ(count_runs(), 0u);
}

TEST_F(StubFfmpeg, FramesArriveWithTheirStatusAndSequence) {
    WatchedMonitor monitor;
    const std::string tcp_url = "rtsp://user:pw@stub/frames=3/hang";
    const std::string udp_url = "RTSPS://stub/frames=1/hang";
    monitor.with([&](LiveVideoMonitor& m) {
        m.start_watching("cam-1", tcp_url, Transport::AutoDual);
        m.start_watching("cam-2", udp_url, Transport::Udp);
        const auto first = m.statuses().at("cam-1");
        EXPECT_EQ(first.status, WatchStatus::Connecting);
        EXPECT_EQ(first.status_text, kConnecting);
        EXPECT_EQ(first.fps, 0.0f);
        EXPECT_EQ(m.frame_since("cam-1", 0), std::nullopt);
    });
    ASSERT_TRUE(eventually([&] { return monitor.status("cam-1").frames_total == 3; }));
    ASSERT_TRUE(eventually([&] { return monitor.status("cam-2").frames_total == 1; }));

    const auto tcp = monitor.status("cam-1");
    EXPECT_EQ(tcp.status, WatchStatus::Live);
    EXPECT_EQ(tcp.status_text, "LIVE \u00b7 640\u00d7360 \u00b7 10.0 fps \u00b7 TCP");
    EXPECT_EQ(tcp.frame_seq, 3u);
    EXPECT_EQ(tcp.width, 640u);
    EXPECT_EQ(tcp.height, 360u);
    EXPECT_EQ(tcp.fps, 10.0f);
    EXPECT_EQ(tcp.attempt, 0u);
    EXPECT_EQ(monitor.status("cam-2").status_text,
              "LIVE \u00b7 640\u00d7360 \u00b7 10.0 fps \u00b7 UDP");

    monitor.with([](LiveVideoMonitor& m) {
        EXPECT_EQ(m.frame_since("cam-1", 3), std::nullopt);
        EXPECT_EQ(m.frame_since("cam-1", 99), std::nullopt);
        EXPECT_EQ(m.frame_since("nobody", 0), std::nullopt);
        auto frame = m.frame_since("cam-1", 2);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->seq, 3u);
        EXPECT_EQ(frame->width, 640u);
        EXPECT_EQ(frame->height, 360u);
        ASSERT_EQ(frame->rgb.size(), kFrameBytes);
        // The stub fills frame k (from 0) with k, k+1, k+2, ...
        EXPECT_EQ(frame->rgb[0], 2);
        EXPECT_EQ(frame->rgb[1], 3);
        EXPECT_EQ(frame->rgb[kFrameBytes - 1], 4);

        // The copying form fills a kept frame and leaves it alone when nothing is newer.
        VideoFrame kept;
        kept.seq = 3;
        EXPECT_FALSE(m.copy_frame_since("cam-1", kept.seq, kept));
        EXPECT_TRUE(kept.rgb.empty());
        EXPECT_TRUE(m.copy_frame_since("cam-1", 0, kept));
        EXPECT_EQ(kept.rgb, frame->rgb);
        EXPECT_EQ(kept.seq, 3u);
        EXPECT_EQ(kept.width, 640u);
        EXPECT_EQ(kept.height, 360u);
    });

    // The decoders were given exactly the documented arguments.
    std::map<std::string, std::vector<std::string>> by_url;
    for (const auto& run : runs()) by_url[run.args.at(12)] = run.args;
    EXPECT_EQ(by_url[tcp_url], decoder_arguments(tcp_url, Transport::Tcp));
    EXPECT_EQ(by_url[udp_url], decoder_arguments(udp_url, Transport::Udp));
}

TEST_F(StubFfmpeg, MeasuredFpsReplacesTheFirstGuessAfterOneSecond) {
    WatchedMonitor monitor;
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/fps=40/frames=-1", Transport::Tcp);
    });
    ASSERT_TRUE(monitor.wait_history("cam", [](const auto& list) {
        return !list.empty() && list.back().status == WatchStatus::Live && list.back().fps != 10.0f;
    }));
    const auto status = monitor.status("cam");
    EXPECT_GT(status.fps, 10.0f);
    EXPECT_NE(status.status_text.find(" fps \u00b7 TCP"), std::string::npos);
    EXPECT_EQ(status.status_text.find("10.0 fps"), std::string::npos);
}

TEST_F(StubFfmpeg, FatalLinesEndTheReaderAndNothingIsRetried) {
    struct Case {
        std::string url;
        std::string text;
    };
    const std::vector<Case> cases = {
        // No frame before the refusal.
        {"rtsp://stub/err=method%20DESCRIBE%20failed:%20401%20unauthorized%0A/exit=1", k401},
        // Frames first: a 404 line still ends the reader.
        {"rtsp://stub/frames=2/err=%0A%20%0A404%20NoT%20fOuNd%0Atimeout%0A/exit=1", k404},
    };
    for (const auto& c : cases) {
        WatchedMonitor monitor;
        monitor.with([&](LiveVideoMonitor& m) { m.start_watching("cam", c.url, Transport::Tcp); });
        ASSERT_TRUE(monitor.wait_history(
            "cam", [](const auto& list) { return list.back().status == WatchStatus::Error; }));
        std::this_thread::sleep_for(300ms);  // twice the test's back-off
        const auto status = monitor.status("cam");
        EXPECT_EQ(status.status, WatchStatus::Error) << c.url;
        EXPECT_EQ(status.status_text, c.text);
        EXPECT_EQ(status.attempt, 0u);
        EXPECT_EQ(count_runs(), 1u) << c.url;
        monitor.with([](LiveVideoMonitor& m) { EXPECT_TRUE(m.is_watching("cam")); });
        fs::remove_all(dir_ / "log");
        fs::create_directories(dir_ / "log");
    }
}

TEST_F(StubFfmpeg, OtherFailuresAreRetriedWithAGrowingAttempt) {
    WatchedMonitor monitor;
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/err=Connection%20refused/exit=1", Transport::Tcp);
    });
    ASSERT_TRUE(monitor.wait_history("cam", [](const auto& list) {
        return list.back().status == WatchStatus::Reconnecting && list.back().attempt == 2;
    }));
    const auto list = monitor.history("cam");
    // Error with the refused text (no frame yet), then the reconnect text at once.
    std::vector<std::tuple<WatchStatus, std::string, std::uint32_t>> seen;
    for (const auto& s : list) seen.emplace_back(s.status, s.status_text, s.attempt);
    const std::vector<std::tuple<WatchStatus, std::string, std::uint32_t>> expected = {
        {WatchStatus::Connecting, kConnecting, 0},
        {WatchStatus::Error, kRefused, 0},
        {WatchStatus::Reconnecting, "Reconnecting (attempt 1)\u2026", 1},
        {WatchStatus::Error, kRefused, 1},
        {WatchStatus::Reconnecting, "Reconnecting (attempt 2)\u2026", 2},
    };
    ASSERT_GE(seen.size(), expected.size());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
}

TEST_F(StubFfmpeg, RunEndsBeforeTheReconnectText) {
    struct Case {
        std::string url;
        std::vector<std::pair<WatchStatus, std::string>> before_reconnect;
    };
    const std::string live = "LIVE \u00b7 640\u00d7360 \u00b7 10.0 fps \u00b7 TCP";
    const std::vector<Case> cases = {
        // Only blank lines: the state stays as it was.
        {"rtsp://stub/frames=1/err=%20%0A%0D%0A%09%0A/exit=1", {{WatchStatus::Live, live}}},
        // No error output at all, exit 0.
        {"rtsp://stub/frames=1", {{WatchStatus::Live, live}}},
        // An unclassified line after frames: Reconnecting with the cleaned line,
        // the URL without its credentials and without the colon after it.
        {"rtsp://stub/frames=1/err=rtsp:%2F%2Fadmin:secret@10.0.0.9%2Flive:%20%20Invalid%20data%0A/"
         "exit=1",
         {{WatchStatus::Live, live},
          {WatchStatus::Reconnecting, "rtsp://10.0.0.9/live Invalid data"}}},
        // A line that is not UTF-8 counts as no text.
        {"rtsp://stub/err=%FF%FE%0A/exit=1", {}},
    };
    for (const auto& c : cases) {
        WatchedMonitor monitor;
        monitor.with([&](LiveVideoMonitor& m) { m.start_watching("cam", c.url, Transport::Tcp); });
        ASSERT_TRUE(
            monitor.wait_history("cam", [](const auto& list) { return list.back().attempt == 1; }));
        const auto list = monitor.history("cam");
        std::vector<std::pair<WatchStatus, std::string>> seen;
        for (std::size_t i = 1; i + 1 < list.size() && list[i].attempt == 0; ++i) {
            if (seen.empty() || seen.back().second != list[i].status_text) {
                seen.emplace_back(list[i].status, list[i].status_text);
            }
        }
        EXPECT_EQ(seen, c.before_reconnect) << c.url;
        EXPECT_EQ(list.back().status_text, "Reconnecting (attempt 1)\u2026");
        for (const auto& s : list) EXPECT_EQ(s.status_text.find("secret"), std::string::npos);
    }
}

TEST_F(StubFfmpeg, ADecoderThatCannotStartEndsTheReader) {
    WatchedMonitor monitor;
    monitor.with([](LiveVideoMonitor& m) { EXPECT_TRUE(m.ffmpeg_available()); });
    fs::remove(dir_ / "bin" / "ffmpeg");  // gone after the check
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/frames=1", Transport::Tcp);
    });
    ASSERT_TRUE(monitor.wait_history(
        "cam", [](const auto& list) { return list.back().status == WatchStatus::Error; }));
    EXPECT_EQ(monitor.status("cam").status_text, "Decoder spawn failed: No such file or directory");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(monitor.status("cam").attempt, 0u);
}

TEST_F(StubFfmpeg, StoppingABusyCameraReturnsAtOnceAndEndsItsDecoder) {
    WatchedMonitor monitor;
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam-123456", "rtsp://stub/hang", Transport::Tcp);
        m.start_watching("cam-2", "rtsp://stub/frames=2/hang", Transport::Tcp);
    });
    ASSERT_TRUE(eventually([&] { return count_runs() == 2; }));
    ASSERT_TRUE(eventually([&] { return monitor.status("cam-2").frames_total == 2; }));
    // The reader thread carries the camera's name cut to 15 bytes.
    const auto names = thread_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "rtsp-live-cam-1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "rtsp-live-cam-2"), names.end());

    const auto pids = [&] {
        std::vector<pid_t> found;
        for (const auto& run : runs()) found.push_back(run.pid);
        return found;
    }();
    const auto started = std::chrono::steady_clock::now();
    monitor.with([](LiveVideoMonitor& m) {
        m.stop_watching("cam-123456");
        m.stop_watching("nobody");
        EXPECT_FALSE(m.is_watching("cam-123456"));
        EXPECT_EQ(m.statuses().count("cam-123456"), 0u);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
    // Dropping the monitor stops the rest; no decoder outlives it.
    monitor.with([](LiveVideoMonitor& m) { m.stop_all(); });
    for (pid_t pid : pids) EXPECT_TRUE(eventually([&] { return process_gone(pid); })) << pid;
    EXPECT_TRUE(eventually([] {
        const auto left = thread_names();
        return std::none_of(left.begin(), left.end(),
                            [](const auto& n) { return n.rfind("rtsp-live-", 0) == 0; });
    }));
}

TEST_F(StubFfmpeg, DroppingTheMonitorKillsEveryDecoderAndRecorder) {
    {
        WatchedMonitor monitor;
        monitor.with([&](LiveVideoMonitor& m) {
            m.start_watching("a", "rtsp://stub/hang", Transport::Tcp);
            m.start_watching("b", "rtsp://stub/frames=1/hang", Transport::Udp);
            ASSERT_TRUE(m.start_recording("b", "rtsp://stub/ignore-q", Transport::Udp,
                                          dir_ / "out" / "b.mp4"));
        });
        ASSERT_TRUE(eventually([&] { return count_runs() == 3; }));
    }
    for (const auto& run : runs()) {
        EXPECT_TRUE(eventually([&] { return process_gone(run.pid); })) << run.pid;
    }
}

TEST_F(StubFfmpeg, WatchingAgainStartsAFreshWatcher) {
    WatchedMonitor monitor;
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/frames=4/hang", Transport::Tcp);
        m.stop_all();
        m.stop_all();  // nothing left: nothing happens
    });
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/frames=4/hang", Transport::Tcp);
    });
    ASSERT_TRUE(eventually([&] { return monitor.status("cam").frames_total == 4; }));
    monitor.with([](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/frames=1/hang", Transport::Tcp);
    });
    ASSERT_TRUE(eventually([&] { return monitor.status("cam").frames_total == 1; }));
    EXPECT_EQ(monitor.status("cam").frame_seq, 1u);
}

TEST_F(StubFfmpeg, RecordingStartsStopsWithQAndKeepsItsPath) {
    WatchedMonitor monitor;
    const std::string url = "rtsp://u:p@stub/record";
    const fs::path output = dir_ / "out" / "-clip.mp4";
    monitor.with([&](LiveVideoMonitor& m) {
        EXPECT_EQ(m.start_recording("cam", url, Transport::Tcp, output).error(),
                  "Start watching this camera stream before recording MP4.");
        // A live view in Error still records: the recorder has its own connection.
        m.start_watching("cam", "rtsp://stub/err=401%20Unauthorized/exit=1", Transport::Tcp);
    });
    ASSERT_TRUE(monitor.wait_history(
        "cam", [](const auto& list) { return list.back().status == WatchStatus::Error; }));
    monitor.with([&](LiveVideoMonitor& m) {
        ASSERT_TRUE(m.start_recording("cam", url, Transport::Tcp, output));
        const auto status = m.statuses().at("cam");
        EXPECT_TRUE(status.recording);
        EXPECT_EQ(status.recording_secs, 0u);
        EXPECT_EQ(status.recording_path, output.string());
    });
    std::vector<std::string> recorder_args;
    ASSERT_TRUE(eventually([&] {
        for (const auto& run : runs()) {
            if (run.args.size() > 3 && run.args[3] == "-y") recorder_args = run.args;
        }
        return !recorder_args.empty();
    }));
    EXPECT_EQ(recorder_args, recorder_arguments(url, Transport::Tcp, output));
    EXPECT_EQ(recorder_args.back(), "file:" + output.string());

    const int repaints = monitor.repaints();
    monitor.with([&](LiveVideoMonitor& m) {
        // The stand-in's file is no MP4: written, and kept.
        EXPECT_EQ(m.stop_recording("cam"), (EndedRecording{output.string()}));
        const auto status = m.statuses().at("cam");
        EXPECT_FALSE(status.recording);
        EXPECT_EQ(status.recording_path, output.string());
        // Nothing to stop: no result and no repaint.
        const int before = monitor.repaints();
        EXPECT_EQ(m.stop_recording("cam"), std::nullopt);
        EXPECT_EQ(m.stop_recording("nobody"), std::nullopt);
        EXPECT_EQ(monitor.repaints(), before);
    });
    EXPECT_GT(monitor.repaints(), repaints);
    std::ifstream file(output);
    std::string content;
    std::getline(file, content);
    EXPECT_EQ(content, "recorded");  // the stub quit on "q" and finished its file
}

TEST_F(StubFfmpeg, ARecorderThatIgnoresQIsKilledAndItsEmptyFileRemoved) {
    WatchedMonitor monitor;
    const fs::path output = dir_ / "out" / "a.mp4";
    monitor.with([&](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/hang", Transport::Tcp);
        ASSERT_TRUE(m.start_recording("cam", "rtsp://stub/ignore-q", Transport::Tcp, output));
    });
    // As ffmpeg opens its output before the first packet comes.
    fs::create_directories(output.parent_path());
    std::ofstream(output).flush();
    pid_t recorder = 0;
    ASSERT_TRUE(eventually([&] {
        for (const auto& run : runs()) {
            if (run.args.size() > 3 && run.args[3] == "-y") recorder = run.pid;
        }
        return recorder != 0;
    }));
    const auto started = std::chrono::steady_clock::now();
    monitor.with([&](LiveVideoMonitor& m) {
        EXPECT_EQ(m.stop_recording("cam"),
                  (EndedRecording{.path = output.string(), .empty = true}));
    });
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);  // asked first, then killed
    EXPECT_FALSE(fs::exists(output));
    // Killed with its guard; whoever adopts it reaps it a moment later.
    EXPECT_TRUE(eventually([&] { return process_gone(recorder); }, 5s));
}

TEST_F(StubFfmpeg, ASecondRecordingReplacesTheFirst) {
    WatchedMonitor monitor;
    const fs::path first = dir_ / "out" / "first.mp4";
    const fs::path second = dir_ / "out" / "second.mp4";
    monitor.with([&](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/hang", Transport::Tcp);
        ASSERT_TRUE(m.start_recording("cam", "rtsp://stub/rec", Transport::Tcp, first));
        ASSERT_TRUE(m.start_recording("cam", "rtsp://stub/rec", Transport::Tcp, second));
        const auto status = m.statuses().at("cam");
        EXPECT_TRUE(status.recording);
        EXPECT_EQ(status.recording_secs, 0u);
        EXPECT_EQ(status.recording_path, second.string());
    });
    EXPECT_TRUE(fs::exists(first));  // the first one was asked to quit and finished
    monitor.with([&](LiveVideoMonitor& m) {
        // Stopping the camera stops its recording too.
        m.stop_watching("cam");
    });
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(StubFfmpeg, ARecorderThatEndsByItselfLeavesItsFirstLine) {
    WatchedMonitor monitor;
    monitor.with([&](LiveVideoMonitor& m) {
        m.start_watching("cam", "rtsp://stub/hang", Transport::Tcp);
        ASSERT_TRUE(m.start_recording(
            "cam",
            "rtsp://stub/err=%0A[mp4]%20Could%20not%20find%20tag%20for%20codec%0Amore/exit=1",
            Transport::Tcp, dir_ / "out" / "r.mp4"));
    });
    // The one status that saw it end says what it left: nothing.
    std::optional<EndedRecording> ended;
    ASSERT_TRUE(eventually([&] {
        const auto seen = monitor.status("cam");
        ended = seen.recording_ended;
        return !seen.recording;
    }));
    EXPECT_EQ(ended, (EndedRecording{.path = (dir_ / "out" / "r.mp4").string(), .empty = true}));
    const auto status = monitor.status("cam");
    EXPECT_FALSE(status.recording_ended) << "told once";
    EXPECT_EQ(status.recording_error, "[mp4] Could not find tag for codec");
    EXPECT_EQ(status.recording_path, (dir_ / "out" / "r.mp4").string());
    monitor.with([](LiveVideoMonitor& m) { EXPECT_EQ(m.stop_recording("cam"), std::nullopt); });
}

TEST_F(StubFfmpeg, SnapshotsBeforeAndAfterTheFirstFrame) {
    WatchedMonitor monitor;
    const fs::path path = dir_ / "out" / "new-folder" / "shot.png";
    monitor.with([&](LiveVideoMonitor& m) {
        EXPECT_EQ(m.save_snapshot("cam", path).error(), "Camera stream is not active yet.");
        m.start_watching("cam", "rtsp://stub/hang", Transport::Tcp);
        EXPECT_EQ(m.save_snapshot("cam", path).error(), kNoFrame);
        m.start_watching("cam2", "rtsp://stub/frames=6/hang", Transport::Tcp);
    });
    ASSERT_TRUE(eventually([&] { return monitor.status("cam2").frames_total == 6; }));
    monitor.with([&](LiveVideoMonitor& m) {
        auto size = m.save_snapshot("cam2", path);
        ASSERT_TRUE(size) << size.error();
        EXPECT_EQ(*size, fs::file_size(path));
    });
    auto png = read_png(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 640u);
    EXPECT_EQ(png->height, 360u);
    // Frame 6 is filled from 5: the first pixel is 5, 6, 7.
    EXPECT_EQ((std::vector<std::uint8_t>(png->rgb.begin(), png->rgb.begin() + 3)),
              (std::vector<std::uint8_t>{5, 6, 7}));
}

}  // namespace
}  // namespace ondrel::live
