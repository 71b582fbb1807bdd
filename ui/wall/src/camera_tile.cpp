/*
 * Draws one cell of the wall, either a saved camera's tile or an empty slot, anew on each call.
 * For a camera, the snapshot and the draft are first condensed into a TileState. The badge row,
 * the video area and the button row then draw from that one value top to bottom, so they agree
 * within a frame. Buttons only append actions to the caller's vector, while a click on the picture
 * edits the draft directly. The minimum width is measured from the same button options the row is
 * drawn with, so a change to a button's label key, variant or icon has to be made in both places.
 */
#include "camera_tile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "tile_texts.hpp"
#include "wall_paint.hpp"

namespace ondrel::wall {

namespace act = application::actions;
namespace keys = i18n::keys;
using application::Action;
using application::AppSnapshot;
using application::ViewState;

namespace {

constexpr float kTileMargin = 8.0F;
constexpr float kHeaderHeight = 20.0F;
constexpr float kActionHeight = 24.0F;  // Small buttons
constexpr float kButtonGap = 5.0F;

// What the tile shows of the camera's watcher.
struct TileState {
    // Points into the snapshot's watch_states, so it must not outlive the snapshot. Null when the
    // camera has no entry there, and then the defaults below stand.
    const live::CameraWatchStatus* entry = nullptr;
    live::WatchStatus status = live::WatchStatus::Standby;
    // Empty while the camera has no frame texture. It decides between picture and placeholder, and
    // whether the snapshot button is enabled.
    std::optional<cameras::TextureId> texture;
    bool recording = false;
    // True for every status but Standby, Error included, so a camera in error offers Stop rather
    // than Watch.
    bool active = false;
    bool selected = false;
};

// Looks the camera up in two independent maps, so a texture may be there without a watch entry and
// the other way round. A camera found in neither comes out as Standby, not recording and without a
// picture.
TileState tile_state(const AppSnapshot& snapshot, const ViewState& draft,
                     const settings::SavedCamera& camera) {
    TileState s;
    if (const auto found = snapshot.watch_states.find(camera.id);
        found != snapshot.watch_states.end()) {
        s.entry = &found->second;
        s.status = found->second.status;
        s.recording = found->second.recording;
    }
    if (const auto found = snapshot.frame_textures.find(camera.id);
        found != snapshot.frame_textures.end()) {
        s.texture = found->second;
    }
    s.active = s.status != live::WatchStatus::Standby;
    // Selection lives in the draft, not in the snapshot. It is read before the video area handles
    // its click, so a camera selected by that click gets its accent border on the next frame.
    s.selected = draft.selected_camera == camera.id;
    return s;
}

// Lays out the corner label at the right edge first, because the left part can only be sized once
// the label's width is known. Status, recording badge and name then share what is left, with the
// name last and elided, so a long name gives way before the badges do.
void show_camera_badges(gui::Ui& body, const ecomp::CatalogRef& catalog,
                        const ecomp::ThemeTokens& tokens, const settings::SavedCamera& camera,
                        const TileState& state) {
    const gui::Rect row = body.allocate_space({body.available_width(), kHeaderHeight});
    gui::Ui right = child_in(body, row, gui::Layout::right_to_left(), "badges-right");
    const std::string corner = tile_corner_label(state.entry, camera.transport);
    (void)right.label_styled(corner, gui::FontId{10.5F, gui::FontFamily::Monospace, {}},
                             tokens.text_muted, gui::TextWrap::None);
    // The max keeps the left part from getting a negative width when the label fills the row. With
    // a row starting at x 8 and a label starting at 250, the left part ends at 245; with a label
    // starting at 10 it ends at 8 and is empty.
    const float left_end = std::max(row.min.x, right.min_rect().min.x - kButtonGap);
    gui::Ui left = child_in(body, gui::Rect{row.min, {left_end, row.max.y}},
                            gui::Layout::left_to_right(), "badges-left");
    left.set_item_spacing({6.0F, 0.0F});
    const StatusLook look = status_look(state.status);
    (void)ecomp::show_badge(left, {catalog.lookup(look.badge_key), look.tone});
    // tile_state sets recording only together with entry, so the zero seconds below are just a
    // guard for a TileState built some other way.
    if (state.recording) {
        const std::string rec =
            recording_badge_text(state.entry != nullptr ? state.entry->recording_secs : 0);
        (void)ecomp::show_badge(left, {rec, ecomp::Tone::Danger});
    }
    (void)left.label_styled(camera.name, ecomp::heading_font_id(left, 13.0F), tokens.text,
                            gui::TextWrap::Elide);
}

// Draws the texture as a quad of two triangles inside the letterboxed part of the video area; the
// background painted earlier shows through beside it.
void paint_picture(gui::Painter& painter, gui::Rect video, cameras::TextureId texture) {
    const gui::Rect picture = letterbox_rect(video);
    const gui::Color32 white = gui::Color32::from_hex(0xFFFFFF);
    // The corners run clockwise from the top left, and each texture coordinate matches its corner.
    // Changing the order of one without the other would flip or skew the picture.
    const std::array<gui::Vertex, 4> corners{{
        {picture.min, {0.0F, 0.0F}, white},
        {{picture.max.x, picture.min.y}, {1.0F, 0.0F}, white},
        {picture.max, {1.0F, 1.0F}, white},
        {{picture.min.x, picture.max.y}, {0.0F, 1.0F}, white},
    }};
    // Indices into corners: both triangles share the diagonal from the top left (0) to the bottom
    // right (2).
    constexpr std::array<std::uint32_t, 6> kTriangles{0, 1, 2, 0, 2, 3};
    painter.mesh(corners, kTriangles, texture);
}

void paint_placeholder(gui::Painter& painter, gui::Rect video, const ecomp::CatalogRef& catalog,
                       const ecomp::ThemeTokens& tokens, const analysis::AnalysisPalette& palette,
                       const settings::SavedCamera& camera, const TileState& state) {
    paint_viewfinder_marks(painter, video, palette.grid_line);
    const gui::Vec2 c = video.center();
    (void)painter.text({c.x, c.y - 8.0F}, gui::Align2::center_center(),
                       catalog.lookup(status_look(state.status).placeholder_key),
                       gui::FontId{13.0F, gui::FontFamily::Proportional, {}}, tokens.text);
    // Shortened to the width of the video area before painting, as the text is centred on a point
    // and would otherwise run out on both sides. The entry may be null here.
    const std::string detail =
        shorten_detail(tile_detail(state.entry, camera.sanitized_url), video.width());
    (void)painter.text({c.x, c.y + 12.0F}, gui::Align2::center_center(), detail,
                       gui::FontId{10.5F, gui::FontFamily::Monospace, {}},
                       state.status == live::WatchStatus::Error ? palette.red : tokens.text_muted);
}

// Reserves the picture's space, reports it as an image widget, handles the click and only then
// paints. Everything before the visibility check also happens for a tile that is scrolled out of
// view.
void show_video_area(gui::Ui& body, ViewState& draft, const ecomp::CatalogRef& catalog,
                     const ecomp::ThemeTokens& tokens, const analysis::AnalysisPalette& palette,
                     const settings::SavedCamera& camera, const TileState& state, CellSize cell) {
    // Leaves 90 for the rest of the tile: two margins of 8, the header of 20, the buttons of 24
    // and two gaps of 6 make 72, which leaves 18 spare. A cell 300 high gets a picture of 210; one
    // 150 high would get 60 and is held at 90. Raise the 90 when a row grows or is added.
    const float height = std::max(cell.height - 90.0F, 90.0F);
    const gui::Response response =
        body.allocate_exact_size({body.available_width(), height}, gui::Sense::clickable());
    const gui::Rect video = response.rect;
    body.record(
        gui::widget_info(response.id, gui::Role::Image, camera.name, body.is_enabled(), video));
    if (response.clicked) application::load_saved_camera_into_form(draft, camera);
    // Skips painting only. The space is already allocated, so the button row keeps its place.
    if (!body.is_rect_visible(video)) return;
    gui::Painter painter = body.painter();
    painter.rect_filled(video, gui::CornerRadius::same(6), palette.chart_background);
    painter.rect_stroke(video, gui::CornerRadius::same(6), gui::Stroke{1.0F, palette.grid_line},
                        gui::StrokeKind::Inside);
    if (state.texture) {
        paint_picture(painter, video, *state.texture);
    } else {
        paint_placeholder(painter, video, catalog, tokens, palette, camera, state);
    }
}

// Shared by drawing and by camera_tile_min_width, so that a measured button has the same size
// options as the drawn one.
ecomp::ButtonOptions tile_button_options(std::string_view label, ecomp::ButtonVariant variant,
                                         ecomp::IconId icon) {
    ecomp::ButtonOptions o;
    o.label = label;
    o.variant = variant;
    o.leading_icon = icon;
    o.size = ecomp::ControlSize::Small;
    return o;
}

// Adds the button and, on a click, the action it stands for.
void tile_button(gui::Ui& ui, std::vector<Action>& actions, std::string_view label,
                 ecomp::ButtonVariant variant, ecomp::IconId icon, bool enabled, Action action) {
    const ecomp::ButtonOptions o = tile_button_options(label, variant, icon);
    gui::Response clicked;
    if (enabled) {
        clicked = ecomp::show_button(ui, o);
    } else {
        // A disabled button is drawn in a child region that carries the disabled flag, which
        // leaves the buttons after it enabled. The child takes over the parent's layout so that
        // the button lines up in the same direction.
        gui::UiBuilder b;
        b.disabled = true;
        b.layout = ui.layout();
        (void)ui.child(std::move(b), [&](gui::Ui& off) { clicked = ecomp::show_button(off, o); });
    }
    // The caller builds the action on every frame; it is moved into the list only on a click and
    // dropped otherwise.
    if (clicked.clicked) actions.push_back(std::move(action));
}

// Fills the row from both ends: watch, snapshot and record from the left, diagnose from the right.
// Watch and record swap label, variant and icon with the state, and both record variants send the
// same toggle action.
void show_camera_tile_actions(gui::Ui& body, std::vector<Action>& actions,
                              const ecomp::CatalogRef& catalog, const settings::SavedCamera& camera,
                              const TileState& state) {
    using ecomp::ButtonVariant;
    const gui::Rect row = body.allocate_space({body.available_width(), kActionHeight});
    gui::Ui left = child_in(body, row, gui::Layout::left_to_right(), "actions-left");
    left.set_item_spacing({kButtonGap, 0.0F});
    if (state.active) {
        tile_button(left, actions, catalog.lookup(keys::bar_stop), ButtonVariant::Ghost, 106, true,
                    act::StopWatching{camera.id});
    } else {
        tile_button(left, actions, catalog.lookup(keys::wall_watch), ButtonVariant::Primary, 104,
                    true, act::WatchCamera{camera.id});
    }
    // Tied to the texture rather than to the watch status, so the button is enabled exactly when
    // the tile has a picture to show.
    tile_button(left, actions, catalog.lookup(keys::wall_snapshot), ButtonVariant::Ghost, 130,
                state.texture.has_value(), act::SaveSnapshot{camera.id});
    // Recording needs neither a running view nor ffmpeg here: the
    // application starts the view and reports a recorder that cannot start.
    if (state.recording) {
        tile_button(left, actions, catalog.lookup(keys::wall_stop_rec), ButtonVariant::DangerSubtle,
                    106, true, act::ToggleRecording{camera.id});
    } else {
        tile_button(left, actions, catalog.lookup(keys::wall_record), ButtonVariant::Ghost, 107,
                    true, act::ToggleRecording{camera.id});
    }
    // What is left of the row, so that a narrow tile cuts Diagnose rather
    // than drawing it over the other buttons.
    const float right_start = std::min(row.max.x, left.min_rect().max.x + kButtonGap);
    gui::Ui right = child_in(body, gui::Rect{{right_start, row.min.y}, row.max},
                             gui::Layout::right_to_left(), "actions-right");
    tile_button(right, actions, catalog.lookup(keys::wall_diagnose), ButtonVariant::Secondary, 177,
                true, act::DiagnoseCamera{camera.id});
}

}  // namespace

// Measures the labels in the current language, so the result changes with the catalog and the
// fonts.
float camera_tile_min_width(const gui::Ui& ui) {
    using ecomp::ButtonVariant;
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const auto width = [&](std::string_view key, ButtonVariant variant, ecomp::IconId icon) {
        return ecomp::button_width(ui, tile_button_options(catalog.lookup(key), variant, icon));
    };
    // Four buttons stand in the row, hence three gaps: two from the item spacing of the left group
    // and one kept before the diagnose button. Taking the wider of each pair stops the minimum
    // from changing when a camera starts or stops.
    const float row = std::max(width(keys::bar_stop, ButtonVariant::Ghost, 106),
                               width(keys::wall_watch, ButtonVariant::Primary, 104)) +
                      width(keys::wall_snapshot, ButtonVariant::Ghost, 130) +
                      std::max(width(keys::wall_stop_rec, ButtonVariant::DangerSubtle, 106),
                               width(keys::wall_record, ButtonVariant::Ghost, 107)) +
                      width(keys::wall_diagnose, ButtonVariant::Secondary, 177) + 3.0F * kButtonGap;
    // Rounds up before adding the margins, so a row of 331.2 gives 332 + 16 = 348 and no button
    // loses a fraction of its width.
    return std::ceil(row) + 2.0F * kTileMargin;
}

void show_camera_tile(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                      std::vector<Action>& actions, const settings::SavedCamera& camera,
                      CellSize cell) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const TileState state = tile_state(snapshot, draft, camera);

    const gui::Rect tile = ui.allocate_space({cell.width, cell.height});
    // Recording outranks selection: a camera that is both gets the red border. Either one also
    // thickens the stroke from 1 to 1.5.
    const gui::Color32 border = state.recording  ? palette.red
                                : state.selected ? tokens.accent
                                                 : tokens.border;
    const float border_width = state.recording || state.selected ? 1.5F : 1.0F;
    if (ui.is_rect_visible(tile)) {
        ui.painter().rect(tile, gui::CornerRadius::same(8), tokens.surface_raised,
                          gui::Stroke{border_width, border}, gui::StrokeKind::Inside);
    }
    // The content never shrinks below 160, even when the cell does. A cell 150 wide leaves 134, so
    // the content is laid out at 160 and reaches 18 past the tile's right edge, where the clip
    // below cuts it.
    const gui::Vec2 content{std::max(cell.width - 2.0F * kTileMargin, 160.0F),
                            std::max(cell.height - 2.0F * kTileMargin, 160.0F)};
    // The camera id names the child region, which keeps the widgets of one tile apart from the
    // same widgets in its neighbours.
    gui::Ui body = child_in(
        ui, gui::Rect::from_min_size(tile.min + gui::Vec2{kTileMargin, kTileMargin}, content),
        gui::Layout::top_down(), camera.id);
    // Intersected with the outer clip rather than replacing it, so that a tile partly scrolled out
    // does not paint beyond the wall's own area.
    body.set_clip_rect(ui.clip_rect().intersect(tile));
    body.set_item_spacing({6.0F, 6.0F});
    show_camera_badges(body, catalog, tokens, camera, state);
    show_video_area(body, draft, catalog, tokens, palette, camera, state, cell);
    show_camera_tile_actions(body, actions, catalog, camera, state);
}

// Takes the same cell size as a camera's tile, which keeps the grid even. It senses hover only and
// changes neither draft nor actions.
void show_empty_wall_slot(gui::Ui& ui, std::size_t slot, CellSize cell) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    const gui::Response response =
        ui.allocate_exact_size({cell.width, cell.height}, gui::Sense::hover());
    const gui::Rect rect = response.rect;
    // The space is already taken at this point. Unlike the video area, a slot out of view also
    // skips its widget record, which sits at the end with the formatted text.
    if (!ui.is_rect_visible(rect)) return;
    gui::Painter painter = ui.painter();
    painter.rect(rect, gui::CornerRadius::same(8), tokens.surface,
                 gui::Stroke{1.0F, palette.grid_line}, gui::StrokeKind::Inside);
    const std::string number = std::to_string(slot);
    const std::array<ecomp::TemplateArg, 1> args{{{"slot", number}}};
    const std::string text = i18n::product_catalog(ui.ctx()).format(keys::wall_empty_slot, args);
    (void)painter.text(rect.center(), gui::Align2::center_center(), text,
                       gui::FontId{11.5F, gui::FontFamily::Proportional, {}}, tokens.text_muted);
    ui.record(gui::widget_info(response.id, gui::Role::Label, text, ui.is_enabled(), rect));
}

}  // namespace ondrel::wall
