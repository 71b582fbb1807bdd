#pragma once

// An application over the headless harness: its own settings file in a
// temporary folder, stand-in textures, a stand-in camera engine unless a
// test asks for another, and the drawing left to the test.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../cameras/tests/fakes.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/test_support/scripted_chooser.hpp"
#include "ondrel/test_support/thread_count.hpp"

namespace ondrel::application::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Draw = std::function<std::vector<Action>(gui::Ui&, const AppSnapshot&, ViewState&)>;

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("ondrel-app-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        release->store(true);
        app.reset();
        fs::remove_all(dir);
    }

    fs::path settings_file() const { return dir / "settings.json"; }

    // Jobs that wait (a probe for its cancel flag, a file job until the
    // test ends), so that a job stays running for as long as a test looks.
    worker::WorkerJobs waiting_jobs() const {
        worker::WorkerJobs jobs;
        jobs.run_probe = [](const probe::ProbeConfig&, probe::CancelToken cancel,
                            probe::ProbeProgress) -> probe::ProbeJobResult {
            while (!cancel.is_cancelled()) std::this_thread::sleep_for(1ms);
            return tl::make_unexpected(std::string("cancelled"));
        };
        jobs.import_capture =
            [release =
                 release](const std::string&) -> tl::expected<model::StreamSession, std::string> {
            while (!release->load()) std::this_thread::sleep_for(1ms);
            return tl::make_unexpected(std::string("not here"));
        };
        jobs.open_session = jobs.import_capture;
        return jobs;
    }

    struct Options {
        std::optional<std::string> startup = {};
        bool engine_jobs = false;                  // the real jobs instead of waiting ones
        CameraMonitorFactory camera_monitor = {};  // empty: the stand-in
        // Changes the waiting jobs (not the engine's) before the worker starts.
        std::function<void(worker::WorkerJobs&)> adjust_jobs = {};
        bool user_settings_file = false;  // the file under XDG_CONFIG_HOME
    };

    // A new application on a fresh toolkit context.
    void start(Options options) {
        if (app) {
            release->store(true);
            app.reset();
            release = std::make_shared<std::atomic<bool>>(false);
        }
        h = std::make_unique<gui::testing::Harness>();
        std::optional<worker::WorkerJobs> jobs;
        if (!options.engine_jobs) {
            jobs = waiting_jobs();
            if (options.adjust_jobs) options.adjust_jobs(*jobs);
        }
        AppServices services{options.user_settings_file ? settings::SettingsStore()
                                                        : settings::SettingsStore(settings_file()),
                             std::move(jobs), std::move(options.camera_monitor),
                             file_chooser_override ? file_chooser_override : chooser};
        if (!services.camera_monitor) {
            services.camera_monitor = [this](std::function<void()>) {
                auto fake = std::make_unique<cameras::FakeMonitor>();
                monitor = fake.get();
                return fake;
            };
        }
        app = create_app(
            h->ctx, std::move(options.startup),
            [this](gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft) {
                ++draws;
                seen_status = std::string(snapshot.status_text);
                seen_summary = std::string(snapshot.live_summary);
                seen_hovered = snapshot.hovered_file_name
                                   ? std::optional<std::string>(*snapshot.hovered_file_name)
                                   : std::nullopt;
                if (!draw) return std::vector<Action>{};
                return draw(ui, snapshot, draft);
            },
            textures, std::move(services));
    }
    void start() { start(Options{}); }

    // One frame with the given files dropped on or hovering over the window.
    gui::FrameOutput frame(std::vector<gui::DroppedFile> dropped = {},
                           std::vector<gui::DroppedFile> hovered = {}) {
        gui::RawInput in;
        in.time = h->time;
        in.screen_size = h->screen;
        in.dropped_files = std::move(dropped);
        in.hovered_files = std::move(hovered);
        h->time += 1.0 / 60.0;
        return h->ctx.run(std::move(in), [this](gui::Ui& ui) { app->update(ui); });
    }

    // Frames until the condition holds, waiting at least `limit` for it.
    ::testing::AssertionResult frames_until(const std::function<bool()>& done,
                                            std::chrono::seconds limit = 60s) {
        return gui::testing::frames_until([this] { (void)frame(); }, done,
                                          gui::testing::FrameBudget::lasting(limit, 2ms));
    }
    ::testing::AssertionResult job_done(std::chrono::seconds limit = 60s) {
        return gui::testing::frames_until(
            [this] { (void)frame(); }, [this] { return !app->probe_job; },
            gui::testing::FrameBudget::lasting(limit, 2ms), "the end of the probe");
    }

    // Performs actions as the views would, in the next frame.
    void perform(std::vector<Action> actions) {
        draw = [&actions](gui::Ui&, const AppSnapshot&, ViewState&) { return std::move(actions); };
        frame();
        draw = nullptr;
    }

    fs::path dir;
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<gui::testing::Harness> h;
    cameras::FakeTextureStore textures;
    cameras::FakeMonitor* monitor = nullptr;  // owned by the wall
    std::shared_ptr<test_support::ScriptedFileChooser> chooser =
        std::make_shared<test_support::ScriptedFileChooser>();
    std::shared_ptr<platform::FileChooser> file_chooser_override;  // instead of `chooser`
    std::unique_ptr<DiagnosticsApp> app;
    Draw draw;
    int draws = 0;
    std::string seen_status;
    std::string seen_summary;
    std::optional<std::string> seen_hovered;
};

inline std::string capture_path(std::string_view name) {
    return std::string(ONDREL_CAPTURES_DIR) + "/" + std::string(name);
}

}  // namespace ondrel::application::testing
