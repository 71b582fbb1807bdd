#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

std::vector<std::uint8_t> read_font(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

gui::Ui band(gui::Ui& ui, float height) {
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
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-chrome-gallery-" + std::to_string(::getpid()));
    WindowOptions o;
    o.title = "Ondrel chrome gallery";
    o.app_id = "org.example.ondrel";
    o.inner_size = {900, 260};
    o.min_inner_size = {200, 150};
    o.state_file = dir / "window-state.json";
    o.capture_frames = true;
    auto opened = NativeWindow::open(o);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    static const std::vector<std::uint8_t> font =
        read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!font.empty()) {
        window.ctx().add_font(gui::FontFamily::Proportional, "DejaVu Sans", font, 16.0F);
    }
    const ecomp::ThemeTokens dark = ecomp::ThemeTokens::dark_preset();
    const ecomp::ThemeTokens light = ecomp::ThemeTokens::light_preset();
    // Keyboard focus on the restore button of the maximized row shows its glyph.
    window.ctx().request_focus(gui::Id::from_text("vardle-window-control").with(std::uint64_t{2}));
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(dark, ui);
        const gui::Vec2 size = ui.ctx().input().screen_size();
        for (int side = 0; side < 2; ++side) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size({side * size.x / 2.0F + 12.0F, 12.0F},
                                                  {size.x / 2.0F - 24.0F, size.y - 24.0F});
            (void)ui.child(std::move(b), [&](gui::Ui& c) { half(c, side == 0 ? dark : light); });
        }
        ecomp::paint_root_hairline(ui.ctx());
    };
    for (int i = 0; i < 3; ++i) window.run_frame(build);
    const RgbaImage img = window.last_frame();
    ASSERT_EQ(img.width, 900U);
    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);
    ASSERT_TRUE(write_png(out_dir / "kit_chrome_tabs_gallery.png", img));
    // The three traffic-light fills and the unfocused grey are on screen.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        colours.insert(std::uint32_t{img.pixels[i]} << 16U |
                       std::uint32_t{img.pixels[i + 1]} << 8U | img.pixels[i + 2]);
    }
    for (const std::uint32_t c : {0xFF5F57U, 0xFEBC2EU, 0x28C840U, 0x55555CU}) {
        EXPECT_TRUE(colours.contains(c)) << std::hex << c;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
