/*
 * Checks that a window set to the System theme repaints when the desktop's preference changes,
 * with no input involved. A fake portal bus first reports light, and two frames are drawn and
 * sampled; then the bus signals a change and the test steps the window until it reports a new
 * frame, which must have the dark colours. The window has to be idle before the signal, or the new
 * frame would prove nothing.
 */
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

using namespace std::chrono_literals;

// The pixel checks depend on this: y 10 falls in the bar and y 150 in the body.
constexpr float title_bar_height = 44.0F;

// A title bar and a body painted with the kit's tokens for the theme the
// toolkit resolved (System follows the desktop).
void draw_themed(gui::Ui& ui) {
    const bool light = ui.ctx().active_theme() == gui::Theme::Light;
    const ecomp::ThemeTokens tokens =
        light ? ecomp::ThemeTokens::light_preset() : ecomp::ThemeTokens::dark_preset();
    gui::Painter p = ui.painter();
    const gui::Vec2 size = ui.ctx().input().screen_size();
    // Later shapes cover earlier ones, so the order is body, bar, text. The space after the middle
    // dot's bytes in the string also ends the hex escape; without it, the d of "desktop" would be
    // read as one more hex digit.
    p.rect_filled(gui::Rect{{0, 0}, size}, {}, tokens.background);
    p.rect_filled(gui::Rect{{0, 0}, {size.x, title_bar_height}}, {}, tokens.surface);
    p.text({16, title_bar_height / 2}, gui::Align2::left_center(),
           light ? "Ondrel \xC2\xB7 desktop prefers light" : "Ondrel \xC2\xB7 desktop prefers dark",
           gui::FontId{15.0F, {}, {}}, tokens.text);
}

void expect_pixel(const RgbaImage& img, int x, int y, gui::Color32 c, const char* what) {
    // Four bytes per pixel, rows from the top: in an image 480 wide, (400, 10) starts at byte (10
    // * 480 + 400) * 4 = 20800. The point must lie inside the image. Each colour channel may be
    // off by 2, and alpha is not compared.
    const auto* px = img.pixels.data() + (std::size_t(y) * img.width + std::size_t(x)) * 4;
    EXPECT_NEAR(px[0], c.r, 2) << what;
    EXPECT_NEAR(px[1], c.g, 2) << what;
    EXPECT_NEAR(px[2], c.b, 2) << what;
}

TEST(DesktopThemeWindow, SystemThemeFollowsThePortalOnTheNextFrame) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    // In the portal's colour scheme setting 2 means prefer light and 1 prefer dark. The first
    // value is what the window finds when it opens, the list holds what a later change reports.
    // The bus is declared before the window, so it outlives it.
    test_support::FakePortalBus bus(
        test_support::FakePortalOptions::with_theme("uint32 2", {"uint32 1"}));

    WindowOptions options;
    options.title = "Ondrel theme test";
    options.inner_size = {480, 200};
    options.min_inner_size = {200, 150};
    options.persist = false;
    options.capture_frames = true;
    options.desktop_theme_bus = bus.address();
    auto opened = NativeWindow::open(options);
    ASSERT_TRUE(opened) << opened.error();
    NativeWindow& window = **opened;
    ecomp::install_fonts(window.ctx());
    window.ctx().set_theme_preference(gui::ThemePreference::System);

    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);

    window.run_frame(draw_themed);
    window.run_frame(draw_themed);
    RgbaImage img = window.last_frame();
    expect_pixel(img, 400, 10, ecomp::ThemeTokens::light_preset().surface, "light title bar");
    expect_pixel(img, 400, 150, ecomp::ThemeTokens::light_preset().background, "light body");
    ASSERT_TRUE(write_png(out_dir / "desktop_theme_light.png", img));

    // The change alone (no input) brings the next frame.
    for (int i = 0; i < 20 && window.step(draw_themed, 0ms); ++i) {
    }
    // The loop above has stepped until no frame was due, with a limit of 20 tries, so a frame from
    // here on can be put down to this signal.
    bus.emit_theme_change();
    bool drawn = false;
    // step does the waiting with its own 100ms timeout, which is why the pause between tries is
    // zero. A hundred tries allow about ten seconds before the test fails.
    ASSERT_TRUE(gui::testing::frames_until([&] { drawn = window.step(draw_themed, 100ms); },
                                           [&] { return drawn; }, {.frames = 100, .pause = 0ms},
                                           "a frame for the theme change"));
    img = window.last_frame();
    // Checks the preference the toolkit received apart from the pixels, so a failure shows whether
    // the signal or the painting went wrong.
    EXPECT_EQ(window.ctx().system_theme(), gui::Theme::Dark);
    expect_pixel(img, 400, 10, ecomp::ThemeTokens::dark_preset().surface, "dark title bar");
    expect_pixel(img, 400, 150, ecomp::ThemeTokens::dark_preset().background, "dark body");
    ASSERT_TRUE(write_png(out_dir / "desktop_theme_dark.png", img));
}

}  // namespace
}  // namespace ondrel::window
