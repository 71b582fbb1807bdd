#pragma once

// The rows of the five menus of the title bar. A row never acts on the
// application: it appends an action or edits the frame's draft, then closes
// its dropdown. Enabled rules are read from the snapshot of the pass that
// draws the row.

#include <span>
#include <string>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::shell {

using application::Action;

void show_file_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                          const ecomp::CatalogRef& kit, application::ViewState& draft,
                          std::vector<Action>& actions);
void show_stream_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                            const application::AppSnapshot& snapshot, std::vector<Action>& actions,
                            application::ViewState& draft);
void show_view_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                          const application::AppSnapshot& snapshot, std::vector<Action>& actions);
void show_export_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                            std::vector<Action>& actions, const model::StreamSession& session,
                            std::span<const exports::ClientRecipe> recipes);
void show_help_menu_items(gui::Ui& ui, const ecomp::CatalogRef& product,
                          std::vector<Action>& actions, application::ViewState& draft);

// Every recipe as "# {tool} — {title}\n{command}", one empty line between two.
[[nodiscard]] std::string recipes_text(std::span<const exports::ClientRecipe> recipes);

}  // namespace ondrel::shell
