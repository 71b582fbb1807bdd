// The main window in a real window under Xvfb, with the real application and
// worker: a capture dropped on it is imported and diagnosed, the window is
// photographed in both themes and with the Export menu open, and the state
// file it leaves holds no session text.
#include <fstream>
#include <iterator>

#include "shell_window_fixture.hpp"

namespace ondrel::shell {
namespace {

using namespace testing;

TEST_F(ShellWindow, DroppedCaptureIsDiagnosedAndShownInBothThemes) {
    open();
    frame();
    const std::string capture = std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap";
    push_drop(capture);
    ASSERT_TRUE(frames_until([&] { return status.rfind("Diagnosis complete", 0) == 0; }))
        << "last status: " << status;
    // Let the menus settle their widths.
    for (int i = 0; i < 4; ++i) frame();

    for (const bool dark : {true, false}) {
        app->settings.theme =
            dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light;
        for (int i = 0; i < 3; ++i) frame();
        const window::RgbaImage img = win->last_frame();
        shots::save_gallery_shot(img, dark ? "shell_window_dark.png" : "shell_window_light.png");
        // Title bar in the page background, status bar in the surface colour.
        EXPECT_EQ(pixel(img, img.width / 2 + 200, 4), dark ? 0x0D1015U : 0xF4F6F9U);
        EXPECT_EQ(pixel(img, img.width / 2, img.height - 3), dark ? 0x13171EU : 0xECF0F5U);
    }

    // The Export menu, opened with a click on its title.
    app->settings.theme = settings::ThemePreference::Dark;
    frame();
    const gui::AccessibilityLog& log = win->ctx().accessibility();
    std::optional<gui::Vec2> export_title;
    for (const gui::AccessNode& n : log.nodes()) {
        if (log.text(n.label) == "Export") export_title = n.rect.center();
    }
    ASSERT_TRUE(export_title);
    push_click(*export_title);
    for (int i = 0; i < 4; ++i) frame();
    bool row_shown = false;
    for (const gui::AccessNode& n : win->ctx().accessibility().nodes()) {
        if (win->ctx().accessibility().text(n.label) == "PDF Proof Report (.pdf)") row_shown = true;
    }
    EXPECT_TRUE(row_shown);
    shots::save_gallery_shot(win->last_frame(), "shell_window_export_menu.png");
}

TEST_F(ShellWindow, StateFileKeepsNoSessionTextOrUserName) {
    open();
    frame();
    app->view.probe_url = "rtsp://secretuser:pw@10.0.0.9/stream";
    app->open_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Diagnosis complete", 0) == 0; }));
    app.reset();
    ASSERT_TRUE(win->save_state_now());
    std::ifstream in(dir / "window-state.json");
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(saved.empty());
    for (const std::string& secret :
         {std::string("secretuser"), std::string("10.0.0.9"), std::string("h264-tcp-interleaved"),
          std::string("Diagnosis complete"), std::string("rtsp://")}) {
        EXPECT_EQ(saved.find(secret), std::string::npos) << secret << " in " << saved;
    }
}

}  // namespace
}  // namespace ondrel::shell
