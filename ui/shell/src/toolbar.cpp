/*
 * Lays out the toolbar under the title bar and, when it is open, the credentials strip below it.
 * show_toolbar paints each panel and hands its inner area on: the toolbar row to
 * show_workspace_tabs, the strip to show_credentials_fields. The tabs take the left of the row,
 * and the controls get what remains. Tab changes leave as actions while the snapshot is only read;
 * the form fields and the strip's open state live in the draft, which is edited in place.
 */
#include "toolbar.hpp"

#include <array>
#include <optional>
#include <utility>

#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::shell {

namespace {

namespace act = application::actions;
using application::Action;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

constexpr float kToolbarMarginX = 12.0F;
constexpr float kStripMarginX = 14.0F;
constexpr float kTabSpacing = 8.0F;

// A panel across the root from `top`: filled, with its separator line along
// the bottom edge, and its content laid out between the side margins.
gui::Ui panel(gui::Ui& root, gui::Rect strip, std::string_view id, gui::Color32 fill,
              gui::Color32 border, float margin_x, gui::Layout layout) {
    // Fill first, or it would cover the separator line.
    root.painter().rect_filled(strip, gui::CornerRadius{}, fill);
    root.painter().hline(strip.min.x, strip.max.x, strip.max.y - 0.5F, gui::Stroke{1.0F, border});
    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text(id);
    // Only the sides are inset; the height stays full, so the layout's centring works on the whole
    // strip. The clip keeps the full strip, so content may paint into the margins.
    b.max_rect =
        gui::Rect{{strip.min.x + margin_x, strip.min.y}, {strip.max.x - margin_x, strip.max.y}};
    b.clip_rect = strip;
    b.layout = layout;
    return root.new_child(std::move(b));
}

}  // namespace

// The returned edge is where the caller can go on. With top at 44 it is 90 while the strip is
// closed and 126 while it is open.
float show_toolbar(gui::Ui& root, float top, const AppSnapshot& snapshot, ViewState& draft,
                   std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(root);
    const ecomp::CatalogRef product = i18n::product_catalog(root.ctx());
    const float left = root.max_rect().min.x;
    const float right = root.max_rect().max.x;

    float bottom = top + kToolbarHeight;
    {
        gui::Ui bar =
            panel(root, gui::Rect{{left, top}, {right, bottom}}, "ondrel-toolbar", tokens.surface,
                  tokens.border, kToolbarMarginX, gui::Layout::left_to_right(gui::Align::Center));
        show_workspace_tabs(bar, snapshot, product, actions, draft);
    }
    // Read after the toolbar, so that the Auth button opens the strip in the
    // pass it was clicked in.
    if (draft.show_auth_strip) {
        const float strip_top = bottom;
        bottom += kAuthStripHeight;
        gui::Ui strip = panel(root, gui::Rect{{left, strip_top}, {right, bottom}},
                              "ondrel-auth-strip", tokens.surface_raised, tokens.border,
                              kStripMarginX, gui::Layout::right_to_left(gui::Align::Center));
        // The fields write straight into the draft's strings, so a probe or watch started later
        // uses what was typed without a separate commit.
        show_credentials_fields(strip, draft.probe_username, draft.probe_password, product,
                                tokens.text_muted);
    }
    return bottom;
}

void show_workspace_tabs(gui::Ui& row, const AppSnapshot& snapshot,
                         const ecomp::CatalogRef& catalog, std::vector<Action>& actions,
                         ViewState& draft) {
    row.set_item_spacing({kTabSpacing, row.item_spacing().y});
    // The order must match the numeric values of WorkspaceTab, because the index is cast to and
    // from that enum. Moving an entry here alone would open the wrong tab.
    const std::array<ecomp::TabItem, 4> items{{
        {std::nullopt, catalog.lookup(i18n::keys::tab_wall), 202, true},
        {std::nullopt, catalog.lookup(i18n::keys::tab_overview), 177, true},
        {std::nullopt, catalog.lookup(i18n::keys::tab_gop), 129, true},
        {std::nullopt, catalog.lookup(i18n::keys::tab_wire), 170, true},
    }};
    ecomp::TabsOptions tabs;
    tabs.items = items;
    tabs.id = "rtsp-workspace-tabs";
    // Goes in as the current tab and is read back after show_tabs, which changes it on a click.
    tabs.selected = static_cast<std::size_t>(snapshot.active_tab);
    (void)ecomp::show_tabs(row, tabs);
    // Asks for a change only when the index differs, so an idle pass adds no action. The range
    // check keeps an index without a tab from being cast to the enum.
    if (tabs.selected != static_cast<std::size_t>(snapshot.active_tab) &&
        tabs.selected < items.size()) {
        actions.emplace_back(act::SetTab{static_cast<WorkspaceTab>(tabs.selected)});
    }

    gui::UiBuilder rest;
    rest.id_salt = gui::Id::from_text("ondrel-toolbar-controls");
    // Starts at the cursor, so it must be read after the tabs are laid out. Filled from the right,
    // the row leaves its spare width between the tabs and the last control.
    rest.max_rect = gui::Rect{{row.cursor().x, row.max_rect().min.y}, row.max_rect().max};
    rest.layout = gui::Layout::right_to_left(gui::Align::Center);
    gui::Ui controls = row.new_child(std::move(rest));
    show_toolbar_controls(controls, catalog, draft, actions, snapshot);
}

}  // namespace ondrel::shell
