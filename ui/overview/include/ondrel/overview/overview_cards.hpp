#pragma once

// The card bodies the Diagnosis page places: the dual-transport proof, the
// findings, the recipes and the GOP preview.

#include <span>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/dual_transport.hpp"
#include "ondrel/model/finding.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::overview {

// Both legs' status badges, the STUN detail when known, the recommendation.
void show_dual_transport_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                              const ecomp::ThemeTokens& tokens,
                              const model::DualTransportSummary& dual, gui::Color32 success,
                              gui::Color32 failure);

// The first five findings in a scroll area, or the all-clear text.
void show_findings_list(gui::Ui& ui, const ecomp::CatalogRef& texts, float card_min_height,
                        const model::StreamSession& session);
void show_finding_row(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                      const model::DiagnosticFinding& finding);
void show_finding_header(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                         const model::DiagnosticFinding& finding);

// The tool chips, the chosen recipe and its command with a copy button.
void show_recipes_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                       std::span<const exports::ClientRecipe> recipes,
                       application::ViewState& draft, std::vector<application::Action>& actions);
void show_recipe_tool_chips(gui::Ui& ui, std::span<const exports::ClientRecipe> recipes,
                            std::size_t shown, application::ViewState& draft);
void show_recipe_command(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                         const exports::ClientRecipe& recipe);
void show_copy_command_button(gui::Ui& ui, const ecomp::CatalogRef& texts,
                              const exports::ClientRecipe& recipe,
                              std::vector<application::Action>& actions);

// Every access unit in a 100-point GOP chart; a bar click selects the frame
// and opens the GOP tab.
void show_gop_preview(gui::Ui& ui, const ecomp::CatalogRef& texts,
                      std::vector<application::Action>& actions,
                      const model::StreamSession& session, application::ViewState& draft);
void show_open_gop_button(gui::Ui& ui, const ecomp::CatalogRef& texts,
                          std::vector<application::Action>& actions);

}  // namespace ondrel::overview
