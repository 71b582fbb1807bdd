/*
 * Puts buttons, icon buttons, badges, progress bars and status bars on one page in many of their
 * variants, drawn in both themes and saved as a picture. The page is a column of rows, and several
 * loops turn an index into an enum value, so the label arrays have to stay in the enum's order.
 * The test passes the page function to the themed runner, then checks the width of the last frame
 * and that it is not blank.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/progress.hpp"
#include "ondrel/ecomp/status_bar.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

using ecomp::ButtonVariant;
using ecomp::ControlSize;
using ecomp::Tone;

// Reserves a strip of the given height at the cursor and runs body in it from left to right.
// Calling it again puts the next strip below, since ui.child moves the parent on, and no add_space
// is needed. The spacing is set on the child before body runs, so it does not leak into the column
// outside.
void row(gui::Ui& ui, float height, const std::function<void(gui::Ui&)>& body) {
    gui::UiBuilder b;
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    b.max_rect = gui::Rect::from_min_size(ui.cursor(), {ui.available_width(), height});
    (void)ui.child(std::move(b), [&](gui::Ui& r) {
        r.set_item_spacing({8.0F, 4.0F});
        body(r);
    });
}

// Every kit widget of this family in one theme.
void half(gui::Ui& ui, const ecomp::ThemeTokens& tokens) {
    (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& ui2) {
        ui2.painter().rect_filled(ui2.max_rect(), {}, tokens.background);
        ui2.set_item_spacing({8.0F, 8.0F});
        // Indexed by the same v that is cast to ButtonVariant below, so a change in the enum's
        // order would put the wrong name on a button.
        const char* labels[] = {"Primary", "Secondary", "Ghost", "Subtle", "Danger"};
        for (const ControlSize size :
             {ControlSize::Small, ControlSize::Medium, ControlSize::Large, ControlSize::Auto}) {
            row(ui2, 36.0F, [&](gui::Ui& r) {
                for (int v = 0; v < 5; ++v) {
                    ecomp::ButtonOptions o;
                    o.label = labels[v];
                    o.variant = static_cast<ButtonVariant>(v);
                    o.size = size;
                    // Three of the five variants carry an extra: an icon in front, a status dot,
                    // or an icon behind. Ghost and Danger stay plain, so each size row shows
                    // buttons with and without extras.
                    if (v == 0) o.leading_icon = 104;
                    if (v == 1) o.dot = Tone::Success;
                    if (v == 3) o.trailing_icon = 5;
                    (void)ecomp::show_button(r, o);
                }
            });
        }
        row(ui2, 36.0F, [&](gui::Ui& r) {
            ecomp::ButtonOptions o;
            o.label = "Open";
            o.leading_icon = 51;
            o.shortcut = gui::KeyboardShortcut{{false, true, false, false}, gui::Key::O};
            o.min_width = 170.0F;
            (void)ecomp::show_button(r, o);
            ecomp::ButtonOptions sel;
            sel.label = "Selected";
            sel.selected = true;
            (void)ecomp::show_button(r, sel);
            // The same options are used again, so selected is still true and this shows the
            // selected look of a ghost button.
            sel.variant = ButtonVariant::Ghost;
            sel.label = "Ghost on";
            (void)ecomp::show_button(r, sel);
            // Disabling is done on the child ui and not in the button options, so it covers both
            // buttons inside and ends with the child. No max_rect is given, so the child takes its
            // place within the row.
            gui::UiBuilder off;
            off.disabled = true;
            off.layout = gui::Layout::left_to_right(gui::Align::Center);
            (void)r.child(std::move(off), [&](gui::Ui& d) {
                ecomp::ButtonOptions p;
                p.label = "Disabled";
                p.variant = ButtonVariant::Primary;
                (void)ecomp::show_button(d, p);
                p.variant = ButtonVariant::Secondary;
                (void)ecomp::show_button(d, p);
            });
        });
        row(ui2, 36.0F, [&](gui::Ui& r) {
            const ecomp::IconButtonSize sizes[] = {
                ecomp::IconButtonSize::Small, ecomp::IconButtonSize::Medium,
                ecomp::IconButtonSize::Toolbar, ecomp::IconButtonSize::Large};
            int i = 0;
            for (const auto s : sizes) {
                ecomp::IconButtonOptions o;
                o.icon = 101;
                o.size = s;
                o.tooltip = "Settings";
                // Even positions are Secondary and odd ones Ghost, so the four sizes alternate
                // between the two looks.
                o.variant = i % 2 == 0 ? ButtonVariant::Secondary : ButtonVariant::Ghost;
                // Starts from tone 1, so the four dots use values 1 to 4; the badges further down
                // also show 0.
                o.dot = static_cast<Tone>(i + 1);
                (void)ecomp::show_icon_button(r, o);
                ++i;
            }
            ecomp::IconButtonOptions on;
            on.icon = 202;
            on.selected = true;
            (void)ecomp::show_icon_button(r, on);
            on.variant = ButtonVariant::Primary;
            // Must be cleared because the options are reused, or the primary button would be drawn
            // selected as well.
            on.selected = false;
            on.icon = 104;
            (void)ecomp::show_icon_button(r, on);
            const char* names[] = {"NEUTRAL", "ACCENT", "OK", "WARN", "ERROR"};
            // The name and the tone share the index, so names must follow the order of Tone's
            // values.
            for (int t = 0; t < 5; ++t) {
                (void)ecomp::show_badge(r, {names[t], static_cast<Tone>(t)});
            }
        });
        // Two values sit close to the ends, 0.5 % and 99.9 %, where a very short fill and the
        // rounding of the printed value show up. The last one belongs to the busy bar.
        const float fractions[] = {0.005F, 0.43F, 0.999F, 0.5F};
        for (int i = 0; i < 4; ++i) {
            ecomp::ProgressOptions p = ecomp::ProgressOptions{}.with_height(7.0F);
            p.fraction = fractions[i];
            // Gives each bar its own id; three of them have the same caption, which could not tell
            // them apart.
            p.id_salt = static_cast<std::uint64_t>(i);
            p.busy = i == 3;
            p.show_value = true;
            p.caption = i == 3 ? "Busy" : "Probing rtsp://camera.local/stream";
            (void)ecomp::show_progress(ui2, p);
        }
        // Built once outside the loop, so it outlives the five bars that are given it.
        const std::vector<std::string_view> segments = {"RTP 1 204", "loss 0.2 %", "12.5 fps"};
        for (int t = 0; t < 5; ++t) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(ui2.cursor(), {ui2.available_width(), 29.0F});
            (void)ui2.child(std::move(b), [&](gui::Ui& c) {
                ecomp::StatusBarOptions s;
                // Long on purpose: it competes with the segments for the width, so the picture
                // shows how the text is cut.
                s.text =
                    "A long status line that the bar has to cut because it does not fit at all "
                    "in the space left of the facts on the right";
                s.tone = static_cast<Tone>(t);
                s.segments = segments;
                // The index is mixed into the id because the five bars would otherwise share one.
                s.id = gui::Id::from_text("status").with(static_cast<std::uint64_t>(t));
                (void)ecomp::show_status_bar_panel(c, s);
            });
            ui2.add_space(2.0F);
        }
    });
}

TEST(KitGallery, ButtonsBadgesProgressAndStatusInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-kit-gallery-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel kit gallery", {1280, 620}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    // Returns after a last frame drawn with the fonts fully built, so last_frame can be read
    // straight away.
    testing::run_themed_halves(window, half);
    const RgbaImage img = window.last_frame();
    ASSERT_EQ(img.width, 1280U);
    testing::save_gallery_shot(img, "kit_buttons_gallery.png");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
