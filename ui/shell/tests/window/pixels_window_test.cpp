// The window's own lines and spacings as a screen shows them, under Xvfb: the
// 1-point separators of the title bar, toolbar, credentials strip and dialogs
// cover one whole pixel row in the border colour; the GOP page's first card
// sits its padding under the toolbar; the Wire band's two cards start and end
// on the same rows. Each screen is photographed in both themes.
#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/ecomp/theme.hpp"
#include "shell_window_fixture.hpp"

namespace ondrel::shell {
namespace {

using namespace testing;

constexpr std::uint32_t kTitleBarHeight = 44;
constexpr std::uint32_t kToolbarHeight = 46;
constexpr std::uint32_t kStripHeight = 36;

std::uint32_t rgb(gui::Color32 c) {
    return std::uint32_t{c.r} << 16U | std::uint32_t{c.g} << 8U | c.b;
}

struct Pixels : ShellWindow {
    void settle() { frames(4); }
    void use_theme(bool dark) {
        app->settings.theme =
            dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light;
        settle();
    }
    [[nodiscard]] static std::uint32_t border(bool dark) {
        return rgb(product_tokens(
                       dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light,
                       gui::Theme::Dark)
                       .border);
    }
    // The first row from `from` down at column x whose pixel differs from
    // the one at `from`.
    static std::optional<std::uint32_t> first_change(const window::RgbaImage& img, std::uint32_t x,
                                                     std::uint32_t from, std::uint32_t to) {
        const std::uint32_t start = pixel(img, x, from);
        for (std::uint32_t y = from + 1; y < to && y < img.height; ++y) {
            if (pixel(img, x, y) != start) return y;
        }
        return std::nullopt;
    }
    // A 1-point line on row y: that row in the border colour, the rows on
    // either side not.
    static void expect_line(const window::RgbaImage& img, std::uint32_t y, std::uint32_t colour,
                            std::string_view what) {
        for (const std::uint32_t x : {5U, img.width / 2, img.width - 5}) {
            EXPECT_EQ(pixel(img, x, y), colour) << what << " at x " << x;
            EXPECT_NE(pixel(img, x, y - 1), colour) << what << " above, at x " << x;
            EXPECT_NE(pixel(img, x, y + 1), colour) << what << " below, at x " << x;
        }
    }
};

TEST_F(Pixels, LinesSpacingsAndTheMendedScreens) {
    open();
    settle();
    click("Enter Studio");
    app->active_tab = application::WorkspaceTab::Overview;
    app->view.show_auth_strip = true;
    settle();
    for (const bool dark : {true, false}) {
        use_theme(dark);
        const std::string theme = dark ? "dark" : "light";
        // The chrome's separators, over the idle empty state.
        const window::RgbaImage img = win->last_frame();
        std::uint32_t y = kTitleBarHeight - 1;
        expect_line(img, y, border(dark), "title bar");
        y += kToolbarHeight;
        expect_line(img, y, border(dark), "toolbar");
        y += kStripHeight;
        expect_line(img, y, border(dark), "credentials strip");
        shots::save_gallery_shot(img, "pixels_chrome_empty_state_" + theme + ".png");

        app->view.active_modal = application::ActiveModal::Settings;
        settle();
        {
            const window::RgbaImage pref = win->last_frame();
            const std::optional<gui::Rect> title = rect_of("Preferences");
            ASSERT_TRUE(title);
            // Under the header: the separator, a whole row in the border colour.
            const auto x = static_cast<std::uint32_t>(title->min.x + 40.0F);
            std::optional<std::uint32_t> line;
            for (auto row = static_cast<std::uint32_t>(title->max.y); row < pref.height; ++row) {
                if (pixel(pref, x, row) == border(dark)) {
                    line = row;
                    break;
                }
            }
            ASSERT_TRUE(line) << "no separator row in the border colour";
            EXPECT_NE(pixel(pref, x, *line + 1), border(dark));
            shots::save_gallery_shot(pref, "pixels_preferences_" + theme + ".png");
        }
        app->view.active_modal = application::ActiveModal::None;
        settle();
    }

    app->view.show_startup = true;
    settle();
    click("Example Trace");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Example trace loaded", 0) == 0; }))
        << "last status: " << status;
    app->view.show_auth_strip = false;
    const std::uint32_t below_toolbar = kTitleBarHeight + kToolbarHeight;
    for (const bool dark : {true, false}) {
        use_theme(dark);
        const std::string theme = dark ? "dark" : "light";

        app->active_tab = application::WorkspaceTab::Gop;
        settle();
        {
            const window::RgbaImage img = win->last_frame();
            // The page's padding (10) between the toolbar and the card's edge.
            EXPECT_EQ(first_change(img, 16 + 40, below_toolbar, below_toolbar + 60),
                      below_toolbar + 10);
            shots::save_gallery_shot(img, "pixels_gop_" + theme + ".png");
        }

        app->active_tab = application::WorkspaceTab::Wire;
        settle();
        {
            const window::RgbaImage img = win->last_frame();
            const std::uint32_t sdp_x = 16 + 40;
            const std::uint32_t rtsp_x = img.width - 16 - 60;
            const auto sdp_top = first_change(img, sdp_x, below_toolbar, below_toolbar + 60);
            const auto rtsp_top = first_change(img, rtsp_x, below_toolbar, below_toolbar + 60);
            ASSERT_TRUE(sdp_top && rtsp_top);
            EXPECT_EQ(*sdp_top, below_toolbar + 10);
            EXPECT_EQ(*rtsp_top, *sdp_top);
            // Both cards end on one row: the first background row after each.
            const std::uint32_t background = pixel(img, sdp_x, below_toolbar + 2);
            const auto bottom = [&](std::uint32_t x) -> std::optional<std::uint32_t> {
                for (std::uint32_t row = *sdp_top + 2; row < img.height; ++row) {
                    if (pixel(img, x, row) == background) return row;
                }
                return std::nullopt;
            };
            EXPECT_EQ(bottom(rtsp_x), bottom(sdp_x));
            shots::save_gallery_shot(img, "pixels_wire_" + theme + ".png");
        }
    }
}

}  // namespace
}  // namespace ondrel::shell
