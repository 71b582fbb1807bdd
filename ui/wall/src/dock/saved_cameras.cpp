/*
 * Lists the saved cameras, each in a boxed row with a status dot, a clickable name and URL column
 * and three icon buttons. The card looks up each camera's watch status in the snapshot and passes
 * it down, so the dot and the choice between watch and stop agree. The column's click works on the
 * draft, while the buttons only append actions carrying the camera's id. The saved list itself is
 * not changed here.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "dock_views.hpp"
#include "dock_widgets.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::wall {
namespace {

namespace act = application::actions;

constexpr float kColumnHeight = 30.0F;
// Slightly larger than the dot's diameter of 7, which leaves half a point around it.
constexpr float kDotBox = 8.0F;
constexpr float kDotRadius = 3.5F;
const gui::FontId kUrlFont{10.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kHintFont{11.0F, gui::FontFamily::Proportional, {}};

// A camera with no entry in the watch states counts as Standby: it gets the muted dot and the
// watch button.
live::WatchStatus status_of(const AppSnapshot& snapshot, const std::string& camera_id) {
    const auto found = snapshot.watch_states.find(camera_id);
    return found == snapshot.watch_states.end() ? live::WatchStatus::Standby : found->second.status;
}

}  // namespace

void show_saved_cameras(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                        std::vector<Action>& actions) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    ui.set_item_spacing({ui.item_spacing().x, 6.0F});
    const auto& cameras = snapshot.settings.saved_cameras;
    // The badge views this string, so it has to stay alive through the call below. Unlike the scan
    // card's badge, this one is shown for zero too.
    const std::string count = std::to_string(cameras.size());
    show_dock_title_row(ui, texts.lookup(i18n::keys::wall_saved_title),
                        TitleBadge{count, ecomp::Tone::Neutral});
    if (cameras.empty()) {
        (void)ui.label_styled(texts.lookup(i18n::keys::wall_saved_empty), kHintFont,
                              tokens.text_muted, gui::TextWrap::Wrap);
        return;
    }
    // Rows follow the order of the settings, with no limit on their number.
    for (const settings::SavedCamera& camera : cameras) {
        show_saved_camera_row(ui, camera, status_of(snapshot, camera.id), draft, actions);
    }
}

void show_saved_camera_row(gui::Ui& ui, const settings::SavedCamera& camera,
                           live::WatchStatus status, ViewState& draft,
                           std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // Read before this frame's click is handled, so a newly chosen camera is highlighted from the
    // next draw on.
    const bool selected = draft.selected_camera == camera.id;
    const RowBoxLook look = selected ? RowBoxLook{tokens.accent_subtle, tokens.accent}
                                     : RowBoxLook{tokens.surface, tokens.border};
    (void)show_row_box(ui, look, [&](gui::Ui& box) {
        gui::UiBuilder row;
        // Ties the row's region to the camera's id, not to its place in the list, which shifts
        // when a camera is removed.
        row.id_salt = gui::Id::from_text(camera.id);
        row.max_rect =
            gui::Rect::from_min_size(box.cursor(), {box.available_width(), kColumnHeight});
        row.layout = gui::Layout::left_to_right(gui::Align::Center);
        box.child(std::move(row), [&](gui::Ui& r) {
            const gui::Response dot =
                r.allocate_exact_size({kDotBox, kDotBox}, gui::Sense::hover());
            r.widget_painter().circle(dot.rect.center(), kDotRadius,
                                      status_dot_colour(status, tokens), gui::Stroke{});

            // Keeps 96 points for the three buttons and the spacing: 250 left after the dot gives
            // a column of 154. Below 156 the floor of 60 holds and the buttons get what remains.
            const float column_width = std::max(r.available_width() - 96.0F, 60.0F);
            // Only this column senses clicks. The dot and the box around the row sense hovering,
            // so a click on a button does not also select the camera.
            const gui::Response column =
                r.allocate_exact_size({column_width, kColumnHeight}, gui::Sense::clickable());
            paint_two_line_column(r, column.rect,
                                  {camera.name, ecomp::heading_font_id(r, 11.5F), tokens.text},
                                  {camera.sanitized_url, kUrlFont, tokens.text_muted});
            // Recorded as a list item with its selected state, because the painted lines carry
            // neither.
            r.record(gui::widget_info(column.id, gui::Role::ListItem, camera.name, r.is_enabled(),
                                      column.rect),
                     selected);
            if (column.hovered && r.is_enabled()) r.ctx().set_cursor(gui::CursorIcon::PointingHand);
            if (column.clicked) application::load_saved_camera_into_form(draft, camera);

            // Takes the room to the right of the column, filled from the right edge inwards.
            gui::UiBuilder end;
            end.layout = gui::Layout::right_to_left(gui::Align::Center);
            r.child(std::move(end),
                    [&](gui::Ui& e) { show_saved_camera_actions(e, camera, status, actions); });
        });
    });
}

void show_saved_camera_actions(gui::Ui& ui, const settings::SavedCamera& camera,
                               live::WatchStatus status, std::vector<Action>& actions) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    ui.set_item_spacing({2.0F, ui.item_spacing().y});
    // Draws at once and returns whether it was clicked, so the order of the calls below is the
    // order on screen.
    const auto button = [&](std::string_view tooltip, ecomp::IconId icon) {
        ecomp::IconButtonOptions o;
        o.tooltip = tooltip;
        o.icon = icon;
        o.variant = ecomp::ButtonVariant::Ghost;
        return ecomp::show_icon_button(ui, o).clicked;
    };
    // Drawn from the right: they read watch or stop, diagnose, remove.
    if (button(texts.lookup(i18n::keys::wall_remove_camera), 81)) {
        actions.emplace_back(act::RemoveCamera{camera.id});
    }
    if (button(texts.lookup(i18n::keys::wall_diagnose), 177)) {
        actions.emplace_back(act::DiagnoseCamera{camera.id});
    }
    // Each status but Standby offers stop, Error and Reconnecting included, so a watch that is
    // failing can still be ended. One of the two buttons is drawn either way, which keeps the row
    // at three.
    if (status != live::WatchStatus::Standby) {
        if (button(texts.lookup(i18n::keys::bar_stop), 106)) {
            actions.emplace_back(act::StopWatching{camera.id});
        }
    } else if (button(texts.lookup(i18n::keys::wall_watch), 104)) {
        actions.emplace_back(act::WatchCamera{camera.id});
    }
}

}  // namespace ondrel::wall
