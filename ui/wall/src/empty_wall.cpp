/*
 * Fills the wall with a framed panel and a centred block of icon, title, text and buttons. The
 * buttons are first collected in a list together with the action each one stands for, because
 * their common width depends on the widest label and on how many there are. They are then drawn in
 * a centred line, and a click moves that button's action into the caller's list. Snapshot and
 * draft are only read.
 */
#include "empty_wall.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/text/white_space.hpp"
#include "wall_geometry.hpp"
#include "wall_paint.hpp"

namespace ondrel::wall {

namespace act = application::actions;
namespace keys = i18n::keys;
using application::Action;

namespace {

constexpr float kContentHeight = 188.0F;

// One button before it is drawn. `label` is only a view of the catalog's text; `action` is what a
// click hands over.
struct EmptyWallButton {
    std::string_view label;
    ecomp::ButtonVariant variant = ecomp::ButtonVariant::Secondary;
    ecomp::IconId icon = ecomp::ICON_NONE;
    bool enabled = true;
    Action action;
};

}  // namespace

float measure_auto_button_width(const gui::Ui& ui, bool comfortable, std::string_view label) {
    gui::FontId font;
    // Takes the style's button font where there is one, else a default font; the size is replaced
    // in both cases.
    if (const gui::FontId* button = ui.style().text_style(gui::TextStyle::Button)) font = *button;
    font.size = comfortable ? 13.0F : 12.0F;
    // Unlimited width and no wrapping give the label's natural length, which is then turned into a
    // button width.
    const gui::Galley g =
        ui.ctx().layout(label, font, gui::TextWrap::None, std::numeric_limits<float>::infinity());
    return auto_button_width(g.size.x, comfortable);
}

void show_empty_wall(gui::Ui& ui, const application::AppSnapshot& snapshot,
                     const application::ViewState& draft, std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());

    const gui::Vec2 available = ui.available_size();
    // May be larger than the room there is: 500 by 200 gives a panel of 500 by 280, so the content
    // is not squeezed.
    const gui::Rect panel =
        ui.allocate_space({std::max(available.x, 360.0F), std::max(available.y, 280.0F)});
    {
        // Painted before the content region is made, so the frame and marks lie behind the text
        // and buttons.
        gui::Painter painter = ui.painter();
        painter.rect(panel, gui::CornerRadius::same(10), palette.chart_background,
                     gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);
        paint_viewfinder_marks(painter, panel, palette.grid_line);
    }

    const float width = empty_wall_content_width(panel.width());
    // Centred in the panel: at the least height of 280 the block leaves (280 - 188) / 2 = 46
    // points above and below.
    gui::Ui content =
        child_in(ui, gui::Rect::from_center_size(panel.center(), {width, kContentHeight}),
                 gui::Layout::top_down(gui::Align::Center), "rtsp-empty-wall");
    content.set_item_spacing({8.0F, 8.0F});
    const gui::Response icon = content.allocate_exact_size({30.0F, 30.0F}, gui::Sense::hover());
    gui::Painter painter = content.painter();
    (void)ecomp::paint_icon(202, painter, icon.rect, tokens.accent_strong);
    (void)content.label_styled(catalog.lookup(keys::wall_empty_title),
                               ecomp::heading_font_id(content, 16.0F), tokens.text,
                               gui::TextWrap::None);
    (void)content.label_styled(catalog.lookup(keys::wall_empty_desc),
                               gui::FontId{13.0F, gui::FontFamily::Proportional, {}},
                               tokens.text_muted, gui::TextWrap::Wrap);
    content.add_space(6.0F);

    std::vector<EmptyWallButton> buttons;
    // Stays in the list during a scan, only disabled, so the other buttons do not move.
    buttons.push_back({catalog.lookup(keys::wall_scan_lan), ecomp::ButtonVariant::Primary, 167,
                       !snapshot.scanning, act::ScanLan{}});
    buttons.push_back({catalog.lookup(keys::bar_open), ecomp::ButtonVariant::Secondary, 51, true,
                       act::OpenCaptureDialog{}});
    // Blanks alone do not count as a URL. The trimmed text serves only this test; the request
    // carries the URL as typed.
    if (!text::trim(draft.probe_url).empty()) {
        // Adds the camera with `watch` set instead of using WatchCamera, which needs the id of a
        // saved camera. The name is left empty and the vendor unset, as the form's fields used
        // here supply neither. Being rebuilt on each draw, the request holds the draft's current
        // values.
        buttons.push_back(
            {catalog.lookup(keys::wall_watch), ecomp::ButtonVariant::Ghost, 104, true,
             act::AddCamera{application::AddCameraRequest{.name = "",
                                                          .url = draft.probe_url,
                                                          .username = draft.probe_username,
                                                          .password = draft.probe_password,
                                                          .vendor = std::nullopt,
                                                          .watch = true,
                                                          .transport = draft.probe_transport}}});
    }
    const bool comfortable = tokens.comfortable;
    // Measured over all labels, so that the buttons can share one width whatever the language.
    float widest = 0.0F;
    for (const EmptyWallButton& b : buttons) {
        widest = std::max(widest, measure_auto_button_width(content, comfortable, b.label));
    }
    const float bw = empty_wall_button_width(width, buttons.size(), widest);
    const auto count = static_cast<float>(buttons.size());
    // Gaps lie only between buttons: three of 120 take 360 plus two gaps.
    const float used = count * bw + kWallGap * (count - 1.0F);
    const gui::Rect row = content.allocate_space({width, comfortable ? 28.0F : 24.0F});
    // Centres the line: 300 used of 400 starts 50 in. When the buttons need more than the width,
    // the clamp starts them at the left edge instead of outside it.
    const float left = row.min.x + std::max(0.0F, (width - used) / 2.0F);
    gui::Ui line = child_in(content, gui::Rect{{left, row.min.y}, row.max},
                            gui::Layout::left_to_right(), "rtsp-empty-wall-buttons");
    line.set_item_spacing({kWallGap, 0.0F});
    for (EmptyWallButton& b : buttons) {
        ecomp::ButtonOptions o;
        o.label = b.label;
        o.min_width = bw;
        o.variant = b.variant;
        o.leading_icon = b.icon;
        o.size = ecomp::ControlSize::Auto;
        // Each button gets a region of its own, so disabling one leaves its neighbours usable.
        gui::UiBuilder builder;
        builder.disabled = !b.enabled;
        builder.layout = line.layout();
        bool clicked = false;
        (void)line.child(std::move(builder),
                         [&](gui::Ui& cell) { clicked = ecomp::show_button(cell, o).clicked; });
        // Moving is fine here: the list is local and each entry is visited once.
        if (clicked) actions.push_back(std::move(b.action));
    }
}

}  // namespace ondrel::wall
