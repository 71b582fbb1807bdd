// The product window against the fake desktop portal on a private bus: the
// System theme follows the desktop's light or dark preference, Ctrl+O opens
// a capture and the Export menu writes a PDF through the portal's chooser.
#include <cstdlib>
#include <string>
#include <vector>

#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "shell_window_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

TEST_F(ShellWindow, SystemThemeFollowsTheDesktopOnTheNextFrame) {
    test_support::FakePortalBus bus(
        test_support::FakePortalOptions::with_theme("uint32 2", {"uint32 1"}));
    open({}, bus.address());
    app->view.show_startup = false;
    app->settings.theme = settings::ThemePreference::System;
    frames(4);
    window::RgbaImage img = win->last_frame();
    EXPECT_EQ(pixel(img, img.width / 2 + 200, 4), 0xF4F6F9U) << "light title bar";
    shots::save_gallery_shot(img, "shell_window_system_light.png");

    // Idle until nothing is left to draw, once what answers by itself after
    // the start (the ffmpeg check, the background glyph bake) has answered and
    // been drawn; the change alone brings a frame then.
    const auto build = [this](gui::Ui& ui) { app->update(ui); };
    ASSERT_TRUE(gui::testing::frames_until(
        [&] { (void)win->step(build, 10ms); },
        [&] { return app->wall->monitor().ffmpeg_checked().has_value(); },
        gui::testing::FrameBudget::lasting(60s), "the ffmpeg check's answer"));
    win->ctx().build_fonts();
    for (int i = 0; i < 50 && win->step(build, 0ms); ++i) {
    }
    bus.emit_theme_change();
    bool drawn = false;
    ASSERT_TRUE(gui::testing::frames_until([&] { drawn = win->step(build, 100ms); },
                                           [&] { return drawn; }, {.frames = 100, .pause = 0ms},
                                           "a frame for the theme change"));
    img = win->last_frame();
    EXPECT_EQ(pixel(img, img.width / 2 + 200, 4), 0x0D1015U) << "dark title bar";
    shots::save_gallery_shot(img, "shell_window_system_dark.png");
}

TEST_F(ShellWindow, CtrlOOpensACaptureAndTheExportMenuWritesAPdfThroughThePortal) {
    const std::string capture = std::string(ONDREL_CAPTURES_DIR) + "/h265-tcp-interleaved.pcap";
    const fs::path pdf = dir / "Rapport caméra Ü – nuit.pdf";
    test_support::FakePortalBus bus(test_support::FakePortalOptions::answering(
        {"uri:" + test_support::file_uri(capture), "uri:" + test_support::file_uri(pdf)}));
    application::AppServices services;
    services.file_chooser = std::make_shared<platform::PortalFileChooser>(bus.address());
    open(std::move(services));
    app->view.show_startup = false;
    frames(3);

    SDL_SetModState(KMOD_LCTRL);
    push_key(SDLK_o, KMOD_LCTRL);
    frames(2);
    SDL_SetModState(KMOD_NONE);
    ASSERT_TRUE(frames_until([&] { return status.starts_with("Diagnosis complete"); }))
        << "last status: " << status;
    const auto* source = std::get_if<model::ProbeSource::PacketCapture>(&app->session.source.value);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->file_name, "h265-tcp-interleaved.pcap");

    frames(3);
    click("Export");
    click("PDF Proof Report (.pdf)", gui::Role::MenuItem);
    ASSERT_TRUE(frames_until([&] { return fs::exists(pdf) && !app->export_job; }))
        << "last status: " << status;
    EXPECT_TRUE(status.starts_with("Export saved")) << status;
    const std::string command = "qpdf --check '" + pdf.string() + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> calls = bus.recorded_calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_NE(calls[0].find(R"("method": "OpenFile")"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find(R"("method": "SaveFile")"), std::string::npos) << calls[1];
}

}  // namespace
}  // namespace ondrel::shell::testing
