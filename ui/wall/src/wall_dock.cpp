#include "ondrel/wall/wall_dock.hpp"

#include <memory>

#include "dock/dock_views.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/gui/scroll_area.hpp"

namespace ondrel::wall {
namespace {

constexpr float kCardGap = 12.0F;

ecomp::CardOptions dock_card(std::uint64_t id) {
    ecomp::CardOptions card;
    card.id = id;
    card.bordered = true;
    card.size = ecomp::CardSize::Compact;
    card.corner_radius = 10;
    return card;
}

}  // namespace

void show_wall_dock(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                    std::vector<Action>& actions) {
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);
    gui::ScrollAreaOptions area;
    area.id = gui::Id::from_text("rtsp-wall-dock-scroll");
    area.max_height = ui.available_size().y;
    area.min_height = area.max_height;
    area.shrink_to_content = false;
    // The cards' height is known only after drawing them.
    (void)ecomp::show_measured_scroll(ui, area, [&](gui::Ui& inner, gui::Rect) {
        inner.set_item_spacing({inner.item_spacing().x, kCardGap});
        const ecomp::CardActions none;
        (void)ecomp::show_card(inner, dock_card(1), none, [&](gui::Ui& body) {
            show_lan_discovery_panel(body, snapshot, draft, actions);
        });
        (void)ecomp::show_card(inner, dock_card(2), none, [&](gui::Ui& body) {
            show_add_camera_form(body, snapshot, draft, actions);
        });
        (void)ecomp::show_card(inner, dock_card(3), none, [&](gui::Ui& body) {
            show_saved_cameras(body, snapshot, draft, actions);
        });
    });
    ui.set_style(saved);
}

}  // namespace ondrel::wall
