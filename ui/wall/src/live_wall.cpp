/*
 * Lays out the live wall: a split pane with the dock on one side and, on the other, a header above
 * the camera grid. The layout, the saved cameras and the watch states are read from the snapshot;
 * choosing another layout only appends an action, so the grid changes when a later snapshot brings
 * the new value. The header is drawn first in either case. Below it stands the empty wall while no
 * camera is saved, otherwise a square grid whose unused slots are drawn as empty ones.
 */
#include "ondrel/wall/live_wall.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "camera_tile.hpp"
#include "empty_wall.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/split_pane.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/wall/wall_dock.hpp"
#include "wall_geometry.hpp"
#include "wall_paint.hpp"

namespace ondrel::wall {

namespace act = application::actions;
namespace keys = i18n::keys;
using application::Action;
using application::AppSnapshot;
using application::ViewState;
using settings::WallLayout;

namespace {

constexpr float kHeaderHeight = 24.0F;  // the chips' height

// A pane filled edge to edge, its content inside the margins.
void show_pane(gui::Ui& pane, gui::Color32 fill, gui::Vec2 margin, std::string_view salt,
               gui::FunctionRef<void(gui::Ui&)> body) {
    const gui::Rect rect = pane.max_rect();
    pane.painter().rect_filled(rect, gui::CornerRadius{}, fill);
    // The body draws inside the margins, while the fill above covers the pane up to its edges.
    gui::Ui inner = child_in(pane, gui::Rect{rect.min + margin, rect.max - margin},
                             gui::Layout::top_down(), salt);
    body(inner);
    // Counts the whole pane as used, even when the body fills only part of it or leaves the
    // margins free.
    pane.expand_to_include(rect);
}

// Expects a region laid out from the right, as the header gives it: the first item drawn is the
// rightmost.
void show_wall_layout_selector(gui::Ui& ui, const AppSnapshot& snapshot,
                               std::vector<Action>& actions, std::size_t live_count,
                               std::string_view live_badge_text, WallLayout layout) {
    ui.set_item_spacing({5.0F, 0.0F});
    // Listed from largest to smallest, so on screen they read Single, 2x2, 3x3, 4x4 from left to
    // right, with the badges to their left.
    for (const WallLayout chip :
         {WallLayout::Grid4x4, WallLayout::Grid3x3, WallLayout::Grid2x2, WallLayout::Single}) {
        ecomp::ButtonOptions o;
        o.label = layout_label(chip);
        o.variant = ecomp::ButtonVariant::Ghost;
        o.size = ecomp::ControlSize::Small;
        // Follows the snapshot's layout, not the click, so the mark moves once the setting has
        // changed.
        o.selected = layout == chip;
        if (ecomp::show_button(ui, o).clicked) actions.emplace_back(act::SetWallLayout{chip});
    }
    ui.add_space(4.0F);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    // Shown in addition to the live badge, never in its place.
    if (!snapshot.ffmpeg_available) {
        (void)ecomp::show_badge(ui,
                                {catalog.lookup(keys::wall_ffmpeg_missing), ecomp::Tone::Warning});
    }
    // Joins the count text and the layout's label in one badge, coloured as a success only while
    // at least one camera is live.
    const std::string badge = fmt::format("{} · {}", live_badge_text, layout_label(layout));
    (void)ecomp::show_badge(ui,
                            {badge, live_count > 0 ? ecomp::Tone::Success : ecomp::Tone::Neutral});
}

void show_wall_header(gui::Ui& ui, const AppSnapshot& snapshot, std::vector<Action>& actions,
                      std::size_t live_count, std::string_view live_badge_text, WallLayout layout) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // Takes the full row at once; the left and right regions are then both placed inside this
    // rectangle.
    const gui::Rect row = ui.allocate_space({ui.available_width(), kHeaderHeight});
    // The right side goes first because its width depends on the labels and badges; the title has
    // to make do with the rest.
    gui::Ui right = child_in(ui, row, gui::Layout::right_to_left(), "wall-header-right");
    show_wall_layout_selector(right, snapshot, actions, live_count, live_badge_text, layout);

    // If the controls begin at 380, the title's region ends at 372. When they fill the whole row,
    // the clamp gives it zero width instead of a negative one.
    const float left_end = std::max(row.min.x, right.min_rect().min.x - 8.0F);
    gui::Ui left = child_in(ui, gui::Rect{row.min, {left_end, row.max.y}},
                            gui::Layout::left_to_right(), "wall-header-left");
    left.set_item_spacing({0.0F, 2.0F});
    const gui::Response icon = left.allocate_exact_size({14.0F, 14.0F}, gui::Sense::hover());
    // The icon is drawn at 13.5 points, centred in a box of 14.
    gui::Painter painter = left.painter();
    (void)ecomp::paint_icon(202, painter,
                            gui::Rect::from_center_size(icon.rect.center(), {13.5F, 13.5F}),
                            tokens.accent_strong);
    left.add_space(2.0F);
    (void)left.label_styled(i18n::product_catalog(ui.ctx()).lookup(keys::wall_title),
                            ecomp::heading_font_id(left, 15.5F), tokens.text, gui::TextWrap::Elide);
}

// Goes through all watch states, not the tiles on screen, so cameras beyond the layout's slots
// count as well: three live ones still give 3 in the Single layout. Connecting and Reconnecting do
// not count.
std::size_t count_live(const AppSnapshot& snapshot) {
    return static_cast<std::size_t>(std::count_if(
        snapshot.watch_states.begin(), snapshot.watch_states.end(),
        [](const auto& entry) { return entry.second.status == live::WatchStatus::Live; }));
}

void show_grid(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
               std::vector<Action>& actions, WallLayout layout) {
    const auto& cameras = snapshot.settings.saved_cameras;
    const std::size_t columns = layout_columns(layout);
    // Cameras past the last slot get no tile; with fewer cameras than slots, the remaining slots
    // are drawn empty.
    const std::size_t shown = std::min(cameras.size(), layout_slots(layout));
    // Cells at their floor wider or taller than the pane scroll that way, so
    // every tile, its buttons included, can be reached whole.
    const WallGrid grid = wall_grid(layout, ui.available_size(), camera_tile_min_width(ui),
                                    gui::scroll_bar_gutter(ui.style().spacing.scroll));
    const CellSize cell = grid.cell;
    gui::ScrollAreaOptions scroll;
    scroll.id = gui::Id::from_text("rtsp-live-wall-grid");
    scroll.max_height = ui.available_size().y;
    scroll.min_height = 0.0F;
    // The content's size is given in advance, from the same grid that sizes the rows and cells
    // below, so scrolling and drawing agree.
    scroll.content_height = grid.content.y;
    scroll.content_width = grid.content.x;
    scroll.shrink_to_content = false;
    scroll.no_gutter_when_fits = true;
    (void)gui::show_scroll_area(ui, scroll, [&](gui::Ui& inner, gui::Rect) {
        inner.set_item_spacing({kWallGap, kWallGap});
        // The grid is square, so the number of columns is also the number of rows.
        for (std::size_t row = 0; row < columns; ++row) {
            const gui::Rect rect = inner.allocate_space({grid.content.x, cell.height});
            // Salted with the row number, which tells the line regions apart within the scroll
            // area.
            gui::Ui line = child_in(inner, rect, gui::Layout::left_to_right(), gui::Id().with(row));
            line.set_item_spacing({kWallGap, 0.0F});
            for (std::size_t column = 0; column < columns; ++column) {
                // Fills row by row: with three columns, row 1 and column 2 give index 5, the sixth
                // camera. With five cameras that slot is empty and is shown as number 6.
                const std::size_t index = column + columns * row;
                if (index < shown) {
                    show_camera_tile(line, snapshot, draft, actions, cameras[index], cell);
                } else {
                    show_empty_wall_slot(line, index + 1, cell);
                }
            }
        }
    });
}

}  // namespace

void show_live_wall_grid(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                         std::vector<Action>& actions) {
    // Layout and live count are read once here and handed down, so the header and the grid
    // describe the same state.
    const WallLayout layout = snapshot.settings.wall_layout;
    const std::size_t live_count = count_live(snapshot);
    // The template argument below refers to this string, so it must exist until the text has been
    // formatted.
    const std::string count = std::to_string(live_count);
    const std::array<ecomp::TemplateArg, 1> args{{{"count", count}}};
    const std::string live_badge_text =
        i18n::product_catalog(ui.ctx()).format(keys::status_live_badge, args);
    show_wall_header(ui, snapshot, actions, live_count, live_badge_text, layout);
    ui.add_space(10.0F);
    // The header above stays even without cameras, so a layout can be chosen before the first one
    // is added.
    if (snapshot.settings.saved_cameras.empty()) {
        show_empty_wall(ui, snapshot, draft, actions);
        return;
    }
    show_grid(ui, snapshot, draft, actions, layout);
}

void show_live_wall_split(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                          std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    ecomp::SplitPaneOptions split;
    split.id = "rtsp-live-wall-split";
    // The dock is the primary pane on the left. It starts 284 points wide and has a minimum of
    // 240; the grid's minimum is 480, so both together ask for 720 points besides the divider.
    split.default_size = 284.0F;
    split.min_primary = 240.0F;
    split.min_secondary = 480.0F;
    split.side = ecomp::SplitSide::PrimaryLeft;
    // The panes draw one after the other, each with the draft and the list
    // to itself while it draws.
    ecomp::show_split_pane(
        ui, split,
        [&](gui::Ui& pane) {
            // The dock's margin is 12 at the sides against 14 for the grid; both leave 10 above
            // and below, so their contents start at the same height.
            show_pane(pane, tokens.surface, {12.0F, 10.0F}, "wall-dock-pane",
                      [&](gui::Ui& inner) { show_wall_dock(inner, snapshot, draft, actions); });
        },
        [&](gui::Ui& pane) {
            show_pane(
                pane, tokens.background, {14.0F, 10.0F}, "wall-grid-pane",
                [&](gui::Ui& inner) { show_live_wall_grid(inner, snapshot, draft, actions); });
        });
}

}  // namespace ondrel::wall
