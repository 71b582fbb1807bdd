/*
 * Lays out a dashboard-like page of stat tiles and a split pane with two cards, once per theme,
 * and paints a file drop overlay across the lower part of each. The test builds one data series
 * for the sparklines, runs the themed halves with a callback that draws the page and then the
 * overlay, and saves the last frame. Drawing order matters, since the overlay has to come after
 * the page to lie on top of it. What is checked is the frame's width and that it holds enough
 * colours not to be blank; the layout itself is left to the eye.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/drop_overlay.hpp"
#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/split_pane.hpp"
#include "ondrel/ecomp/stat_tile.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

using ecomp::Tone;

// An overview-like page: four KPI tiles, a split pane with a card on each
// side, headings and property rows.
void page(gui::Ui& ui, const ecomp::ThemeTokens& tokens, const std::vector<float>& series) {
    (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& p) {
        p.painter().rect_filled(p.max_rect(), {}, tokens.background);
        // The tile width below counts on this horizontal spacing of 10.
        p.set_item_spacing({10.0F, 10.0F});
        gui::UiBuilder tiles;
        tiles.layout = gui::Layout::left_to_right(gui::Align::Min);
        tiles.max_rect = gui::Rect::from_min_size(p.cursor(), {p.available_width(), 120.0F});
        (void)p.child(std::move(tiles), [&](gui::Ui& r) {
            const char* labels[] = {"Video", "Startup", "RTP", "Transport"};
            const char* values[] = {"1920×1080", "412 ms", "0.2 % loss", "TCP"};
            const Tone tones[] = {Tone::Success, Tone::Warning, Tone::Danger, Tone::None};
            for (int i = 0; i < 4; ++i) {
                ecomp::StatTileOptions o;
                // Four tiles have three gaps of 10 between them, hence the 30. A half of the 1280
                // window is 616 wide after its margins, which gives (616 - 30) / 4 = 146.5 per
                // tile. If the spacing or the number of tiles changes, this has to follow.
                o.width = (r.max_rect().width() - 30.0F) / 4.0F;
                o.height = 94.0F;
                o.label = labels[i];
                o.value = values[i];
                o.delta_text = "+2.1%";
                o.delta_tone = tones[i];
                o.icon = static_cast<ecomp::IconId>(56 + i);
                o.sparkline = series;
                (void)ecomp::show_stat_tile(r, o);
            }
        });
        // Fills both cards. The trailing flag chooses between the section heading that takes a
        // callback for content at its end, here a Copy button, and the plain one.
        const auto card_body = [&](gui::Ui& c, const char* title, bool trailing) {
            ecomp::SectionOptions s;
            s.title = title;
            s.icon = 177;
            if (trailing) {
                (void)ecomp::show_section(c, s, [&](gui::Ui& end) {
                    ecomp::ButtonOptions b;
                    b.label = "Copy";
                    b.size = ecomp::ControlSize::Small;
                    (void)ecomp::show_button(end, b);
                });
            } else {
                (void)ecomp::show_section(c, s);
            }
            // Set after the heading, so only the rows are affected: with no vertical spacing they
            // sit directly under each other.
            c.set_item_spacing({8.0F, 0.0F});
            const char* keys[] = {"Codec", "Profile", "Level", "Resolution"};
            const char* vals[] = {"H.264", "High", "4.1", "1920×1080"};
            // The first flag is set for "Level" alone and the second for all rows but the last, so
            // both values of each flag appear in the picture.
            for (int i = 0; i < 4; ++i) {
                (void)ecomp::show_key_value_row(c, keys[i], vals[i], i == 2, i < 3);
            }
        };
        ecomp::SplitPaneOptions split{"gallery-split", 300.0F, 200.0F, 200.0F,
                                      ecomp::SplitSide::PrimaryLeft};
        ecomp::show_split_pane(
            p, split,
            [&](gui::Ui& a) {
                // This card has a border and compact size but no title of its own; its heading
                // comes from card_body. The other card is elevated and has a title, subtitle and
                // icon above the section heading.
                ecomp::CardOptions o;
                o.bordered = true;
                o.size = ecomp::CardSize::Compact;
                (void)ecomp::show_card(a, o, {},
                                       [&](gui::Ui& c) { card_body(c, "Access unit", true); });
            },
            [&](gui::Ui& b) {
                ecomp::CardOptions o;
                o.bordered = true;
                o.elevated = true;
                o.title = "Sequence parameters";
                o.subtitle = "Decoded from the SPS";
                o.icon = 56;
                (void)ecomp::show_card(b, o, {},
                                       [&](gui::Ui& c) { card_body(c, "Stream", false); });
            });
    });
}

TEST(KitGallery, CardsTilesSplitAndDropOverlayInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir =
        std::filesystem::temp_directory_path() / ("ondrel-kit-cards-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel kit cards", {1280, 620}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    // A wave on a rising slope: 0 at the start, about -0.4 at i = 12 and about 2.06 at i = 39. The
    // sparklines thus get negative values as well as a trend.
    std::vector<float> series;
    for (int i = 0; i < 40; ++i)
        series.push_back(std::sin(static_cast<float>(i) * 0.4F) + i * 0.05F);
    testing::run_themed_halves(window, [&](gui::Ui& c, const ecomp::ThemeTokens& k) {
        // Taken before the page lays anything out, so the overlay is placed by the area this half
        // was given.
        const gui::Rect half = c.max_rect();
        page(c, k, series);
        // The overlay over the lower part, so the page still shows above it.
        gui::Painter top = c.painter();
        // A half is 620 - 24 = 596 high and starts at y 12, so the overlay runs from y 372 to 608
        // and leaves the top 360 of the page uncovered.
        ecomp::paint_drop_overlay(top, {{half.min.x, half.min.y + 360.0F}, half.max}, 10, k.dark,
                                  k.accent, "Drop capture.pcap to inspect PCAP or .odsession");
    });
    const RgbaImage img = window.last_frame();
    ASSERT_EQ(img.width, 1280U);
    testing::save_gallery_shot(img, "kit_cards_gallery.png");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
