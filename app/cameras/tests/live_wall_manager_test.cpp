#include "ondrel/cameras/live_wall_manager.hpp"

#include <gtest/gtest.h>

#include "fakes.hpp"

namespace ondrel::cameras {
namespace {

using model::Transport;

settings::SavedCamera camera(std::string id, std::string url, std::string user = "") {
    settings::SavedCamera c;
    c.id = std::move(id);
    c.name = "Cam";
    c.sanitized_url = std::move(url);
    c.username = std::move(user);
    c.transport = Transport::Udp;
    return c;
}

class WallTest : public testing::Test {
  protected:
    WallTest() {
        auto owned = std::make_unique<FakeMonitor>();
        monitor = owned.get();
        wall = std::make_unique<LiveWallManager>(std::move(owned), store);
    }

    FakeTextureStore store;
    FakeMonitor* monitor = nullptr;
    std::unique_ptr<LiveWallManager> wall;
};

TEST_F(WallTest, PollCreatesATextureOnTheFirstFrameAndUpdatesItInPlace) {
    wall->watch_camera(camera("cam-1", "rtsp://10.0.0.5/live"));
    wall->poll_cameras();
    EXPECT_TRUE(wall->statuses.contains("cam-1"));
    EXPECT_TRUE(wall->texture_ids.empty()) << "no frame yet";

    monitor->put_frame("cam-1", 1, 7);
    wall->poll_cameras();
    ASSERT_TRUE(wall->texture_ids.contains("cam-1"));
    const auto id = wall->texture_ids.at("cam-1");
    EXPECT_EQ(store.live.at(id).name, "rtsp-live-tile-cam-1");
    EXPECT_EQ(store.live.at(id).rgb, std::vector<std::uint8_t>(6, 7));
    EXPECT_EQ(wall->frame_seqs.at("cam-1"), 1u);

    // No newer frame: no upload.
    wall->poll_cameras();
    EXPECT_EQ(store.live.at(id).uploads, 1);

    monitor->put_frame("cam-1", 4, 9);
    wall->poll_cameras();
    EXPECT_EQ(wall->texture_ids.at("cam-1"), id);
    EXPECT_EQ(store.live.size(), 1u);
    EXPECT_EQ(store.live.at(id).uploads, 2);
    EXPECT_EQ(store.live.at(id).rgb, std::vector<std::uint8_t>(6, 9));
    EXPECT_EQ(wall->frame_seqs.at("cam-1"), 4u);
}

TEST_F(WallTest, ACameraMissingFromTheStatusesLosesItsTexture) {
    wall->watch_camera(camera("cam-1", "rtsp://a/"));
    wall->watch_camera(camera("cam-2", "rtsp://b/"));
    monitor->put_frame("cam-1", 1, 1);
    monitor->put_frame("cam-2", 1, 2);
    wall->poll_cameras();
    ASSERT_EQ(store.live.size(), 2u);
    const auto gone = wall->texture_ids.at("cam-2");

    monitor->current.erase("cam-2");  // e.g. a status the monitor could not read
    wall->poll_cameras();
    EXPECT_FALSE(wall->statuses.contains("cam-2"));
    EXPECT_FALSE(wall->texture_ids.contains("cam-2"));
    EXPECT_FALSE(wall->frame_seqs.contains("cam-2"));
    EXPECT_EQ(store.released, std::vector<TextureId>{gone});
    EXPECT_TRUE(wall->texture_ids.contains("cam-1"));
}

TEST_F(WallTest, WatchingAgainShowsTheNewWatchersFirstFrameOnTheSameTexture) {
    const auto cam = camera("cam-1", "rtsp://a/");
    wall->watch_camera(cam);
    monitor->put_frame("cam-1", 50, 1);
    wall->poll_cameras();
    const auto id = wall->texture_ids.at("cam-1");

    wall->watch_camera(cam);
    EXPECT_FALSE(wall->frame_seqs.contains("cam-1"));
    monitor->put_frame("cam-1", 1, 2);  // numbering starts again
    wall->poll_cameras();
    EXPECT_EQ(wall->texture_ids.at("cam-1"), id);
    EXPECT_EQ(store.live.at(id).rgb, std::vector<std::uint8_t>(6, 2));
    EXPECT_EQ(store.live.size(), 1u);
}

TEST_F(WallTest, StopCameraForgetsAllButThePassword) {
    const auto cam = camera("cam-1", "rtsp://a/", "admin");
    wall->passwords["cam-1"] = "pw";
    wall->watch_camera(cam);
    monitor->put_frame("cam-1", 1, 1);
    wall->poll_cameras();

    wall->stop_camera("cam-1");
    EXPECT_EQ(monitor->stopped, std::vector<std::string>{"cam-1"});
    EXPECT_FALSE(wall->statuses.contains("cam-1"));
    EXPECT_FALSE(wall->texture_ids.contains("cam-1"));
    EXPECT_FALSE(wall->frame_seqs.contains("cam-1"));
    EXPECT_TRUE(store.live.empty());
    EXPECT_EQ(wall->passwords.at("cam-1"), "pw");

    wall->poll_cameras();
    EXPECT_TRUE(wall->statuses.empty());
    EXPECT_TRUE(wall->texture_ids.empty());
    EXPECT_TRUE(wall->frame_seqs.empty());
}

TEST_F(WallTest, APollWithNothingWatchedLeavesEverythingEmpty) {
    wall->poll_cameras();
    EXPECT_TRUE(wall->statuses.empty());
    EXPECT_TRUE(wall->texture_ids.empty());
    EXPECT_TRUE(wall->frame_seqs.empty());
    EXPECT_TRUE(store.live.empty());
    EXPECT_EQ(monitor->frame_asks, 0);
}

TEST_F(WallTest, WatchAndRecordHandTheMonitorTheUrlWithCredentialsAndSecretQuery) {
    auto cam = camera("cam-7", "rtsp://10.0.0.5/live?token=%3Credacted%3E", "a@b");
    wall->passwords["cam-7"] = "p:q! x";
    wall->secret_queries["cam-7"] = "token=abc";
    wall->watch_camera(cam);
    ASSERT_EQ(monitor->started.size(), 1u);
    EXPECT_EQ(monitor->started[0].url, "rtsp://a%40b:p%3Aq%21%20x@10.0.0.5/live?token=abc");
    EXPECT_EQ(monitor->started[0].transport, Transport::Udp);

    const auto result = wall->start_recording(cam, "/tmp/out.mp4");
    EXPECT_EQ(result, tl::make_unexpected(std::string("no recorder here")));
    ASSERT_EQ(monitor->recordings.size(), 1u);
    EXPECT_EQ(monitor->recordings[0].url,
              "rtsp://a%40b:p%3Aq%21%20x@10.0.0.5/live?token=abc -> /tmp/out.mp4");

    // Without a password or query held, only the user goes in.
    wall->watch_camera(camera("cam-8", "rtsp://10.0.0.6/live", "admin"));
    EXPECT_EQ(monitor->started.back().url, "rtsp://admin@10.0.0.6/live");
}

TEST_F(WallTest, NextCameraIdSkipsTakenIdsAndCountsEveryTry) {
    const std::vector<settings::SavedCamera> saved = {camera("cam-1", "rtsp://a/"),
                                                      camera("cam-2", "rtsp://b/")};
    EXPECT_EQ(wall->next_camera_id(saved), "cam-3");
    EXPECT_EQ(wall->next_camera_number, 4u);
    EXPECT_EQ(wall->next_camera_id(saved), "cam-4");
    EXPECT_EQ(wall->next_camera_id({}), "cam-5");
}

TEST_F(WallTest, DroppingTheManagerStopsEveryCameraAndFreesTheTextures) {
    wall->watch_camera(camera("cam-1", "rtsp://a/"));
    monitor->put_frame("cam-1", 1, 1);
    wall->poll_cameras();
    ASSERT_EQ(store.live.size(), 1u);
    wall.reset();
    EXPECT_TRUE(store.live.empty());
}

}  // namespace
}  // namespace ondrel::cameras
