// A camera watched, snapshotted and recorded through the window's actions,
// with the real live video engine over the ffmpeg stand-in.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app_fixture.hpp"

namespace ondrel::application::testing {
namespace {

class CameraStub : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        fs::create_directories(dir / "bin");
        fs::create_symlink(ONDREL_FFMPEG_STUB, dir / "bin" / "ffmpeg");
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir / "bin").c_str(), 1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        ::setenv("PATH", saved_path_.c_str(), 1);
    }
    bool closed_with(std::string path) {
        return chooser->answer(std::move(path)) &&
               frames_until([this] { return !app->pending_dialog.busy(); }, 10s);
    }

  private:
    std::string saved_path_;
};

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

TEST_F(CameraStub, WatchedSnapshottedAndRecorded) {
    start({.camera_monitor = [](std::function<void()> repaint) {
        return std::make_unique<cameras::LiveCameraMonitor>(std::move(repaint),
                                                            live::MonitorOptions{10ms});
    }});
    ASSERT_TRUE(app->wall->monitor().ffmpeg_available());
    perform({actions::AddCamera{AddCameraRequest{.name = "Stub",
                                                 .url = "rtsp://stub/fps=30/frames=-1",
                                                 .username = "",
                                                 .password = "",
                                                 .vendor = std::nullopt,
                                                 .watch = true,
                                                 .transport = model::Transport::Tcp}}});
    ASSERT_TRUE(frames_until([this] {
        const auto found = app->wall->statuses.find("cam-1");
        return found != app->wall->statuses.end() && found->second.frames_total >= 3;
    }));

    perform({actions::SaveSnapshot{"cam-1"}});
    const fs::path png = dir / "snap.png";
    ASSERT_TRUE(closed_with(png.string()));
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Snapshot saved") << app->notice->detail;
    std::ifstream in(png, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_TRUE(bytes.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(big_endian(bytes, 16), 640u);
    EXPECT_EQ(big_endian(bytes, 20), 360u);

    perform({actions::ToggleRecording{"cam-1"}});
    const fs::path mp4 = dir / "rec.mp4";
    ASSERT_TRUE(closed_with(mp4.string()));
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Recording started") << app->notice->detail;
    EXPECT_EQ(app->notice->detail,
              "Writing MP4 to " + mp4.string() + " (video as sent, any audio as AAC)");
    ASSERT_TRUE(frames_until([this] { return app->wall->statuses.at("cam-1").recording; }, 10s));

    perform({actions::ToggleRecording{"cam-1"}});
    EXPECT_EQ(chooser->calls().size(), 2u);
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Recording saved") << app->notice->detail;
    EXPECT_EQ(app->notice->detail, "MP4 finalized cleanly at " + mp4.string());
}

TEST_F(CameraStub, ARecordingThatEndsWithNothingInItSaysSoAndLeavesNoFile) {
    struct Case {
        const char* name;
        const char* url;  // what the stand-in recorder does with it
        bool stop;        // stopped from the tile, else it ends by itself
    };
    const Case cases[] = {
        {"stopped before the first packet", "rtsp://stub/ignore-q/fps=30/frames=-1", true},
        {"ended by itself before the first packet", "rtsp://stub/err=refused/exit=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(settings_file());
        start({.camera_monitor = [](std::function<void()> repaint) {
            return std::make_unique<cameras::LiveCameraMonitor>(std::move(repaint),
                                                                live::MonitorOptions{10ms});
        }});
        perform({actions::AddCamera{AddCameraRequest{.name = "Stub",
                                                     .url = c.url,
                                                     .username = "",
                                                     .password = "",
                                                     .vendor = std::nullopt,
                                                     .watch = true,
                                                     .transport = model::Transport::Tcp}}});
        frame();
        perform({actions::ToggleRecording{"cam-1"}});
        const fs::path mp4 = dir / "empty.mp4";
        ASSERT_TRUE(closed_with(mp4.string()));
        ASSERT_TRUE(app->notice);
        ASSERT_EQ(app->notice->title, "Recording started") << app->notice->detail;
        if (c.stop) {
            std::ofstream(mp4).flush();  // as ffmpeg opens its output
            ASSERT_TRUE(frames_until([this] { return app->wall->statuses.at("cam-1").recording; }));
            perform({actions::ToggleRecording{"cam-1"}});
        } else {
            ASSERT_TRUE(frames_until([this] { return app->notice->title != "Recording started"; }));
        }
        ASSERT_TRUE(app->notice);
        EXPECT_EQ(app->notice->kind, NoticeKind::Warning);
        EXPECT_EQ(app->notice->title, "Nothing recorded");
        EXPECT_EQ(app->notice->detail, "No media reached " + mp4.string() +
                                           " before the recording ended, so no file was kept");
        EXPECT_FALSE(fs::exists(mp4));
    }
}

}  // namespace
}  // namespace ondrel::application::testing
