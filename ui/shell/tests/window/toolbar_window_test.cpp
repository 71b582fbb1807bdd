// The toolbar in the real window with the real application and worker, against
// GStreamer's RTSP server: a URL typed and submitted with Enter, credentials
// from the strip, Ctrl+Enter in the field, Stop mid-capture, a URL the probe
// refuses; the strip photographed in both themes; and the password nowhere
// on disk afterwards.
#include <fstream>
#include <iterator>
#include <string>

#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "shell_window_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

constexpr std::string_view kUrlHint = "rtsp://user:pass@192.168.1.100:554/stream";
constexpr std::string_view kUserHint = "Username";
constexpr std::string_view kPasswordHint = "Password (memory-only, never persisted)";

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolbarWindow : ShellWindow {
    // The window on the Diagnosis tab, no startup dialog, short probes.
    void open_on_diagnosis(std::uint16_t seconds) {
        open();
        app->view.show_startup = false;
        app->view.probe_duration_secs = seconds;
        frames(3);
        click("Diagnosis", gui::Role::Tab);
        ASSERT_EQ(app->active_tab, application::WorkspaceTab::Overview);
    }
    void enter_credentials() {
        click("Auth");
        ASSERT_TRUE(app->view.show_auth_strip);
        type_into(kUserHint, "user");
        type_into(kPasswordHint, "pa ss");
        ASSERT_EQ(app->view.probe_password, "pa ss");
    }
    bool status_starts_with(std::string_view text, std::chrono::seconds limit = 60s) {
        return frames_until([&] { return status.starts_with(text); }, limit);
    }
};

TEST_F(ToolbarWindow, EnterProbesTheTypedUrlWithTheStripsCredentials) {
    rtsp_testing::GStreamerServer camera;
    if (camera.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    open_on_diagnosis(2);
    click("Auto TCP+UDP");
    EXPECT_EQ(app->view.probe_transport, model::Transport::Tcp);
    enter_credentials();
    type_into(kUrlHint, camera.url());

    for (const bool dark : {true, false}) {
        app->settings.theme =
            dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light;
        frames(3);
        shots::save_gallery_shot(win->last_frame(), dark ? "shell_toolbar_strip_dark.png"
                                                         : "shell_toolbar_strip_light.png");
    }
    app->settings.theme = settings::ThemePreference::Dark;

    push_key(SDLK_RETURN);
    bool progress_seen = false;
    ASSERT_TRUE(frames_until([&] {
        progress_seen = progress_seen || app->progress.has_value();
        return status.starts_with("Diagnosis complete");
    })) << "last status: "
        << status;
    EXPECT_TRUE(progress_seen);
    EXPECT_EQ(probes_asked, 1);
    EXPECT_TRUE(app->session.auth_used);
    const auto* live = std::get_if<model::ProbeSource::LiveRtsp>(&app->session.source.value);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->transport, model::Transport::Tcp);

    // Quit: neither the settings nor the window's own state keep the password.
    app.reset();
    ASSERT_TRUE(win->save_state_now());
    const std::string settings_text = read_file(dir / "settings.json");
    const std::string state_text = read_file(dir / "window-state.json");
    ASSERT_NE(settings_text.find(camera.url()), std::string::npos) << "no recent source saved";
    ASSERT_FALSE(state_text.empty());
    for (const std::string& text : {settings_text, state_text}) {
        EXPECT_EQ(text.find("pa ss"), std::string::npos) << text;
    }
}

TEST_F(ToolbarWindow, CtrlEnterInTheFieldProbesOnceAndStopEndsIt) {
    rtsp_testing::GStreamerServer camera;
    if (camera.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    open_on_diagnosis(20);
    enter_credentials();
    type_into(kUrlHint, camera.url());
    SDL_SetModState(KMOD_LCTRL);
    push_key(SDLK_RETURN, KMOD_LCTRL);
    frames(3);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(probes_asked, 1);
    ASSERT_TRUE(frames_until([&] {
        return app->progress && app->progress->message.starts_with("Capturing");
    })) << "last status: "
        << status;
    EXPECT_FALSE(find("Probe"));
    click("Stop");
    ASSERT_TRUE(status_starts_with("Probe stopped", 20s)) << "last status: " << status;
    EXPECT_EQ(probes_asked, 1);
    frames(3);
    EXPECT_TRUE(find("Probe"));
}

// The probe's own refusal shows in the status bar; the window carries on.
TEST_F(ToolbarWindow, UrlTheProbeRefusesEndsInItsErrorText) {
    open_on_diagnosis(2);
    for (const std::string_view url : {"http://camera.local/stream", "rtsp://cam era/stream"}) {
        SCOPED_TRACE(url);
        app->view.probe_url.clear();
        app->notice.reset();
        type_into(kUrlHint, url);
        push_key(SDLK_RETURN);
        ASSERT_TRUE(frames_until([&] { return app->notice && !app->probe_job; }, 30s));
        EXPECT_EQ(app->notice->kind, transaction::NoticeKind::Error) << status;
        EXPECT_FALSE(app->notice->detail.empty());
        EXPECT_EQ(status, app->notice->title + " \u2014 " + app->notice->detail);
        EXPECT_TRUE(find("Probe"));
    }
}

}  // namespace
}  // namespace ondrel::shell::testing
