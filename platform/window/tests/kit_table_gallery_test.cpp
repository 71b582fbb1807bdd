/*
 * Draws a captured RTP table, an A/B comparison and an empty RTCP table on one page, works the
 * page with posted SDL events and saves one image per theme. The build callback draws the whole
 * page anew in each frame, and the events sent in between change what the next frame shows.
 * rect_of finds the pointer's targets in the accessibility log, so a frame must have run before a
 * lookup. The order of the steps matters: the column is dragged, the list is scrolled, and only
 * then is a row looked up and hovered.
 */
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "packet_table_rows.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

using ecomp::ColumnAlign;
using ecomp::FixedWidth;
using ecomp::FlexWidth;

// The row callback in the test adds its cells in this order, so a column moved here needs its cell
// moved there.
const std::vector<ecomp::ColumnSpec> kAbColumns = {
    {"Category", FixedWidth{92}},    {"Metric", FixedWidth{154}}, {"Baseline A", FlexWidth{1, 140}},
    {"Active B", FlexWidth{1, 140}}, {"Delta", FixedWidth{100}},
};
// Used only with a row count of zero, so no cells have to match these columns.
const std::vector<ecomp::ColumnSpec> kRtcpColumns = {
    {"Offset", FixedWidth{100}, false, ColumnAlign::Right},
    {"PT", FixedWidth{72}},
    {"Type", FixedWidth{200}},
    {"SSRC", FixedWidth{120}},
    {"Summary", FlexWidth{1, 200}},
};

// The pointers refer to string literals, which last as long as the program. The tone applies to
// the delta cell alone.
struct AbRow {
    const char* category;
    const char* metric;
    const char* a;
    const char* b;
    const char* delta;
    ecomp::Tone tone;
};
// Each row has a different tone, so one image shows five badge styles.
const std::vector<AbRow> kAbRows = {
    {"Video", "Resolution", "1920×1080", "1280×720", "changed", ecomp::Tone::Warning},
    {"Video", "Frame rate", "25.0 fps", "25.0 fps", "same", ecomp::Tone::Neutral},
    {"RTP", "Packet loss", "0.0 %", "1.8 %", "+1.8 %", ecomp::Tone::Danger},
    {"RTP", "Jitter", "4.2 ms", "2.1 ms", "-2.1 ms", ecomp::Tone::Success},
    {"Transport", "Mode", "TCP", "UDP", "changed", ecomp::Tone::Accent},
};

// Posts input as the window system would, then lets the window take it.
void send(NativeWindow& window, const NativeWindow::Build& build, SDL_Event e) {
    // SDL copies the event into its queue, so the address of a parameter will do. Stepping after
    // each event makes the window take a press, a move and a release one at a time.
    SDL_PushEvent(&e);
    (void)window.step(build, std::chrono::milliseconds(100));
}
SDL_Event motion(gui::Vec2 at) {
    // Zeroed first, so the fields not set here, such as the window id, are zero.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(at.x);
    e.motion.y = static_cast<Sint32>(at.y);
    return e;
}
SDL_Event button(gui::Vec2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
    return e;
}
// SDL counts scrolling up as positive, so moving down the list needs a negative value. For 120
// points preciseY is -2.4 and y is -2, as the cast cuts the fraction off.
SDL_Event wheel(float points_down) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = -points_down / 50.0F;  // the window's 50 points a notch
    e.wheel.y = static_cast<Sint32>(e.wheel.preciseY);
    return e;
}

// The widget the accessibility log names `label`, by its rectangle.
std::optional<gui::Rect> rect_of(const gui::Context& ctx, std::string_view label) {
    const auto& log = ctx.accessibility();
    for (const auto& n : log.nodes()) {
        // The first match wins. "Offset" is a title in both the RTP and the RTCP columns, so the
        // order of the nodes decides which is found.
        if (log.text(n.label) == label) return n.rect;
    }
    return std::nullopt;
}

// A captured session's RTP table (sorted by "#", the first lossy packet
// selected, the row three below it hovered, the Offset column dragged 40
// wider), an A/B comparison with badges beside an empty RTCP table; one image
// per theme.
TEST(KitTableGallery, CapturedPacketsComparisonAndEmptyTableInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    auto imported =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-udp-loss.pcap");
    ASSERT_TRUE(imported) << imported.error();
    const model::StreamSession& session = *imported;
    const std::vector<std::uint64_t> order =
        domain::filter_packet_rows(session.rtp_packets, domain::PacketTableQuery{});
    // Searches the row order and not the packets, so the position found is a row number that the
    // table can select.
    const auto lossy = std::find_if(order.begin(), order.end(), [&](std::uint64_t i) {
        return session.rtp_packets[i].warning.has_value();
    });
    // Without a match the position would be order.size(), one past the last row.
    ASSERT_NE(lossy, order.end());
    const auto selected = static_cast<std::size_t>(lossy - order.begin());

    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir =
        std::filesystem::temp_directory_path() / ("ondrel-kit-table-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel kit tables", {1000, 720}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    for (const bool dark : {true, false}) {
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        // Written by every frame, so the checks at the end of the loop see the last one.
        ecomp::TableOutput rtp_out;
        const NativeWindow::Build build = [&](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            ui.painter().rect_filled(ui.max_rect(), {}, tokens.background);
            const gui::Rect page = ui.max_rect().shrink(12);
            gui::UiBuilder top;
            // The window of 1000 by 720 less 12 on each side leaves a page of 976 by 696. This
            // table takes the top 380, and the lower two begin at 392, which leaves a gap of 12.
            top.max_rect = gui::Rect{page.min, {page.max.x, page.min.y + 380}};
            (void)ui.child(std::move(top), [&](gui::Ui& c) {
                ecomp::DataTableOptions o;
                // Both themes run in the same window, so each has its own id and does not take up
                // the column width or scroll position left by the other.
                o.id = gui::Id::from_text(dark ? "rtp-dark" : "rtp-light");
                o.columns = testing::kRtpPacketColumns;
                o.row_height = 24;
                o.max_height = 320;
                // Marks the "#" column as sorted; the rows themselves come in the sequence given
                // by order.
                o.sort = {0, ecomp::SortDirection::Ascending};
                o.selected_row = selected;
                o.striped = true;
                rtp_out = ecomp::show_table_body(
                    o, c, order.size(), [&](std::size_t i, ecomp::TableRow& row) {
                        testing::draw_rtp_packet_row(row, session.rtp_packets[order[i]], tokens);
                    });
            });
            gui::UiBuilder ab;
            ab.max_rect = gui::Rect{{page.min.x, page.min.y + 392}, {page.min.x + 600, page.max.y}};
            (void)ui.child(std::move(ab), [&](gui::Ui& c) {
                ecomp::DataTableOptions o;
                o.id = gui::Id::from_text("ab");
                o.columns = kAbColumns;
                o.row_height = 22;
                // Five rows give 21.5 * 5 + 4 = 111.5, which lies within the limits. One row would
                // give 25.5 and be raised to 96; eleven would give 240.5 and be cut to 230.
                o.max_height = std::max(std::min(21.5F * kAbRows.size() + 4.0F, 230.0F), 96.0F);
                (void)ecomp::show_table_body(o, c, kAbRows.size(),
                                             [&](std::size_t i, ecomp::TableRow& row) {
                                                 const AbRow& r = kAbRows[i];
                                                 row.muted_cell(r.category);
                                                 row.text_cell(r.metric);
                                                 row.mono_cell(r.a);
                                                 row.mono_cell(r.b);
                                                 row.custom_cell(r.delta, r.tone);
                                             });
            });
            gui::UiBuilder empty;
            // Starts 16 to the right of the comparison, which is 600 wide, and takes the remaining
            // 360.
            empty.max_rect = gui::Rect{{page.min.x + 616, page.min.y + 392}, page.max};
            (void)ui.child(std::move(empty), [&](gui::Ui& c) {
                ecomp::DataTableOptions o;
                o.id = gui::Id::from_text("rtcp");
                o.columns = kRtcpColumns;
                o.row_height = 24;
                // With no rows to draw, these two texts are what the table has to show, and the
                // row callback can stay empty.
                o.empty_title = "No RTCP reports captured";
                o.empty_message = "RTCP sender and receiver reports appear here when present.";
                (void)ecomp::show_table_body(o, c, 0, [](std::size_t, ecomp::TableRow&) {});
            });
        };
        window.run_frame(build);
        window.run_frame(build);
        // Drag the handle right of "Offset" 40 points to the right.
        const auto offset_title = rect_of(window.ctx(), "Offset");
        ASSERT_TRUE(offset_title);
        // Four points past the title's right edge, level with its middle.
        const gui::Vec2 handle{offset_title->max.x + 4, offset_title->center().y};
        // The pointer goes to the handle before the press, so that the press lands on it. The two
        // moves while the button is down add up to 40 points.
        send(window, build, motion(handle));
        send(window, build, button(handle, true));
        send(window, build, motion({handle.x + 20, handle.y}));
        send(window, build, motion({handle.x + 40, handle.y}));
        send(window, build, button({handle.x + 40, handle.y}, false));
        // Scroll the selected lossy packet into view, two rows from the top.
        const gui::Vec2 in_list{offset_title->min.x + 200, offset_title->max.y + 120};
        send(window, build, motion(in_list));
        // Row 50 would need (50 - 2) * 24 = 1152 points. For rows 0 to 2 nothing is scrolled,
        // which also keeps the unsigned subtraction from wrapping.
        send(window, build, wheel(24.0F * static_cast<float>(selected > 2 ? selected - 2 : 0)));
        window.run_frame(build);
        // Three rows below index selected is index selected + 3, and labels count from one, hence
        // + 4. The frame just run gives the rectangle its place after the scroll.
        const auto hovered = rect_of(window.ctx(), "Row " + std::to_string(selected + 4));
        ASSERT_TRUE(hovered);
        send(window, build, motion(hovered->center()));
        window.run_frame(build);
        window.run_frame(build);
        EXPECT_LE(rtp_out.first_visible_row, selected);
        // visible_end is one past the last row, so this means that the hovered row is laid out
        // too.
        EXPECT_GT(rtp_out.visible_end, selected + 3);
        const auto widened = rect_of(window.ctx(), "Offset");
        ASSERT_TRUE(widened);
        // offset_title is a copy taken before the drag, so it still holds the old width.
        EXPECT_NEAR(widened->width(), offset_title->width() + 40, 1.0F) << "dragged wider";

        const RgbaImage img = window.last_frame();
        ASSERT_EQ(img.width, 1000U);
        testing::save_gallery_shot(img, dark ? "kit_table_dark.png" : "kit_table_light.png");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::window
