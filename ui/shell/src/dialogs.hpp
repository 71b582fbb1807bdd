#pragma once

// The shell's modal dialogs and the pieces they are built from.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/source.hpp"

namespace ondrel::shell {

// The maker's page the About dialog links to.
inline constexpr std::string_view kMakerPageUrl = "https://vardle-software.example/ondrel";

// The greeting of a start without a source: a URL to watch or probe, the LAN
// scan, a capture, the example trace and the recent sources.
void show_startup_dialog(gui::Ui& root, const application::AppSnapshot& snapshot,
                         application::ViewState& draft, std::vector<application::Action>& actions);
void show_preferences_dialog(gui::Ui& root, const application::AppSnapshot& snapshot,
                             application::ViewState& draft,
                             std::vector<application::Action>& actions);
void show_about_dialog(gui::Ui& root, const application::AppSnapshot& snapshot,
                       application::ViewState& draft, std::vector<application::Action>& actions);

// Preferences body: appearance, language, transport, user agent, the capture
// window and the connect timeout.
void show_settings_body(gui::Ui& ui, const application::AppSnapshot& snapshot,
                        const ecomp::CatalogRef& catalog, application::ViewState& draft,
                        std::vector<application::Action>& actions);
// The footer band of Preferences spanning `inner_width`, with its save button
// at the right end.
void show_settings_footer(gui::Ui& ui, float inner_width, const ecomp::CatalogRef& catalog,
                          bool& save_clicked);
void show_settings_save_button(gui::Ui& ui, const ecomp::CatalogRef& catalog, bool& save_clicked);

void show_about_body(gui::Ui& ui, const application::AppSnapshot& snapshot,
                     const ecomp::CatalogRef& catalog);
void show_about_tagline(gui::Ui& ui, const ecomp::CatalogRef& catalog, gui::Color32 title,
                        gui::Color32 muted);

// What the startup footer's buttons report to the dialog.
struct StartupClicks {
    bool enter = false;
    bool example = false;
    bool watch = false;
    bool probe = false;
};
void show_startup_footer(gui::Ui& ui, float inner_width, const ecomp::CatalogRef& catalog,
                         bool comfortable, bool url_ready, StartupClicks& clicks);
// Watch Live and Run Probe, right to left, enabled only with a URL.
void show_startup_primary_buttons(gui::Ui& ui, bool url_ready, std::string_view watch_label,
                                  std::string_view probe_label, float common_width,
                                  bool& watch_clicked, bool& probe_clicked);
// An action card's two lines: the title on one line, the subtitle wrapped.
void show_startup_tile_text(gui::Ui& ui, std::string_view title, std::string_view subtitle,
                            gui::Color32 title_colour, gui::Color32 subtitle_colour);

// A left-to-right row `height` high at the cursor, its items centred on it
// (a row of the toolkit's own is only as high as its interaction size).
gui::Response show_row(gui::Ui& ui, float height, gui::FunctionRef<void(gui::Ui&)> body);

// The probe transports' fixed labels: "Auto TCP+UDP", "TCP", "UDP".
[[nodiscard]] std::string_view transport_label(model::Transport transport);
// The transport chip's width for a label of `label_width` points.
[[nodiscard]] float transport_chip_width(float label_width, bool comfortable);
// Watch Live and Run Probe's shared minimum width for the wider label.
[[nodiscard]] float startup_button_width(float widest_label, bool comfortable);

// Interface languages as Preferences offers them: fixed label and the code
// the settings keep.
struct LanguageChoice {
    std::string_view label;
    std::string_view code;
};
[[nodiscard]] std::span<const LanguageChoice> language_choices();

}  // namespace ondrel::shell
