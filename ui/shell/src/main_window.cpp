/*
 * Draws one frame of the whole window and returns the actions the user asked for. The parts read
 * the const snapshot, edit the draft in place and append to one action vector, which
 * show_main_window creates and hands back for its caller to carry out. Drawing order matters: the
 * status bar takes its strip from the root before the workspace area is worked out, and the drop
 * overlay comes after the modal because it must know whether one is open.
 */
#include "ondrel/shell/main_window.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "active_modal.hpp"
#include "central_workspace.hpp"
#include "drop_hint.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/drop_overlay.hpp"
#include "ondrel/ecomp/status_bar.hpp"
#include "ondrel/ecomp/tabs.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/shell/title_bar.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "shortcuts.hpp"
#include "toolbar.hpp"

namespace ondrel::shell {

namespace {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

constexpr std::uint8_t kOverlayRadius = 10;

// The bar is drawn first, because the click area that dismisses a notice is laid over the
// rectangle the panel returns. A notice can leave in two ways, by a click or by timeout, and both
// append the same DismissNotice action.
void show_status_bar(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                     std::vector<Action>& actions) {
    ecomp::StatusBarOptions o;
    o.id = gui::Id::from_text("ondrel-statusbar");
    o.text = snapshot.status_text;
    if (!snapshot.live_summary.empty()) o.right_text = snapshot.live_summary;
    o.tone = status_bar_tone(snapshot);
    o.rounded_bottom = true;
    const gui::Response panel = ecomp::show_status_bar_panel(root, o);

    const transaction::StatusNotice* notice = snapshot.notice;
    if (notice != nullptr) {
        // The whole bar, not only a button, takes the notice away.
        const gui::Response dismiss = root.interact(
            panel.rect, gui::Id::from_text("ondrel-status-dismiss"), gui::Sense::clickable());
        root.record(gui::WidgetInfo{dismiss.id,
                                    gui::Role::Button,
                                    "Dismiss notice",
                                    std::nullopt,
                                    true,
                                    false,
                                    false,
                                    {},
                                    dismiss.rect});
        // A click made through the keyboard is left out, so pressing a key while the bar has focus
        // does not throw the notice away.
        if (dismiss.clicked && !dismiss.keyboard_activated)
            actions.emplace_back(act::DismissNotice{});
    }
    // Warnings and errors stay until they are clicked away or replaced.
    std::optional<std::pair<std::string_view, std::string_view>> timed;
    if (notice != nullptr && (notice->kind == transaction::NoticeKind::Info ||
                              notice->kind == transaction::NoticeKind::Success)) {
        timed.emplace(notice->title, notice->detail);
    }
    // The timer is polled on each call, with an empty value when there is no notice or it is a
    // warning or error, so it also learns that nothing is to be timed now.
    if (draft.status_timeout.poll(root.ctx(), timed)) actions.emplace_back(act::DismissNotice{});
}

// The room left under the toolbar, in the background colour, edge to edge.
void show_central_panel(gui::Ui& root, gui::Rect& overlay, const AppSnapshot& snapshot,
                        ViewState& draft, std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(root);
    // A copy, since the workspace gets `overlay` by mutable reference and may change it. The fill
    // and the clip must cover the full room, while the drop overlay later uses whatever rectangle
    // the workspace left.
    const gui::Rect area = overlay;
    root.painter().rect_filled(area, gui::CornerRadius{}, tokens.background);
    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text("ondrel-central");
    b.max_rect = area;
    b.clip_rect = area;
    b.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui central = root.new_child(std::move(b));
    show_central_workspace(central, overlay, snapshot, draft, actions);
}

void show_drop_overlay(gui::Ui& root, const AppSnapshot& snapshot, const ViewState& draft,
                       gui::Rect overlay) {
    // Leaving here when no file hovers is what makes the dereference of the optional name below
    // valid. An open modal hides the overlay too.
    if (!snapshot.hovered_file_name || draft.active_modal != ActiveModal::None) return;
    gui::Context& ctx = root.ctx();
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(root);
    // The card grows with its text: a long name is cut in its middle instead
    // of running the card past the window.
    const std::string hint = drop_overlay_hint(ctx, i18n::product_catalog(ctx),
                                               *snapshot.hovered_file_name, overlay.width());
    // A painter of its own on the foreground layer puts the overlay above the panels, and its clip
    // rectangle keeps the drawing inside the overlay area.
    gui::Painter p(ctx,
                   gui::LayerId{gui::Order::Foreground, gui::Id::from_text("ondrel-drop-overlay")},
                   overlay);
    ecomp::paint_drop_overlay(p, overlay, kOverlayRadius, tokens.dark, tokens.accent, hint);
}

}  // namespace

// A notice outranks a running probe when the bar's colour is chosen.
ecomp::Tone status_bar_tone(const AppSnapshot& snapshot) {
    if (snapshot.notice != nullptr) {
        // The cast relies on Tone listing the notice kinds in NoticeKind's order, one place later:
        // kind 0 becomes tone 1. Reordering either enum would change the colours without a compile
        // error.
        return static_cast<ecomp::Tone>(static_cast<std::uint8_t>(snapshot.notice->kind) + 1);
    }
    return snapshot.probe_running ? ecomp::Tone::Accent : ecomp::Tone::Neutral;
}

std::vector<Action> show_main_window(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft) {
    gui::Context& ctx = root.ctx();
    std::vector<Action> actions;
    ecomp::apply_theme(product_tokens(snapshot.settings.theme, ctx.system_theme()), root);

    if (show_menu_bar(root, snapshot, draft, actions)) actions.emplace_back(act::Quit{});

    const gui::Rect screen = root.max_rect();
    show_status_bar(root, snapshot, draft, actions);
    const float below_toolbar =
        show_toolbar(root, screen.min.y + kTitleBarHeight, snapshot, draft, actions);

    // Called after the menu bar and toolbar, so a change they made to the draft in this frame
    // already counts when the shortcuts decide whether to run.
    handle_shortcuts(ctx, snapshot, draft, actions);

    // The status bar has taken its strip out of the root's space.
    gui::Rect overlay{{screen.min.x, below_toolbar}, root.max_rect().max};
    show_central_panel(root, overlay, snapshot, draft, actions);
    show_active_modal(root, snapshot, draft, actions);
    show_drop_overlay(root, snapshot, draft, overlay);

    ecomp::handle_window_resize_edges(ctx);
    ecomp::paint_root_hairline(ctx);
    return actions;
}

}  // namespace ondrel::shell
