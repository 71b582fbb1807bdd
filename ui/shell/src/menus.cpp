/*
 * Fills the dropdowns of the menu bar, one function per menu. Each row is drawn and tested in the
 * same call, and a chosen row either appends an action for the application or edits the view
 * draft, as the rows that open dialogs do. All rows go through one helper, which closes the
 * dropdown, so the menu functions deal with the choice alone. Rows that cannot apply now are drawn
 * disabled instead of left out, so a menu keeps its shape.
 */
#include "ondrel/shell/menus.hpp"

#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/menu.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::shell {

namespace {

namespace keys = i18n::keys;
namespace act = application::actions;
using application::ActiveModal;
using application::WorkspaceTab;

// The flags are positional. The same chords are spelled out again in shortcuts.cpp, where the keys
// are consumed, so a change here must be made there as well or the menu will show a shortcut that
// does something else.
constexpr gui::Modifiers kCtrl{false, true, false, false};
constexpr gui::Modifiers kCtrlShift{false, true, true, false};

// One row; true when it was chosen, after which its dropdown is closed.
bool row(gui::Ui& ui, std::string_view label, ecomp::IconId icon, bool enabled = true,
         std::optional<gui::KeyboardShortcut> shortcut = std::nullopt, bool checked = false) {
    ecomp::MenuItemOptions o;
    o.label = std::string(label);
    o.icon = icon;
    o.enabled = enabled;
    o.shortcut = shortcut;
    o.checked = checked;
    const gui::Response r = ecomp::show_menu_item(ui, o);
    if (!r.clicked) return false;
    // The popup to close is looked up from the Ui the row sits in, so the helper needs no popup id
    // from its callers. Outside a menu the lookup is empty and nothing is closed.
    if (const auto popup = ecomp::enclosing_menu(ui)) ui.ctx().close_popup(*popup);
    return true;
}

void separator(gui::Ui& ui) {
    ui.separator();
}

}  // namespace

void show_file_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                          const ecomp::CatalogRef& kit, application::ViewState& draft,
                          std::vector<Action>& actions) {
    // No action is sent: the startup dialog depends on this draft flag alone.
    if (row(ui, product.lookup(keys::menu_quick_connect), 169)) draft.show_startup = true;
    if (row(ui, product.lookup(keys::menu_open_capture), 51, true,
            gui::KeyboardShortcut{kCtrl, gui::Key::O})) {
        actions.emplace_back(act::OpenCaptureDialog{});
    }
    if (row(ui, product.lookup(keys::menu_load_sample), 177)) {
        actions.emplace_back(act::LoadExampleTrace{});
    }
    separator(ui);
    if (row(ui, product.lookup(keys::menu_settings), 101))
        draft.active_modal = ActiveModal::Settings;
    separator(ui);
    // Neither catalog has a quit row of its own; the kit's quit text is the
    // translated one.
    if (row(ui, kit.lookup("action.quit"), 28)) actions.emplace_back(act::Quit{});
}

void show_stream_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                            const application::AppSnapshot& snapshot, std::vector<Action>& actions,
                            application::ViewState& draft) {
    // Disabled while a scan runs, so a second one cannot be started from here.
    if (row(ui, product.lookup(keys::wall_scan_lan), 167, !snapshot.scanning)) {
        actions.emplace_back(act::ScanLan{});
    }
    separator(ui);
    // The same test guards Ctrl+Enter in handle_shortcuts; keep the two alike. A URL of nothing
    // but white space counts as none.
    const bool can_probe = !snapshot.probe_running && !text::trim(draft.probe_url).empty();
    if (row(ui, product.lookup(keys::menu_run_probe), 104, can_probe,
            gui::KeyboardShortcut{kCtrl, gui::Key::Enter})) {
        actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
    }
    if (row(ui, product.lookup(keys::menu_stop_probe), 106, snapshot.probe_running)) {
        actions.emplace_back(act::StopProbe{});
    }
    separator(ui);
    if (row(ui, product.lookup(keys::menu_compare_ab), 177)) {
        // Compare also takes the startup dialog down, so that the two are not both asked for at
        // once.
        draft.show_startup = false;
        draft.active_modal = ActiveModal::Compare;
    }
    // A baseline can be pinned once the session has a source of some kind; the Empty alternative
    // stands for nothing loaded.
    const bool loaded = !snapshot.session.source.is<model::ProbeSource::Empty>();
    if (row(ui, product.lookup(keys::menu_pin_baseline), 47, loaded)) {
        actions.emplace_back(act::PinBaseline{});
    }
    if (row(ui, product.lookup(keys::menu_clear_baseline), 81, snapshot.baseline != nullptr)) {
        actions.emplace_back(act::ClearBaseline{});
    }
}

void show_view_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                          const application::AppSnapshot& snapshot, std::vector<Action>& actions) {
    struct Tab {
        WorkspaceTab tab;
        std::string_view key;
        ecomp::IconId icon;
    };
    // The table pairs each tab with its label and icon, and its order is the order of the rows. A
    // new workspace tab needs an entry here and, for a number key, one in handle_shortcuts.
    const std::array<Tab, 4> tabs{{{WorkspaceTab::Wall, keys::tab_wall, 202},
                                   {WorkspaceTab::Overview, keys::tab_overview, 177},
                                   {WorkspaceTab::Gop, keys::tab_gop, 129},
                                   {WorkspaceTab::Wire, keys::tab_wire, 170}}};
    for (const Tab& t : tabs) {
        // The check mark follows the snapshot, not the click, so it moves once the application has
        // handled SetTab. Choosing the tab that is already active still appends the action.
        if (row(ui, product.lookup(t.key), t.icon, true, std::nullopt,
                snapshot.active_tab == t.tab)) {
            actions.emplace_back(act::SetTab{t.tab});
        }
    }
}

void show_export_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                            std::vector<Action>& actions, const model::StreamSession& session,
                            std::span<const exports::ClientRecipe> recipes) {
    using exports::ExportKind;
    if (row(ui, product.lookup(keys::menu_copy_ai), 79, true,
            gui::KeyboardShortcut{kCtrlShift, gui::Key::C})) {
        actions.emplace_back(act::CopyDiagnosticSummary{});
    }
    // Kept in a variable because the label serves twice, as the row's text and as the first field
    // of CopyText.
    const std::string_view recipes_label = product.lookup(keys::menu_copy_recipes);
    if (row(ui, recipes_label, 154, !recipes.empty())) {
        actions.emplace_back(act::CopyText{std::string(recipes_label), recipes_text(recipes)});
    }
    separator(ui);
    struct File {
        std::string_view key;
        ecomp::IconId icon;
        ExportKind kind;
    };
    // The exports whose titles are plain lookups share one loop. Annex B stands apart below
    // because its title is a template filled with the session's codec family.
    const std::array<File, 5> files{{{keys::exp_tile_json_title, 56, ExportKind::Json},
                                     {keys::exp_tile_pdf_title, 54, ExportKind::Pdf},
                                     {keys::exp_tile_html_title, 155, ExportKind::Html},
                                     {keys::exp_tile_md_title, 54, ExportKind::Markdown},
                                     {keys::exp_tile_odsession_title, 59, ExportKind::Session}}};
    for (const File& f : files) {
        if (row(ui, product.lookup(f.key), f.icon)) actions.emplace_back(act::Export{f.kind});
    }
    const std::array<ecomp::TemplateArg, 1> ext{{{"ext", model::codec_family(session)}}};
    if (row(ui, product.format(keys::exp_tile_annexb_title, ext), 129)) {
        actions.emplace_back(act::Export{ExportKind::AnnexB});
    }
}

void show_help_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                          std::vector<Action>& actions, application::ViewState& draft) {
    (void)actions;  // no row of this menu appends one
    if (row(ui, product.lookup(keys::menu_about), 132)) draft.active_modal = ActiveModal::About;
}

// Joins the recipes into one text for the clipboard: a "# tool — title" line, then the command. An
// empty list gives an empty string, though the menu row is disabled in that case.
std::string recipes_text(std::span<const exports::ClientRecipe> recipes) {
    std::string out;
    for (const exports::ClientRecipe& r : recipes) {
        // Tested before appending, so the blank line falls between recipes and not before the
        // first or after the last. Two recipes give "# A — x", its command, an empty line, then "#
        // B — y" and its command.
        if (!out.empty()) out += "\n\n";
        fmt::format_to(std::back_inserter(out), "# {} \u2014 {}\n{}", r.tool, r.title, r.command);
    }
    return out;
}

}  // namespace ondrel::shell
