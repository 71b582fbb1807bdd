// The manager over the real live video engine, with the ffmpeg stand-in
// decoding scripted frames.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "../../live/tests/stub_fixture.hpp"
#include "fakes.hpp"
#include "ondrel/cameras/live_wall_manager.hpp"

namespace ondrel::cameras {
namespace {

using namespace std::chrono_literals;
using live::eventually;

class WallWithStub : public live::StubFfmpeg {};

TEST_F(WallWithStub, FramesOfTwoCamerasReachTheirTexturesUntilOneIsStopped) {
    FakeTextureStore store;
    // A reader that stop detached may still ask for a repaint after the test
    // has returned: the counter lives as long as the callback, as the
    // application's relay does.
    const auto repaints = std::make_shared<std::atomic<int>>(0);
    LiveWallManager wall(std::make_unique<LiveCameraMonitor>([repaints] { ++*repaints; },
                                                             live::MonitorOptions{10ms}),
                         store);
    ASSERT_TRUE(wall.monitor().ffmpeg_available());

    settings::SavedCamera one{
        "cam-1",     "One", "rtsp://stub/fps=30/frames=-1", "admin", model::Transport::Tcp,
        std::nullopt};
    settings::SavedCamera two{
        "cam-2", "Two", "rtsp://stub/fps=30/frames=-1", "", model::Transport::Udp, std::nullopt};
    wall.passwords["cam-1"] = "p w";
    wall.watch_camera(one);
    wall.watch_camera(two);

    // Each texture gets created once and then keeps its id while frames move on.
    // A poll takes only the newest frame, so under load several frames can land
    // in one upload: wait for the uploads themselves, not for frame numbers.
    std::map<std::string, TextureId> first_ids;
    const auto each_texture_updated = [&store] {
        std::lock_guard lock(store.mutex);
        if (store.live.size() != 2) return false;
        for (const auto& [texture_id, texture] : store.live) {
            if (texture.uploads < 2) return false;
        }
        return true;
    };
    ASSERT_TRUE(eventually([&] {
        wall.poll_cameras();
        for (const auto& [id, texture] : wall.texture_ids) first_ids.emplace(id, texture);
        return wall.frame_seqs.size() == 2 && wall.frame_seqs.at("cam-1") >= 3 &&
               wall.frame_seqs.at("cam-2") >= 3 && each_texture_updated();
    }));
    EXPECT_GT(repaints->load(), 0);
    for (const auto& [id, texture] : first_ids) EXPECT_EQ(wall.texture_ids.at(id), texture) << id;
    {
        std::lock_guard lock(store.mutex);
        ASSERT_EQ(store.live.size(), 2u);
        for (const auto& [texture_id, texture] : store.live) {
            EXPECT_EQ(texture.width, live::kFrameWidth);
            EXPECT_EQ(texture.height, live::kFrameHeight);
            EXPECT_EQ(texture.rgb.size(), live::kFrameBytes);
            EXPECT_GT(texture.uploads, 1);
        }
    }
    EXPECT_EQ(wall.statuses.at("cam-1").status, live::WatchStatus::Live);

    // The decoder of the first camera was given its credentials.
    bool saw_credentials = false;
    for (const auto& run : runs()) {
        for (const auto& arg : run.args) {
            saw_credentials |= arg == "rtsp://admin:p%20w@stub/fps=30/frames=-1";
        }
    }
    EXPECT_TRUE(saw_credentials);

    const auto stopped_texture = wall.texture_ids.at("cam-2");
    wall.stop_camera("cam-2");
    EXPECT_FALSE(wall.monitor().is_watching("cam-2"));
    const auto seq_before = wall.frame_seqs.at("cam-1");
    ASSERT_TRUE(eventually([&] {
        wall.poll_cameras();
        return wall.frame_seqs.at("cam-1") > seq_before;
    }));
    EXPECT_FALSE(wall.statuses.contains("cam-2"));
    EXPECT_FALSE(wall.texture_ids.contains("cam-2"));
    std::lock_guard lock(store.mutex);
    EXPECT_EQ(store.live.size(), 1u);
    EXPECT_FALSE(store.live.contains(stopped_texture));
}

}  // namespace
}  // namespace ondrel::cameras
