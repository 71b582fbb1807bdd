/*
 * Draws window control buttons and two looks of tab bars in a real window on a virtual X display,
 * dark theme on the left and light on the right, and saves pictures of the result. The test opens
 * the window, then alternates between asking for keyboard focus and running frames, because a
 * focus ring can only appear in frames drawn after the request. Finding a tab to focus relies on
 * the accessibility log, so frames must have run before the first lookup. The last picture is also
 * searched for exact button colours.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

gui::Ui band(gui::Ui& ui, float height) {
    // The child takes its place from the cursor before add_space moves the cursor on; the other
    // way round, the row would start below the space kept for it. The parent has already moved
    // past the row when the caller draws in it. A height of 26 uses 36 of the column, the last 10
    // being the gap.
    gui::UiBuilder b;
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    b.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), height});
    gui::Ui child = ui.new_child(std::move(b));
    ui.add_space(height + 10.0F);
    return child;
}

const std::vector<ecomp::TabItem> kWorkspace = {
    {std::nullopt, "Live Wall", 202, true},
    {std::nullopt, "Overview", 177, true},
    {std::nullopt, "GOP", 129, true},
    {std::nullopt, "Wire", 170, true},
};
// Covers what kWorkspace does not: an entry with text in its first field, one whose last flag is
// false, and one without an icon.
const std::vector<ecomp::TabItem> kMixed = {
    {std::string_view("3"), "Findings", 177, true},
    {std::nullopt, "Disabled", 129, false},
    {std::nullopt, "Wire", ecomp::ICON_NONE, true},
};

void half(gui::Ui& ui, const ecomp::ThemeTokens& tokens) {
    (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& u) {
        u.painter().rect_filled(u.max_rect(), {}, tokens.background);
        const ecomp::MenuBarColors colours = ecomp::read_menu_bar_colors(u.ctx());
        const auto labels = ecomp::window_control_labels(ecomp::LanguageId::English);
        // focused, unfocused, maximized (restore glyph through keyboard focus)
        for (int mode = 0; mode < 3; ++mode) {
            // The two flags passed below are (false, true) for mode 0, (false, false) for mode 1
            // and (true, true) for mode 2, so maximized is only shown together with focused.
            gui::Ui row = band(u, 26.0F);
            row.painter().rect_filled(row.max_rect(), gui::CornerRadius{10, 10, 0, 0},
                                      tokens.surface);
            row.add_space(8.0F);
            (void)ecomp::show_window_controls(row, colours, mode == 2, mode != 1, labels);
        }
        ecomp::TabsOptions a{
            kWorkspace, "gallery-seg", 1, ecomp::ControlSize::Auto, ecomp::TabsStyle::Segmented,
            false};
        gui::Ui r1 = band(u, 34.0F);
        (void)ecomp::show_tabs(r1, a);
        ecomp::TabsOptions b{
            kMixed, "gallery-under", 0, ecomp::ControlSize::Large, ecomp::TabsStyle::Underline,
            false};
        gui::Ui r2 = band(u, 40.0F);
        (void)ecomp::show_tabs(r2, b);
    });
}

TEST(KitGallery, ChromeAndTabsInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    // Declared before the window, so it is destroyed after it and the display outlives its client.
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    // The process id in the name keeps test processes that run side by side from sharing a window
    // state file.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-chrome-gallery-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel chrome gallery", {900, 260}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    // Keyboard focus on the middle buttons shows their glyph (maximize, and
    // restore in the maximized row).
    window.ctx().request_focus(gui::Id::from_text("vardle-window-control").with(std::uint64_t{2}));
    testing::run_themed_halves(window, half,
                               [](gui::Ui& ui) { ecomp::paint_root_hairline(ui.ctx()); });
    // Keyboard focus rings a tab of each look in turn.
    const auto focus_tab_labelled = [&](std::string_view label, int nth) {
        // Matches are counted in log order, and seen only grows on a label match because && stops
        // early. "Overview" is drawn once in each half, so nth 1 passes over the first match and
        // focuses the second. If nothing matches, the focus stays where it was.
        const gui::AccessibilityLog& log = window.ctx().accessibility();
        int seen = 0;
        for (const auto& n : log.nodes()) {
            if (log.text(n.label) == label && seen++ == nth) window.ctx().request_focus(n.id);
        }
    };
    focus_tab_labelled("Findings", 0);
    testing::run_themed_halves(window, half);
    testing::save_gallery_shot(window.last_frame(), "kit_tabs_underline_focus.png");
    focus_tab_labelled("Overview", 1);
    testing::run_themed_halves(window, half);
    testing::save_gallery_shot(window.last_frame(), "kit_tabs_segmented_focus.png");
    // The tab lookups moved the focus away, so it goes back to the window control before the final
    // picture.
    window.ctx().request_focus(gui::Id::from_text("vardle-window-control").with(std::uint64_t{2}));
    testing::run_themed_halves(window, half,
                               [](gui::Ui& ui) { ecomp::paint_root_hairline(ui.ctx()); });
    const RgbaImage img = window.last_frame();
    ASSERT_EQ(img.width, 900U);
    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);
    ASSERT_TRUE(write_png(out_dir / "kit_chrome_tabs_gallery.png", img));
    // The three traffic-light fills and the unfocused grey are on screen.
    const auto colours = testing::colours_in(img);
    // The match is exact and ignores alpha, so each colour needs at least one pixel that is not
    // blended with its surroundings. 0xFF5F57 means red FF, green 5F, blue 57. EXPECT lets the
    // loop go on, so one run reports all the missing colours.
    for (const std::uint32_t c : {0xFF5F57U, 0xFEBC2EU, 0x28C840U, 0x55555CU}) {
        EXPECT_TRUE(colours.contains(c)) << std::hex << c;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
