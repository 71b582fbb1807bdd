// The wall drawn by the real application: its dispatcher, the wall manager
// over a stand-in or the real live video engine, and stand-in textures.
#include <cstdlib>
#include <string>

#include "../../../app/application/tests/app_fixture.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/rtsp_testing/scripted_server.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "ondrel/wall/live_wall.hpp"

namespace ondrel::wall {
namespace {

namespace act = application::actions;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using application::Action;
using application::AddCameraRequest;

class WallApp : public application::testing::AppFixture {
  protected:
    // Draws the wall and keeps what each frame appended.
    void show_wall() {
        h->screen = {1380.0F, 860.0F};
        draw = [this](gui::Ui& ui, const application::AppSnapshot& snapshot,
                      application::ViewState& draft) {
            std::vector<Action> actions;
            show_live_wall_split(ui, snapshot, draft, actions);
            if (!ui.ctx().will_discard()) appended = actions;
            return actions;
        };
        frame();
        frame();
    }
    void add(std::string name, std::string url, bool watch = false) {
        perform({act::AddCamera{AddCameraRequest{.name = std::move(name),
                                                 .url = std::move(url),
                                                 .username = "admin",
                                                 .password = "",
                                                 .vendor = std::nullopt,
                                                 .watch = watch,
                                                 .transport = model::Transport::Tcp}}});
    }
    const gui::AccessNode* node(std::string_view label, gui::Role role,
                                std::optional<gui::Rect> below = std::nullopt) const {
        const auto& log = h->ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) != label || n.role != role) continue;
            if (below && (n.rect.min.y < below->max.y || n.rect.min.x < below->min.x - 1.0F ||
                          n.rect.max.x > below->max.x + 1.0F)) {
                continue;
            }
            return &n;
        }
        return nullptr;
    }
    gui::Rect video(std::string_view name) const {
        const gui::AccessNode* n = node(name, gui::Role::Image);
        EXPECT_NE(n, nullptr) << name;
        return n != nullptr ? n->rect : gui::Rect{};
    }
    // The fixture's frames carry no pointer input; this one does.
    void click(gui::Vec2 at) {
        h->click(at);
        gui::RawInput in;
        in.time = h->time;
        in.screen_size = h->screen;
        in.events = std::move(h->pending);
        h->pending.clear();
        h->time += 1.0 / 60.0;
        (void)h->ctx.run(std::move(in), [this](gui::Ui& ui) { app->update(ui); });
    }
    void click_button(std::string_view camera, std::string_view label) {
        const gui::AccessNode* b = node(label, gui::Role::Button, video(camera));
        ASSERT_NE(b, nullptr) << label;
        click(b->rect.center());
    }

    std::vector<Action> appended;
};

TEST_F(WallApp, TileButtonsReachTheDispatcherOneActionEach) {
    start();
    add("Front", "rtsp://10.0.0.1/live");
    show_wall();
    click_button("Front", "Watch");
    EXPECT_EQ(appended, std::vector<Action>{act::WatchCamera{"cam-1"}});
    ASSERT_EQ(monitor->started.size(), 1U);
    EXPECT_EQ(monitor->started[0].url, "rtsp://admin@10.0.0.1/live");
    frame();  // the status reaches the snapshot

    click_button("Front", "Stop");
    EXPECT_EQ(appended, std::vector<Action>{act::StopWatching{"cam-1"}});
    EXPECT_EQ(monitor->stopped, std::vector<std::string>{"cam-1"});
    frame();

    click_button("Front", "Diagnose");
    EXPECT_EQ(appended, std::vector<Action>{act::DiagnoseCamera{"cam-1"}});
    EXPECT_TRUE(app->probe_job.has_value());
}

TEST_F(WallApp, PasswordTypedForOneCameraIsNotSentToAnotherTilesProbe) {
    // Camera B challenges; a client holding a password would answer it.
    rtsp_testing::ScriptedServer camera_b(
        {rtsp_testing::Turn{rtsp_testing::expect("OPTIONS").without("Authorization"),
                            {rtsp_testing::reply(401, "Unauthorized")
                                 .with_header("WWW-Authenticate", "Basic realm=\"camera-b\"")}}});
    start({.engine_jobs = true});
    add("Camera A", "rtsp://127.0.0.1:1/a");
    add("Camera B", camera_b.url());
    perform({act::SetWallLayout{settings::WallLayout::Grid2x2}});
    show_wall();

    // The form holds camera A with its password, as typed.
    click(video("Camera A").center());
    app->view.probe_password = "secret-of-a";
    frame();
    click(video("Camera A").center());
    EXPECT_EQ(app->view.probe_password, "secret-of-a");

    click(video("Camera B").center());
    EXPECT_TRUE(appended.empty());
    EXPECT_EQ(app->view.selected_camera, "cam-2");
    EXPECT_EQ(app->view.probe_url, camera_b.url());
    EXPECT_EQ(app->view.probe_password, "");
    perform({act::StartProbe{transaction::build_probe_config(app->view)}});
    ASSERT_TRUE(job_done());
    // B's challenge is answered with B's user name alone, never with A's
    // password ("admin:secret-of-a" in Basic's base64).
    const auto requests = camera_b.requests();
    ASSERT_GE(requests.size(), 1U);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos) << requests[0];
    for (const std::string& r : requests) {
        EXPECT_EQ(r.find("YWRtaW46c2VjcmV0LW9mLWE="), std::string::npos) << r;
    }

    show_wall();
    click(video("Camera A").center());
    EXPECT_EQ(app->view.probe_password, "");
}

TEST_F(WallApp, EveryWayOfLoadingACameraKeepsThePasswordOnlyForItsServer) {
    struct Case {
        const char* road;
        const char* form_url;  // where the form points when the password is typed
        bool keeps;
    };
    const Case cases[] = {
        {"Watch on a tile", "rtsp://10.0.0.1/live", false},
        {"Watch on a tile", "rtsp://10.0.0.2/other", true},
        {"Watch in the dock", "rtsp://10.0.0.1/live", false},
        {"Watch in the dock", "rtsp://10.0.0.2:554/other", true},
        {"adding a camera", "rtsp://10.0.0.1/live", false},
        {"adding a camera", "rtsp://10.0.0.2/live", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " from " + c.form_url);
        fs::remove(settings_file());  // a fresh application with no camera saved
        start();
        add("Front", "rtsp://10.0.0.1/live");
        add("Back", "rtsp://10.0.0.2/live");
        perform({act::SetWallLayout{settings::WallLayout::Grid2x2}});
        show_wall();
        app->view.probe_url = c.form_url;
        app->view.probe_password = "typed";
        const std::string_view road = c.road;
        if (road == "Watch on a tile") {
            click_button("Back", "Watch");
        } else if (road == "Watch in the dock") {
            // The dock's row of the second camera: its Watch icon, left of the wall.
            const auto& log = h->ctx.accessibility();
            std::vector<gui::Rect> watch;
            for (const gui::AccessNode& n : log.nodes()) {
                if (log.text(n.label) == "Watch" && n.rect.max.x < 284.0F) watch.push_back(n.rect);
            }
            ASSERT_EQ(watch.size(), 2U);
            click(watch[1].center());
        } else {
            add("Back", "rtsp://10.0.0.2/live");
        }
        if (road != "adding a camera") {
            EXPECT_EQ(appended, std::vector<Action>{act::WatchCamera{"cam-2"}});
        }
        EXPECT_EQ(app->view.selected_camera, "cam-2");
        EXPECT_EQ(app->view.probe_url, "rtsp://10.0.0.2/live");
        EXPECT_EQ(app->view.probe_password, c.keeps ? "typed" : "");
    }
}

class WallAppStub : public WallApp {
  protected:
    void SetUp() override {
        WallApp::SetUp();
        fs::create_directories(dir / "bin");
        fs::create_symlink(ONDREL_FFMPEG_STUB, dir / "bin" / "ffmpeg");
        saved_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir / "bin").c_str(), 1);
    }
    void TearDown() override {
        WallApp::TearDown();
        ::setenv("PATH", saved_path_.c_str(), 1);
    }

  private:
    std::string saved_path_;
};

TEST_F(WallAppStub, DecoderErrorNamingACredentialedUrlIsShownWithoutTheCredentials) {
    start({.camera_monitor = [](std::function<void()> repaint) {
        return std::make_unique<cameras::LiveCameraMonitor>(std::move(repaint),
                                                            live::MonitorOptions{10ms});
    }});
    add("Stub", "rtsp://stub/err=Server%20rtsp:%2F%2Fadmin:hunter2@10.1.1.1%2Fx%20refused/exit=1",
        true);
    show_wall();
    ASSERT_TRUE(frames_until([this] {
        const auto found = app->wall->statuses.find("cam-1");
        return found != app->wall->statuses.end() &&
               found->second.status == live::WatchStatus::Error;
    }));
    const gui::ShapeLog& log = h->ctx.shape_log();
    bool shown = false;
    for (const auto& layer : log.layers()) {
        for (const auto& s : layer.shapes) {
            const auto* t = std::get_if<gui::TextShape>(&s.shape);
            if (t == nullptr) continue;
            const std::string_view text = log.text(t->text);
            EXPECT_EQ(text.find("hunter2"), std::string_view::npos) << text;
            EXPECT_EQ(text.find("admin"), std::string_view::npos) << text;
            if (text.find("10.1.1.1") != std::string_view::npos) shown = true;
        }
    }
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace ondrel::wall
