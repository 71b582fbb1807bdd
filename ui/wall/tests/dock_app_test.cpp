// The dock over the real application: its actions go through the real
// dispatcher, the live wall manager and the settings file; the LAN scan
// reaches a scripted ONVIF camera inside a private network.
#include <fstream>
#include <iterator>

#include "../../../app/application/tests/app_fixture.hpp"
#include "../../../engine/discovery/tests/isolated_network.hpp"
#include "../../../engine/discovery/tests/onvif_responder.hpp"
#include "ondrel/discovery/onvif_discovery.hpp"
#include "ondrel/wall/wall_dock.hpp"

namespace ondrel::wall {
namespace {

using application::Action;
using application::AppSnapshot;
using application::ViewState;
using gui::Role;
namespace act = application::actions;

class DockApp : public application::testing::AppFixture {
  protected:
    // The dock in a pane of its width; every action it appends is kept.
    void draw_dock() {
        h->screen = {1380.0F, 860.0F};
        draw = [this](gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft) {
            gui::UiBuilder pane;
            pane.id_salt = gui::Id::from_text("dock-pane");
            pane.max_rect = gui::Rect{{12.0F, 10.0F}, {332.0F, 850.0F}};
            gui::Ui ui = root.new_child(std::move(pane));
            std::vector<Action> out;
            show_wall_dock(ui, snapshot, draft, out);
            if (!root.ctx().will_discard()) seen.insert(seen.end(), out.begin(), out.end());
            return out;
        };
    }
    // One frame with the input the harness holds (clicks, keys, text).
    void input_frame() {
        gui::RawInput in;
        in.time = h->time;
        in.screen_size = h->screen;
        in.events = std::move(h->pending);
        h->pending.clear();
        h->time += 1.0 / 60.0;
        (void)h->ctx.run(std::move(in), [this](gui::Ui& ui) { app->update(ui); });
    }
    const gui::AccessNode* find(std::string_view label, Role role) const {
        const auto& log = h->ctx.accessibility();
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && n.role == role) found = &n;
        }
        return found;
    }
    void click(std::string_view label, Role role) {
        const gui::AccessNode* n = find(label, role);
        ASSERT_NE(n, nullptr) << label;
        h->click(n->rect.center());
        input_frame();
        frame();
    }
    void type_into(std::string_view label, std::string text) {
        click(label, Role::TextInput);
        h->text(std::move(text));
        input_frame();
        frame();
    }
    template <class T>
    std::size_t count() const {
        return static_cast<std::size_t>(std::ranges::count_if(
            seen, [](const Action& a) { return std::holds_alternative<T>(a); }));
    }
    std::string settings_text() const {
        std::ifstream in(settings_file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::vector<Action> seen;
};

TEST_F(DockApp, AddAndWatchSavesWatchesAndForgetsTheFormButNeverThePassword) {
    start();
    draw_dock();
    frame();
    frame();
    type_into("Camera name (optional)", "Gate");
    type_into("Camera IP or full rtsp:// URL", "10.0.0.9");
    type_into("Username", "viewer");
    type_into("Password", "dock-secret-1");
    click("Add & Watch Live", Role::Button);
    frame();

    EXPECT_EQ(count<act::AddCamera>(), 1U);
    ASSERT_EQ(app->settings.saved_cameras.size(), 1U);
    const settings::SavedCamera& saved = app->settings.saved_cameras[0];
    EXPECT_EQ(saved.name, "Gate");
    EXPECT_EQ(saved.sanitized_url, "rtsp://10.0.0.9:554/Streaming/Channels/101");
    EXPECT_EQ(saved.username, "viewer");
    EXPECT_EQ(saved.vendor, "Hikvision");
    EXPECT_EQ(saved.transport, model::Transport::Tcp) << "an auto-dual form adds TCP";
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(monitor->started.size(), 1U);
    EXPECT_EQ(monitor->started[0].id, saved.id);
    EXPECT_EQ(app->view.camera_name, "");
    EXPECT_EQ(app->view.camera_host, "");
    EXPECT_EQ(app->view.probe_password, "dock-secret-1");
    EXPECT_EQ(app->view.selected_camera, saved.id);

    const std::string written = settings_text();
    EXPECT_NE(written.find("10.0.0.9"), std::string::npos) << written;
    EXPECT_EQ(written.find("dock-secret-1"), std::string::npos) << written;

    // The saved row watches, stops, diagnoses and removes.
    frame();
    click("Stop", Role::Button);
    EXPECT_EQ(monitor->stopped, std::vector<std::string>{saved.id});
    click("Watch", Role::Button);
    EXPECT_EQ(monitor->started.size(), 2U);
    click("Diagnose", Role::Button);
    EXPECT_TRUE(app->probe_job.has_value());
    click("Remove camera", Role::Button);
    EXPECT_TRUE(app->settings.saved_cameras.empty());
    EXPECT_EQ(settings_text().find("dock-secret-1"), std::string::npos);
}

TEST_F(DockApp, ProbeWritesTheUrlIntoTheFormBeforeItStarts) {
    start();
    draw_dock();
    frame();
    frame();
    type_into("Camera IP or full rtsp:// URL", "127.0.0.1");
    click("Hikvision", Role::ComboBox);
    click("UniFi Protect", Role::ListItem);
    app->view.probe_url = "rtsp://typed-in-the-toolbar/";
    frame();
    click("Probe", Role::Button);
    ASSERT_EQ(count<act::StartProbe>(), 1U);
    const auto probe = std::ranges::find_if(
        seen, [](const Action& a) { return std::holds_alternative<act::StartProbe>(a); });
    EXPECT_EQ(std::get<act::StartProbe>(*probe).config.url, "rtsp://127.0.0.1:7447/s0");
    EXPECT_EQ(app->view.probe_url, "rtsp://127.0.0.1:7447/s0");
    EXPECT_TRUE(app->probe_job.has_value());
    EXPECT_EQ(app->active_tab, application::WorkspaceTab::Overview);
    EXPECT_EQ(app->view.camera_host, "127.0.0.1");
}

TEST_F(DockApp, ScanShowsTheCamerasAnOnvifCameraAnnouncesAndAddsOne) {
    using discovery::testing::IsolationResult;
    std::string failure;
    const IsolationResult isolation = discovery::testing::run_in_private_network([&] {
        start({.adjust_jobs = [](worker::WorkerJobs& jobs) {
            jobs.discover_cameras = [](std::uint64_t timeout_ms) {
                return discovery::discover_onvif_cameras(timeout_ms);
            };
        }});
        draw_dock();
        frame();
        frame();
        discovery::testing::Responder responder;
        discovery::testing::Script script;
        script.prompt = {
            discovery::testing::answer(
                "onvif://www.onvif.org/name/Lobby onvif://www.onvif.org/mfr/HIKVISION",
                "http://192.0.2.10/onvif/device_service"),
            discovery::testing::answer("onvif://www.onvif.org/hardware/IPC-HDW1431",
                                       "http://192.0.2.9/onvif"),
        };
        script.listen_for = std::chrono::milliseconds(2000);
        discovery::testing::ResponderLog log;
        std::thread camera_side([&] { log = responder.run(script); });
        click("Scan LAN Cameras", Role::Button);
        if (find("Scanning LAN…", Role::Button) == nullptr) failure += "no scanning label; ";
        const ::testing::AssertionResult found =
            frames_until([&] { return app->wall->discovered.size() == 2; });
        camera_side.join();
        if (!log.error.empty()) failure += "responder: " + log.error + "; ";
        if (!found) {
            failure += std::string("no cameras: ") + found.message() + "; ";
            return;
        }
        frame();
        frame();
        if (find("Scan LAN Cameras", Role::Button) == nullptr) failure += "scan not re-enabled; ";
        const auto& nodes = h->ctx.accessibility();
        std::vector<gui::Rect> adds;
        for (const gui::AccessNode& n : nodes.nodes()) {
            if (nodes.text(n.label) == "Add" && n.role == Role::Button) adds.push_back(n.rect);
        }
        if (adds.size() != 2) {
            failure += "rows: " + std::to_string(adds.size()) + "; ";
            return;
        }
        // Sorted by host: 192.0.2.10 before 192.0.2.9.
        h->click(adds[0].center());
        input_frame();
        frame();
        if (app->settings.saved_cameras.size() != 1) {
            failure += "not saved; ";
            return;
        }
        const settings::SavedCamera& saved = app->settings.saved_cameras[0];
        if (saved.name != "Lobby" || saved.vendor != "Hikvision" ||
            saved.sanitized_url != "rtsp://192.0.2.10:554/Streaming/Channels/101") {
            failure += "saved " + saved.name + " " + saved.sanitized_url + "; ";
        }
        app.reset();
    });
    if (isolation.outcome == IsolationResult::Outcome::not_permitted) {
        GTEST_SKIP() << "needs its own network namespace: " << isolation.detail;
    }
    ASSERT_EQ(isolation.outcome, IsolationResult::Outcome::ran) << isolation.detail;
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace ondrel::wall
