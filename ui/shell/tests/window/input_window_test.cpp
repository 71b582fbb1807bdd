// The window without a hand on it: the frames it draws on its own after a
// tab switch by keyboard end whole, and keys that xdotool sends faster than
// frames edit the URL field exactly.
#include <cstdlib>
#include <string>
#include <variant>

#include "ondrel/gui/shape.hpp"
#include "shell_window_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

constexpr std::string_view kUrlHint = "rtsp://user:pass@192.168.1.100:554/stream";

struct InputWindow : ShellWindow {
    bool drew_text(std::string_view text) const {
        const gui::ShapeLog& log = win->ctx().shape_log();
        for (const std::uint32_t i : log.paint_order()) {
            for (const gui::ClippedShape& s : log.layers()[i].shapes) {
                const auto* t = std::get_if<gui::TextShape>(&s.shape);
                if (t != nullptr && log.text(t->text) == text) return true;
            }
        }
        return false;
    }
};

TEST_F(InputWindow, WireTabOpenedByKeyboardShowsItsSdpTrackWithoutPointerMotion) {
    open_on_diagnosis();
    (void)frames_on_own();
    const std::string control =
        "control: " + app->session.sdp_tracks.front().control.value_or(std::string());
    push_key(SDLK_4, KMOD_CTRL);
    const int drawn = frames_on_own();
    ASSERT_EQ(app->active_tab, application::WorkspaceTab::Wire);
    EXPECT_LT(drawn, 200) << "the window never went idle";
    EXPECT_TRUE(drew_text(control)) << "no SDP track after " << drawn << " frames on their own";
    shots::save_gallery_shot(win->last_frame(), "wire_after_switch.png");
}

TEST_F(InputWindow, XdotoolEditsTheUrlFieldExactly) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
    open_on_diagnosis();
    type_into(kUrlHint, "rtsp://cam.example/old");
    ASSERT_EQ(app->view.probe_url, "rtsp://cam.example/old");
    const auto url_is = [this](std::string_view url) {
        return frames_until([&] { return app->view.probe_url == url; }, 10s);
    };

    xdotool("key --delay 0 ctrl+a BackSpace");
    EXPECT_TRUE(url_is("")) << app->view.probe_url;
    xdotool("type --delay 0 'rtsp://127.0.0.1:9/digest'");
    EXPECT_TRUE(url_is("rtsp://127.0.0.1:9/digest")) << app->view.probe_url;
    // Selecting all and typing over it in one burst.
    xdotool("key --delay 0 ctrl+a && xdotool type --delay 0 'rtsp://127.0.0.1:9/main'");
    EXPECT_TRUE(url_is("rtsp://127.0.0.1:9/main")) << app->view.probe_url;
    xdotool(
        "key --delay 0 Home End BackSpace BackSpace BackSpace BackSpace && "
        "xdotool type --delay 0 sub");
    EXPECT_TRUE(url_is("rtsp://127.0.0.1:9/sub")) << app->view.probe_url;
    ASSERT_EQ(probes_asked, 0);
    xdotool("key --delay 0 Return");
    EXPECT_TRUE(frames_until([&] { return probes_asked > 0; }, 10s));
    frames(5);
    EXPECT_EQ(probes_asked, 1);
    EXPECT_EQ(app->view.probe_url, "rtsp://127.0.0.1:9/sub");
}

}  // namespace
}  // namespace ondrel::shell::testing
