/*
 * Shows a startup dialog over a mock workspace and checks where it lands and what it covers, first
 * in the dark theme and then in the light one, in the same window. The scene function paints the
 * workspace, then shows the dialog and returns its response. The test takes the dialog's rectangle
 * from that response and uses it to choose a pixel to sample in the captured frame. The scene's
 * fixed coordinates and the sample points therefore have to change together.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

const std::vector<ecomp::TabItem> kTabs = {
    {std::nullopt, "Live Wall", 202, true},
    {std::nullopt, "Overview", 177, true},
    {std::nullopt, "GOP", 129, true},
    {std::nullopt, "Wire", 170, true},
};

// A workspace behind the scrim, and the startup-sized dialog with a footer.
ecomp::DialogResponse startup_scene(gui::Ui& ui, const ecomp::ThemeTokens& tokens) {
    // The dialog below is shown through the context and not through this ui, so the theme is
    // applied here directly, without a scoped wrapper around the drawing.
    ecomp::apply_theme(tokens, ui);
    const gui::Vec2 size = ui.ctx().input().screen_size();
    ui.painter().rect_filled(gui::Rect{{0, 0}, size}, gui::CornerRadius::same(10),
                             tokens.background);
    ui.painter().rect_filled(gui::Rect{{0, 0}, {size.x, 38}}, gui::CornerRadius{10, 10, 0, 0},
                             tokens.surface);
    ecomp::TabsOptions tabs{
        kTabs, "rtsp-workspace-tabs", 1, ecomp::ControlSize::Auto, ecomp::TabsStyle::Segmented,
        false};
    gui::UiBuilder b;
    b.max_rect = gui::Rect::from_min_size({16, 48}, {size.x - 32, 40});
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    (void)ui.child(std::move(b), [&](gui::Ui& row) { (void)ecomp::show_tabs(row, tabs); });
    // Six tiles, four to a row, with gaps of 12 both ways. Tile 5 is in column 1 of row 1, so it
    // starts at x 16 + 180 = 196 and y 100 + 120 = 220. The leftmost tiles start at x 16, which
    // leaves a strip of bare background that the scrim check samples.
    for (int i = 0; i < 6; ++i) {
        ui.painter().rect_filled(
            gui::Rect::from_min_size({16.0F + 180.0F * static_cast<float>(i % 4),
                                      100.0F + 120.0F * static_cast<float>(i / 4)},
                                     {168, 108}),
            gui::CornerRadius::same(10), tokens.surface_raised);
    }

    ecomp::DialogOptions o;
    o.id_salt = gui::Id::from_text("ondrel-startup");
    o.title = "Ondrel";
    o.subtitle = std::string_view(
        "Multi-camera RTSP/ONVIF live monitor wall, MP4 recorder & stream analyzer");
    o.close_label = "Enter Studio";
    // The test expects this exact width in the returned rectangle.
    o.width = 620.0F;
    o.tone = ecomp::Tone::Accent;
    o.icon = 202;
    const auto body = [&](gui::Ui& u) {
        (void)u.label("Probe a camera, open a capture, or start from the sample trace.");
        u.add_space(6.0F);
        for (const char* key : {"Transport", "User agent", "Probe duration", "Timeout"}) {
            (void)u.label(key);
        }
    };
    const auto footer = [&](gui::Ui& u) {
        // The row fills the footer's whole area, so the three buttons run left to right and are
        // centred on its height.
        gui::UiBuilder rb;
        rb.max_rect = u.max_rect();
        rb.layout = gui::Layout::left_to_right(gui::Align::Center);
        (void)u.child(std::move(rb), [](gui::Ui& row) {
            ecomp::ButtonOptions dismiss;
            dismiss.label = "Enter Studio";
            dismiss.variant = ecomp::ButtonVariant::Ghost;
            (void)ecomp::show_button(row, dismiss);
            ecomp::ButtonOptions sample;
            sample.label = "Explore sample";
            sample.variant = ecomp::ButtonVariant::Ghost;
            (void)ecomp::show_button(row, sample);
            ecomp::ButtonOptions probe;
            probe.label = "Probe now";
            probe.variant = ecomp::ButtonVariant::Primary;
            probe.min_width = 118.0F;
            (void)ecomp::show_button(row, probe);
        });
    };
    // The response goes back to the test, which needs the rectangle the dialog was given in this
    // frame.
    return ecomp::show_dialog(ui.ctx(), o, body, gui::FunctionRef<void(gui::Ui&)>(footer));
}

TEST(KitGallery, StartupDialogOverTheScrimInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-dialog-gallery-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel dialog gallery", {760, 480}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    for (const bool dark : {true, false}) {
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        ecomp::DialogResponse shown;
        // Each frame overwrites shown, so after the loop it describes the same fourth frame that
        // last_frame returns.
        for (int i = 0; i < 4; ++i) {
            window.run_frame([&](gui::Ui& ui) { shown = startup_scene(ui, tokens); });
        }
        EXPECT_FLOAT_EQ(shown.rect.width(), 620.0F);
        // Half of the 760 by 480 window, with half a pixel allowed for rounding.
        EXPECT_NEAR(shown.rect.center().x, 380.0F, 0.5F);
        EXPECT_NEAR(shown.rect.center().y, 240.0F, 0.5F);
        const RgbaImage img = window.last_frame();
        ASSERT_EQ(img.width, 760U);
        testing::save_gallery_shot(img, dark ? "kit_dialog_dark.png" : "kit_dialog_light.png");
        // The frame is centred: its fill is at the window's centre, the
        // scrim darkens the corners of the workspace.
        const auto px = [&](std::uint32_t x, std::uint32_t y) {
            // Widened to size_t before multiplying. Pixel (76, 240) starts at byte (240 * 760 +
            // 76) * 4 = 729904. Alpha is left out, so the result compares directly with what rgb
            // gives.
            const std::size_t i = (std::size_t{y} * img.width + x) * 4;
            return std::uint32_t{img.pixels[i]} << 16U | std::uint32_t{img.pixels[i + 1]} << 8U |
                   img.pixels[i + 2];
        };
        const auto rgb = [](gui::Color32 c) {
            return std::uint32_t{c.r} << 16U | std::uint32_t{c.g} << 8U | c.b;
        };
        // A centred dialog 620 wide has its left edge at 380 - 310 = 70, so this samples x 76:
        // inside the edge, but still close to it and away from the text. The comparison below is
        // exact, so the point must hit plain fill.
        const auto inside = static_cast<std::uint32_t>(shown.rect.min.x + 6.0F);
        const auto mid = static_cast<std::uint32_t>(shown.rect.center().y);
        EXPECT_EQ(px(inside, mid), rgb(tokens.surface_raised)) << std::hex << px(inside, mid);
        // The point (8, 300) is left of both the tiles and the dialog, where the workspace shows
        // plain background. Any other colour there means the scrim was drawn over it; the check
        // does not measure how dark it is.
        EXPECT_NE(px(8, 300), rgb(tokens.background));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
