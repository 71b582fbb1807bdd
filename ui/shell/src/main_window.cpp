#include "ondrel/shell/main_window.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

namespace ondrel::shell {

namespace {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

constexpr float kToolbarHeight = 46.0F;
constexpr std::uint8_t kOverlayRadius = 10;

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
        if (dismiss.clicked && !dismiss.keyboard_activated)
            actions.emplace_back(act::DismissNotice{});
    }
    // Warnings and errors stay until they are clicked away or replaced.
    std::optional<std::pair<std::string_view, std::string_view>> timed;
    if (notice != nullptr && (notice->kind == transaction::NoticeKind::Info ||
                              notice->kind == transaction::NoticeKind::Success)) {
        timed.emplace(notice->title, notice->detail);
    }
    if (draft.status_timeout.poll(root.ctx(), timed)) actions.emplace_back(act::DismissNotice{});
}

// Stands in for the toolbar until it is built: the strip and the tabs.
void show_toolbar(gui::Ui& root, gui::Rect strip, const AppSnapshot& snapshot,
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

void handle_shortcuts(gui::Context& ctx, const AppSnapshot& snapshot, const ViewState& draft,
                      std::vector<Action>& actions) {
    if (draft.active_modal != ActiveModal::None || draft.show_startup) return;
    constexpr gui::Modifiers ctrl{false, true, false, false};
    constexpr gui::Modifiers ctrl_shift{false, true, true, false};
    gui::InputFrame& input = ctx.input();
    if (input.consume_key(ctrl, gui::Key::O)) actions.emplace_back(act::OpenCaptureDialog{});
    if (!snapshot.probe_running && !text::trim(draft.probe_url).empty() &&
        input.consume_key(ctrl, gui::Key::Enter)) {
        actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
    }
    if (input.consume_key(ctrl_shift, gui::Key::C)) {
        actions.emplace_back(act::CopyDiagnosticSummary{});
    }
    if (!ctx.focused().is_none()) return;
    constexpr std::array<std::pair<gui::Key, WorkspaceTab>, 4> tabs{
        {{gui::Key::Num1, WorkspaceTab::Wall},
         {gui::Key::Num2, WorkspaceTab::Overview},
         {gui::Key::Num3, WorkspaceTab::Gop},
         {gui::Key::Num4, WorkspaceTab::Wire}}};
    for (const auto& [key, tab] : tabs) {
        if (input.consume_key(ctrl, key)) actions.emplace_back(act::SetTab{tab});
    }
}

// Stands in for the workspaces until they are built: the area they get.
void show_central_area(gui::Ui& root, gui::Rect area, gui::Rect& overlay) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(root);
    root.painter().rect_filled(area, gui::CornerRadius{}, tokens.background);
    overlay = area;
}

// The dialogs come later; nothing floats above the window yet.
void show_active_modal(gui::Ui&, const AppSnapshot&, ViewState&, std::vector<Action>&) {}

void show_drop_overlay(gui::Ui& root, const AppSnapshot& snapshot, const ViewState& draft,
                       gui::Rect overlay) {
    if (!snapshot.hovered_file || draft.active_modal != ActiveModal::None) return;
    gui::Context& ctx = root.ctx();
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(root);
    const std::array<ecomp::TemplateArg, 1> file{{{"file", *snapshot.hovered_file}}};
    const std::string hint = i18n::product_catalog(ctx).format(i18n::keys::drop_overlay, file);
    gui::Painter p(ctx,
                   gui::LayerId{gui::Order::Foreground, gui::Id::from_text("ondrel-drop-overlay")},
                   overlay);
    ecomp::paint_drop_overlay(p, overlay, kOverlayRadius, tokens.dark, tokens.accent, hint);
}

}  // namespace

ecomp::Tone status_bar_tone(const AppSnapshot& snapshot) {
    if (snapshot.notice != nullptr) {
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
    const float top = screen.min.y + kTitleBarHeight;
    show_toolbar(root, gui::Rect{{screen.min.x, top}, {screen.max.x, top + kToolbarHeight}},
                 snapshot, actions);

    handle_shortcuts(ctx, snapshot, draft, actions);

    // The status bar has taken its strip out of the root's space.
    gui::Rect overlay{{screen.min.x, top + kToolbarHeight}, root.max_rect().max};
    show_central_area(root, overlay, overlay);
    show_active_modal(root, snapshot, draft, actions);
    show_drop_overlay(root, snapshot, draft, overlay);

    ecomp::handle_window_resize_edges(ctx);
    ecomp::paint_root_hairline(ctx);
    return actions;
}

}  // namespace ondrel::shell
