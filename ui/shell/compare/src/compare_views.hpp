#pragma once

// The dialog's parts, each drawn from the snapshot it is handed; the header
// and the guide append their actions while drawn, the footer only records
// its clicks for the dialog to act on afterwards.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/diagnosis/baseline_comparison.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::compare {

using application::Action;
using application::AppSnapshot;

void show_compare_body(gui::Ui& ui, const AppSnapshot& snapshot, bool session_loaded,
                       std::vector<Action>& actions);

void show_compare_header(gui::Ui& ui, const AppSnapshot& snapshot, bool session_loaded,
                         std::vector<Action>& actions);

// What one session card shows.
struct SessionCardView {
    std::string_view title;
    ecomp::Tone title_tone = ecomp::Tone::Neutral;
    gui::Color32 colour;  // the accent bar
    std::string_view status;
    ecomp::Tone status_tone = ecomp::Tone::Neutral;
    std::string source_title;
    std::string third_line;
};
void show_compare_session_card(gui::Ui& ui, const SessionCardView& card);
void show_compare_placeholder_card(gui::Ui& ui);
void show_compare_swap_button(gui::Ui& ui, bool enabled, std::vector<Action>& actions);

void show_compare_summary(gui::Ui& ui, const diagnosis::BaselineComparison& comparison);

void show_compare_table(gui::Ui& ui, const diagnosis::BaselineComparison& comparison);
void draw_compare_row(ecomp::TableRow& row, const ecomp::CatalogRef& catalog,
                      const diagnosis::ComparisonRow& data);

void show_compare_onboarding(gui::Ui& ui, bool session_loaded, std::vector<Action>& actions);
void show_compare_steps(gui::Ui& ui);
void show_compare_onboarding_buttons(gui::Ui& ui, std::vector<Action>& actions);

// The footer's clicks of one pass.
struct FooterClicks {
    bool pin = false;
    bool clear = false;
    bool close = false;
    std::optional<std::string> copy;  // the Markdown, when Copy was clicked
};
void show_compare_footer(gui::Ui& ui, const AppSnapshot& snapshot, bool session_loaded,
                         FooterClicks& clicks);

}  // namespace ondrel::compare
