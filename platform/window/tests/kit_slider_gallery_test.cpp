/*
 * Draws four labelled sliders in a window on a virtual X server, in both themes and at both
 * densities, saves the frame as an image and checks that the accent colour reached the screen. The
 * test passes a callback to run_themed_halves; each call draws one half, comfortable sliders first
 * and compact ones below, and records where the first comfortable rail begins. The pixel check
 * reads the last frame at the recorded spots, so it has to come after the drawing.
 */
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/ecomp/slider.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

ecomp::SliderOptions slider(std::string_view id, std::string_view suffix, std::int64_t min,
                            std::int64_t max, std::int64_t step) {
    ecomp::SliderOptions o;
    o.id = id;
    o.label = id;
    o.suffix = suffix;
    o.min = min;
    o.max = max;
    o.step = step;
    return o;
}

const ecomp::SliderOptions kSeconds = slider("duration", " s", 1, 30, 1);
const ecomp::SliderOptions kMillis = slider("timeout", " ms", 1000, 15000, 500);

// The top-left corner of the first slider's area, for the pixel check.
struct RailSpot {
    gui::Vec2 filled;
};

// A label and its slider in one row, as the preferences lay them out.
gui::Rect slider_row(gui::Ui& ui, const ecomp::ThemeTokens& tokens, std::string_view label,
                     std::int64_t& value, const ecomp::SliderOptions& o, bool enabled = true) {
    // Set inside the callback through its reference capture, so the return below relies on
    // ui.child running the callback before it comes back.
    gui::Rect slider;
    gui::UiBuilder b;
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    b.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), 30.0F});
    b.disabled = !enabled;
    (void)ui.child(std::move(b), [&](gui::Ui& row) {
        (void)row.label_styled(label, gui::FontId{12.0F, gui::FontFamily::Proportional, {}},
                               tokens.text, gui::TextWrap::None);
        slider = ecomp::show_slider(row, value, o).rect;
    });
    return slider;
}

void half(gui::Ui& ui, const ecomp::ThemeTokens& theme, RailSpot& spot) {
    for (const bool comfortable : {true, false}) {
        // A copy, so that changing the density leaves the caller's theme as it was.
        ecomp::ThemeTokens tokens = theme;
        tokens.comfortable = comfortable;
        (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& ui2) {
            const gui::Rect area =
                gui::Rect::from_min_size(ui2.cursor(), {ui2.available_width(), 150.0F});
            // Painted before the rows so that they lie on top of it.
            ui2.painter().rect_filled(area, {}, tokens.background);
            ui2.set_item_spacing({8.0F, 11.0F});
            // Set anew in each frame, so every image shows the same positions. The last two sit at
            // the ends of their ranges, 1 for kSeconds and 15000 for kMillis.
            std::int64_t secs = 10;
            std::int64_t ms = 5000;
            std::int64_t low = 1;
            std::int64_t high = 15000;
            const gui::Rect first =
                slider_row(ui2, tokens, "Probe Capture Window (seconds)", secs, kSeconds);
            // Only the comfortable pass records a spot; the compact one would overwrite it with a
            // place further down.
            if (comfortable) spot.filled = first.min + gui::Vec2{9.0F, 0.0F};
            slider_row(ui2, tokens, "Connect / Control Timeout (ms)", ms, kMillis);
            slider_row(ui2, tokens, "At the ends", low, kSeconds);
            slider_row(ui2, tokens, "Disabled", high, kMillis, false);
            ui2.add_space(12.0F);
        });
    }
}

TEST(KitSliderGallery, PreferencesSlidersInBothThemesAndDensities) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-slider-gallery-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel slider gallery", {1100, 360}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    RailSpot dark_spot;
    RailSpot light_spot;
    // Even calls record the dark spot and odd calls the light one, so the dark half must be built
    // first and the calls must come in pairs.
    int side = 0;
    testing::run_themed_halves(window, [&](gui::Ui& ui, const ecomp::ThemeTokens& tokens) {
        half(ui, tokens, side++ % 2 == 0 ? dark_spot : light_spot);
    });
    const RgbaImage img = window.last_frame();
    // As wide in pixels as the window was asked to be, which lets the spots, measured in points,
    // serve as pixel positions.
    ASSERT_EQ(img.width, 1100U);
    testing::save_gallery_shot(img, "kit_slider_gallery.png");

    // The trailing fill shows the accent colour somewhere on the first rail.
    const auto near_accent = [&](const RailSpot& spot, gui::Color32 accent) {
        // If no pixel of the search area lies in the image, this value comes back and the check
        // fails.
        int best = std::numeric_limits<int>::max();
        for (int dy = 0; dy < 30; ++dy) {
            for (int dx = 0; dx < 40; ++dx) {
                const int x = static_cast<int>(spot.filled.x) + dx;
                const int y = static_cast<int>(spot.filled.y) + dy;
                if (x < 0 || y < 0 || x >= static_cast<int>(img.width) ||
                    y >= static_cast<int>(img.height))
                    continue;
                // Rows follow each other with four bytes a pixel: x 2, y 1 in an image 1100 wide
                // gives (1100 + 2) * 4 = 4408.
                const std::size_t i =
                    (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4;
                // The differences of red, green and blue are added and alpha is left out. Under
                // the limit of 12, channels off by 3, 4 and 4 pass with 11, while 4 in each fails.
                const int d = std::abs(img.pixels[i] - accent.r) +
                              std::abs(img.pixels[i + 1] - accent.g) +
                              std::abs(img.pixels[i + 2] - accent.b);
                best = std::min(best, d);
            }
        }
        return best;
    };
    EXPECT_LT(near_accent(dark_spot, ecomp::ThemeTokens::dark_preset().accent), 12);
    EXPECT_LT(near_accent(light_spot, ecomp::ThemeTokens::light_preset().accent), 12);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
