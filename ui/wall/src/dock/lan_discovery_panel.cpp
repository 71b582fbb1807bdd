/*
 * Shows the LAN scan card: a title with the number of cameras found, the scan button, then either
 * a hint or one boxed row for each camera up to the row limit. All it shows about the scan comes
 * from the snapshot. Clicks change nothing there; they append ScanLan or AddCamera to the action
 * list, and the card looks different only once it is drawn from a newer snapshot.
 */
#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "camera_form.hpp"
#include "dock_views.hpp"
#include "dock_widgets.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::wall {
namespace {

constexpr ecomp::IconId kScanIcon = 167;
constexpr ecomp::IconId kAddIcon = 74;
// Height of the row and of the two-line column alike, so the column fills its row.
constexpr float kColumnHeight = 30.0F;
const gui::FontId kHostFont{10.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kHintFont{11.0F, gui::FontFamily::Proportional, {}};

}  // namespace

void show_lan_discovery_panel(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                              std::vector<Action>& actions) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    ui.set_item_spacing({ui.item_spacing().x, 7.0F});

    // Kept in a local because the badge holds only a view of the text; it must outlive the title
    // row call.
    const std::string count = std::to_string(snapshot.discovered.size());
    std::optional<TitleBadge> badge;
    // No badge at all for zero, so an empty result does not show a "0".
    if (!snapshot.discovered.empty()) badge = TitleBadge{count, ecomp::Tone::Accent};
    show_dock_title_row(ui, texts.lookup(i18n::keys::wall_discover_title), badge);

    with_enabled(ui, !snapshot.scanning, [&](gui::Ui& region) {
        ecomp::ButtonOptions scan;
        scan.label =
            texts.lookup(snapshot.scanning ? i18n::keys::wall_scanning : i18n::keys::wall_scan_lan);
        scan.leading_icon = kScanIcon;
        scan.variant = ecomp::ButtonVariant::Primary;
        scan.size = ecomp::ControlSize::Small;
        scan.fill_width = true;
        // Asks again about the scan besides disabling the region, so no second ScanLan is queued
        // while one runs.
        if (ecomp::show_button(region, scan).clicked && !snapshot.scanning) {
            actions.emplace_back(application::actions::ScanLan{});
        }
    });

    // Also the case during a first scan, when nothing has been found yet: the hint then stands
    // under the disabled button.
    if (snapshot.discovered.empty()) {
        (void)ui.label_styled(texts.lookup(i18n::keys::wall_discover_hint), kHintFont,
                              tokens.text_muted, gui::TextWrap::Wrap);
        return;
    }
    // With 12 cameras found, 8 rows are drawn while the title still says 12; with 3, all 3 are
    // drawn.
    const std::size_t shown = std::min(snapshot.discovered.size(), kDiscoveredRowLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        show_discovered_camera_row(ui, snapshot.discovered[i], draft, actions);
    }
}

void show_discovered_camera_row(gui::Ui& ui, const discovery::DiscoveredCamera& camera,
                                ViewState& draft, std::vector<Action>& actions) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    (void)show_row_box(ui, {tokens.surface, tokens.border}, [&](gui::Ui& box) {
        gui::UiBuilder row;
        row.max_rect =
            gui::Rect::from_min_size(box.cursor(), {box.available_width(), kColumnHeight});
        row.layout = gui::Layout::left_to_right(gui::Align::Center);
        box.child(std::move(row), [&](gui::Ui& r) {
            // Leaves 68 points for the add button and the spacing: 240 gives a column of 172. At
            // 120 the floor of 80 wins and the button gets less room.
            const float column_width = std::max(r.available_width() - 68.0F, 80.0F);
            const gui::Response column =
                r.allocate_exact_size({column_width, kColumnHeight}, gui::Sense::hover());
            // Must live until the column is painted, since the line below only views it.
            const std::string where = fmt::format("{} · {}", camera.host, camera.vendor);
            paint_two_line_column(r, column.rect,
                                  {camera.name, ecomp::heading_font_id(r, 11.5F), tokens.text},
                                  {where, kHostFont, tokens.text_muted});
            // The two lines are painted, not widgets, so the column is recorded by hand, under the
            // camera's name alone.
            r.record(gui::widget_info(column.id, gui::Role::Label, camera.name, true, column.rect));

            // Drawn after the column, in the room it left; laying out from the right puts the
            // button at the row's end.
            gui::UiBuilder end;
            end.layout = gui::Layout::right_to_left(gui::Align::Center);
            r.child(std::move(end), [&](gui::Ui& e) {
                ecomp::ButtonOptions add;
                add.label = texts.lookup(i18n::keys::wall_add_short);
                add.leading_icon = kAddIcon;
                add.variant = ecomp::ButtonVariant::Ghost;
                add.size = ecomp::ControlSize::Small;
                if (ecomp::show_button(e, add).clicked) {
                    // The request is built from the found camera and the draft together, as they
                    // stand at the moment of the click.
                    actions.emplace_back(
                        application::actions::AddCamera{discovered_add_request(camera, draft)});
                }
            });
        });
    });
}

}  // namespace ondrel::wall
