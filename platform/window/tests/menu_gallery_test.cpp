/*
 * Opens the File menu in a window on a virtual X server, puts the keyboard focus on its second row
 * and the pointer on its last, and saves one image per theme. The build callback draws the bar and
 * stores the ids and the rectangle it meets in variables outside it, which the loop then uses to
 * open the popup, set the focus and move the pointer. Frames therefore have to run in that order:
 * the bar yields the popup's id, and the open popup yields the rows.
 */
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "gallery.hpp"
#include "ondrel/ecomp/menu.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

std::vector<ecomp::MenuItemOptions> file_rows() {
    const auto ctrl = [](gui::Key k) {
        return gui::KeyboardShortcut{{false, true, false, false}, k};
    };
    // The build callback picks rows 1 and 6 by number for the focus and the pointer, so a row
    // added or moved here may need those numbers changed.
    std::vector<ecomp::MenuItemOptions> r(7);
    r[0].label = "New probe";
    r[0].icon = 104;
    r[0].shortcut = ctrl(gui::Key::N);
    r[1].label = "Open capture or session";
    r[1].icon = 51;
    r[1].shortcut = ctrl(gui::Key::O);
    r[2].label = "Export report";
    r[2].shortcut = ctrl(gui::Key::E);
    r[2].enabled = false;
    r[3].label = "Show live wall";
    r[3].checked = true;
    r[3].icon = 12;
    r[4].label = "Update available";
    r[4].attention = true;
    r[5].label = "Forget all cameras";
    r[5].variant = 1;
    r[6].label = "Quit";
    r[6].shortcut = ctrl(gui::Key::Q);
    return r;
}

// Moves the pointer as the window system would.
void move_pointer(gui::Vec2 to) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // SDL_GetWindowFromID gives null for an unknown id and SDL_GetWindowID gives 0 for null, so
    // this is 1 if such a window exists and 0 otherwise.
    e.motion.windowID = SDL_GetWindowID(SDL_GetWindowFromID(1)) != 0 ? 1 : 0;
    e.motion.x = static_cast<Sint32>(to.x);
    e.motion.y = static_cast<Sint32>(to.y);
    SDL_PushEvent(&e);
}

// The bar with the File menu open, its second row focused from the keyboard
// and the pointer on its last row, in both themes, one image each.
TEST(MenuGallery, OpenMenuInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-menu-gallery-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel menu gallery", {640, 380}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    // write_png opens its file with fopen, which does not create missing folders.
    std::filesystem::create_directories(out_dir);
    for (const bool dark : {true, false}) {
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        gui::Id file;
        gui::Id focus_row;
        gui::Rect hover_row;
        const auto build = [&](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            ui.painter().rect_filled(ui.max_rect(), {}, tokens.background);
            ui.add_space(8.0F);
            ecomp::with_menu_bar_style(ui, [&](gui::Ui& bar) {
                bar.add_space(8.0F);
                // The row callback matters only once the popup is open; until then focus_row and
                // hover_row keep their default values.
                file = ecomp::show_menu_button(bar, "File", [&](gui::Ui& list) {
                           int i = 0;
                           for (const auto& row : file_rows()) {
                               const auto r = ecomp::show_menu_item(list, row);
                               if (i == 1) focus_row = r.id;
                               // The counter goes up here, after both tests, so they look at the
                               // same row.
                               if (i++ == 6) hover_row = r.rect;
                           }
                       }).button.id;
                for (const char* title : {"View", "Capture", "Tools"}) {
                    (void)ecomp::show_menu_button(bar, title, [](gui::Ui&) {});
                }
                gui::UiBuilder off;
                off.disabled = true;
                off.layout = gui::Layout::left_to_right();
                (void)bar.child(std::move(off), [&](gui::Ui& d) {
                    (void)ecomp::show_menu_button(d, "Help", [](gui::Ui&) {});
                });
            });
        };
        window.run_frame(build);
        // The id is derived from the button's own, which is known only after the frame above.
        window.ctx().open_popup(file.with("popup"));
        // The request comes after the frame because the first round is what finds focus_row; the
        // later rounds draw with the focus set.
        for (int i = 0; i < 3; ++i) {
            window.run_frame(build);
            window.ctx().request_focus(focus_row);
        }
        // What the server sent first (the pointer entering) goes before.
        (void)window.step(build, std::chrono::milliseconds(0));
        move_pointer(hover_row.center());
        (void)window.step(build, std::chrono::milliseconds(0));
        // The hover fill takes a tenth of a second to come in.
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            window.ctx().request_focus(focus_row);
            window.run_frame(build);
        }
        const RgbaImage img = window.last_frame();
        ASSERT_EQ(img.width, 640U);
        ASSERT_TRUE(write_png(out_dir / (dark ? "kit_menu_dark.png" : "kit_menu_light.png"), img));
        // There is no reference image to compare with; a bare background would count as a single
        // colour.
        EXPECT_GT(testing::distinct_colours(img), 30U) << "the frame looks blank";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
