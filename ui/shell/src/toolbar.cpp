#include "toolbar.hpp"

#include <array>
#include <optional>
#include <utility>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::shell {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

// Stands in for the toolbar until it is built: the strip and the tabs.
void show_toolbar(gui::Ui& root, gui::Rect strip, const AppSnapshot& snapshot, ViewState&,
                  std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(root);
    root.painter().rect_filled(strip, gui::CornerRadius{}, tokens.surface);
    root.painter().line_segment({strip.min.x, strip.max.y - 0.5F},
                                {strip.max.x, strip.max.y - 0.5F},
                                gui::Stroke{1.0F, tokens.border});
    const ecomp::CatalogRef product = i18n::product_catalog(root.ctx());
    const std::array<ecomp::TabItem, 4> items{{
        {std::nullopt, product.lookup(i18n::keys::tab_wall), 202, true},
        {std::nullopt, product.lookup(i18n::keys::tab_overview), 177, true},
        {std::nullopt, product.lookup(i18n::keys::tab_gop), 129, true},
        {std::nullopt, product.lookup(i18n::keys::tab_wire), 170, true},
    }};
    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text("ondrel-toolbar");
    b.max_rect = gui::Rect{{strip.min.x + 12.0F, strip.min.y}, {strip.max.x - 12.0F, strip.max.y}};
    b.clip_rect = strip;
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    gui::Ui bar = root.new_child(std::move(b));
    ecomp::TabsOptions tabs;
    tabs.items = items;
    tabs.id = "ondrel-workspace-tabs";
    tabs.selected = static_cast<std::size_t>(snapshot.active_tab);
    const std::size_t before = tabs.selected;
    (void)ecomp::show_tabs(bar, tabs);
    if (tabs.selected != before) {
        actions.emplace_back(act::SetTab{static_cast<WorkspaceTab>(tabs.selected)});
    }
}

}  // namespace ondrel::shell
