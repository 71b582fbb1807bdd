#pragma once

// The Diagnosis tab: the verdict, the KPI tiles, the handshake ladder, the
// telemetry scope, the GOP preview, the dual-transport proof, the findings
// and the recipes of one session, on one scrolling page.

#include <vector>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::overview {

// What every part of the page draws with, resolved once per frame.
struct PageLook {
    ecomp::CatalogRef texts;
    ecomp::ThemeTokens tokens;
    analysis::AnalysisPalette palette;
};
[[nodiscard]] PageLook resolve_page_look(const gui::Ui& ui);

// The tab root: the no-session empty state before a session is loaded, else
// the page in its scroll area.
void show_overview_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                             application::ViewState& draft,
                             std::vector<application::Action>& actions);
// The page inside the scroll area.
void show_overview_body(gui::Ui& ui, const PageLook& look, const application::AppSnapshot& snapshot,
                        application::ViewState& draft, std::vector<application::Action>& actions);
// The four KPI tiles.
void show_overview_kpis(gui::Ui& ui, const PageLook& look, const model::StreamSession& session);
// The verdict card's body: headline and actions, root cause, fix.
void show_root_cause_card(gui::Ui& ui, const PageLook& look,
                          const application::AppSnapshot& snapshot, application::ViewState& draft,
                          std::vector<application::Action>& actions);
// The verdict card's buttons, placed from the right edge leftwards.
void show_overview_actions(gui::Ui& ui, const PageLook& look,
                           const application::AppSnapshot& snapshot, application::ViewState& draft,
                           std::vector<application::Action>& actions);
// The boundary badge and the headline, cut to one line.
void show_verdict_headline(gui::Ui& ui, const PageLook& look,
                           const diagnosis::DiagnosisSummary& diagnosis);

}  // namespace ondrel::overview
