/*
 * Draws the bodies of the Diagnosis page's cards and handles their clicks in the same call. Texts,
 * tones and limits that need a decision come from the overview model; the functions here turn them
 * into labels, badges, chips and scroll areas. Clicks leave by two routes: choices such as the
 * recipe or the selected frame are written straight into the draft, while copying a command or
 * changing the tab is queued as an action for the caller. Since drawing and input share one pass,
 * a choice made in a card can show up only at the next draw where the old value was already used.
 */
#include "ondrel/overview/overview_cards.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ondrel/analysis/gop_chart.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/overview/overview_model.hpp"
#include "page_layout.hpp"

namespace ondrel::overview {

namespace act = application::actions;
namespace keys = i18n::keys;
using application::Action;
using application::ViewState;
using application::WorkspaceTab;

namespace {

constexpr float kGopPreviewHeight = 100.0F;

const gui::FontId kSmallFont{11.5F, gui::FontFamily::Proportional, {}};
const gui::FontId kBodyFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kStunFont{11.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kCommandFont{11.5F, gui::FontFamily::Monospace, {}};

// For headers with a title and icon only; the GOP preview calls show_section itself because it
// also places a button at the header's end.
void section_header(gui::Ui& ui, std::string_view title, ecomp::IconId icon) {
    ecomp::SectionOptions header;
    header.title = title;
    header.icon = icon;
    (void)ecomp::show_section(ui, header);
}

}  // namespace

void show_dual_transport_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                              const ecomp::ThemeTokens& tokens,
                              const model::DualTransportSummary& dual, gui::Color32 success,
                              gui::Color32 failure) {
    // Changes only the vertical gap; the horizontal one is read back and passed on unchanged.
    ui.set_item_spacing({ui.item_spacing().x, 5.0F});
    {
        // The enclosing braces end the row's lifetime before the recommendation is drawn on the
        // same Ui.
        ecomp::WrapRow row(ui, ui.make_id("dual-transport-row"), {{8.0F, 4.0F}, {}});
        row.item([&](gui::Ui& cell) {
            (void)cell.label_styled(texts.lookup(keys::ov_dual_title),
                                    ecomp::heading_font_id(cell, 12.5F), tokens.text,
                                    gui::TextWrap::None);
        });
        // The badge's colour follows the ok flag alone and its text is the status as stored, so
        // the two agree only if the summary was filled consistently.
        const auto leg = [&](std::string_view name, const std::string& status, bool ok) {
            const std::string text = fmt::format("{}: {}", name, status);
            // The closure borrows text and ok from this call, so it has to run before leg returns.
            row.item([&](gui::Ui& cell) {
                (void)ecomp::show_badge(cell,
                                        {text, ok ? ecomp::Tone::Success : ecomp::Tone::Danger});
            });
        };
        leg("TCP", dual.tcp_status, dual.tcp_ok);
        leg("UDP", dual.udp_status, dual.udp_ok);
        // Without a STUN detail the row simply ends after the UDP badge.
        if (dual.stun_detail) {
            const std::string stun = fmt::format("STUN: {}", *dual.stun_detail);
            row.item([&](gui::Ui& cell) {
                (void)cell.label_styled(stun, kStunFont, tokens.text_muted, gui::TextWrap::None);
            });
        }
    }
    (void)ui.label_styled(dual.recommendation, kBodyFont,
                          recommendation_color(dual, tokens, success, failure),
                          gui::TextWrap::Wrap);
}

void show_findings_list(gui::Ui& ui, const ecomp::CatalogRef& texts, float card_min_height,
                        const model::StreamSession& session) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    section_header(ui, texts.lookup(keys::ov_findings_title), 132);
    ui.add_space(6.0F);
    // Holding the old style keeps it alive until it is put back at the end. Leaving early without
    // restoring it would carry the scroll style into whatever is drawn next on this Ui.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);

    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text("rtsp-findings-scroll");
    // The height depends on the card's minimum height, not on the number of findings: 200 gives
    // 138, and 150 gives the floor of 120.
    options.max_height = findings_scroll_height(card_min_height);
    options.min_height = 0.0F;
    // Before the rows were first measured the list shows its top part.
    options.content_height = options.max_height;
    (void)ecomp::show_measured_scroll(ui, options, [&](gui::Ui& inner, gui::Rect) {
        if (session.findings.empty()) {
            (void)inner.label_styled(texts.lookup(keys::ov_no_anomalies), kBodyFont, tokens.success,
                                     gui::TextWrap::Wrap);
        } else {
            // Takes findings in stored order without sorting by severity, so whoever fills the
            // session decides which ones appear: eight findings show the first five, three show
            // all three.
            const std::size_t n = std::min(session.findings.size(), kMaxFindingsShown);
            for (std::size_t i = 0; i < n; ++i) {
                show_finding_row(inner, tokens, session.findings[i]);
                // Added after the last row too, so the gap is part of the measured content.
                inner.add_space(6.0F);
            }
        }
    });
    ui.set_style(saved);
}

// The box looks the same for every severity; only the badge in its header carries the tone.
void show_finding_row(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                      const model::DiagnosticFinding& finding) {
    (void)ecomp::show_box(ui, {tokens.surface, tokens.border, 7, {11.0F, 11.0F, 9.0F, 9.0F}}, {},
                          [&](gui::Ui& box) {
                              show_finding_header(box, tokens, finding);
                              (void)box.label_styled(finding.detail, kSmallFont, tokens.text_muted,
                                                     gui::TextWrap::Wrap);
                          });
}

void show_finding_header(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                         const model::DiagnosticFinding& finding) {
    ecomp::WrapRow row(ui, ui.make_id("finding-header"), {{ui.item_spacing().x, 4.0F}, {}});
    // Kept in a local that outlives the row's closures, since the badge closure borrows it.
    const std::string boundary = boundary_name(finding.boundary);
    row.item([&](gui::Ui& cell) {
        (void)ecomp::show_badge(cell, {boundary, finding_tone(finding.severity)});
    });
    row.item([&](gui::Ui& cell) {
        (void)cell.label_styled(finding.title, ecomp::heading_font_id(cell, 12.5F), tokens.text,
                                gui::TextWrap::Wrap);
    });
}

void show_recipes_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                       std::span<const exports::ClientRecipe> recipes, ViewState& draft,
                       std::vector<Action>& actions) {
    section_header(ui, texts.lookup(keys::ov_recipes_title), 154);
    ui.add_space(6.0F);
    const std::optional<std::size_t> shown = shown_recipe(recipes.size(), draft.selected_recipe);
    // With no recipes the card keeps just its header. The index below relies on this return.
    if (!shown) return;
    const exports::ClientRecipe& recipe = recipes[*shown];
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // A chip click changes the draft here, but the recipe was picked above, so title, command and
    // copy button still belong to the old choice for this pass and stay consistent with one
    // another.
    show_recipe_tool_chips(ui, recipes, *shown, draft);
    ui.add_space(8.0F);
    (void)ui.label_styled(recipe.title, ecomp::heading_font_id(ui, 12.5F), tokens.text,
                          gui::TextWrap::Wrap);
    (void)ui.label_styled(recipe.description, kSmallFont, tokens.text_muted, gui::TextWrap::Wrap);
    ui.add_space(6.0F);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    (void)ecomp::show_box(ui,
                          {palette.chart_background, tokens.border, 7, gui::Margin::same(11.0F)},
                          {}, [&](gui::Ui& box) { show_recipe_command(box, tokens, recipe); });
    ui.add_space(6.0F);
    gui::UiBuilder end;
    // A strip 30 high from the cursor to the right edge; with the right-to-left layout the copy
    // button ends up at the card's right side.
    end.max_rect = gui::Rect{ui.cursor(), {ui.max_rect().max.x, ui.cursor().y + 30.0F}};
    end.layout = gui::Layout::right_to_left(gui::Align::Center);
    (void)ui.child(std::move(end),
                   [&](gui::Ui& row) { show_copy_command_button(row, texts, recipe, actions); });
}

void show_recipe_tool_chips(gui::Ui& ui, std::span<const exports::ClientRecipe> recipes,
                            std::size_t shown, ViewState& draft) {
    ecomp::WrapRow row(ui, ui.make_id("recipe-chips"), {{6.0F, 4.0F}, {}});
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        row.item([&](gui::Ui& cell) {
            ecomp::ButtonOptions o;
            o.label = recipes[i].tool;
            o.variant = ecomp::ButtonVariant::Ghost;
            // Compares with the recipe actually shown, not the stored choice, so a stored index
            // past the list still highlights the last chip.
            o.selected = i == shown;
            // The index written is always within the current list, which also replaces a stored
            // choice that had run past it.
            if (ecomp::show_button(cell, o).clicked) draft.selected_recipe = i;
        });
    }
}

// Wrapping affects only the display; the copy button takes the command from the recipe, so no line
// breaks from here get into the copied text.
void show_recipe_command(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                         const exports::ClientRecipe& recipe) {
    (void)ui.label_styled(recipe.command, kCommandFont, tokens.accent_strong, gui::TextWrap::Wrap);
}

void show_copy_command_button(gui::Ui& ui, const ecomp::CatalogRef& texts,
                              const exports::ClientRecipe& recipe, std::vector<Action>& actions) {
    ecomp::ButtonOptions o;
    o.label = texts.lookup(keys::ov_copy_cmd);
    o.leading_icon = 79;
    o.variant = ecomp::ButtonVariant::Secondary;
    // Only queues the request; the clipboard is not touched here.
    if (ecomp::show_button(ui, o).clicked) actions.emplace_back(copy_command(recipe));
}

void show_gop_preview(gui::Ui& ui, const ecomp::CatalogRef& texts, std::vector<Action>& actions,
                      const model::StreamSession& session, ViewState& draft) {
    ecomp::SectionOptions header;
    header.title = texts.lookup(keys::ov_gop_preview);
    header.icon = 129;
    (void)ecomp::show_section(ui, header,
                              [&](gui::Ui& end) { show_open_gop_button(end, texts, actions); });
    ui.add_space(5.0F);
    // An empty session still passes a length of 1, so the chart is never asked for a window of
    // zero frames.
    const std::uint64_t length = std::max<std::uint64_t>(session.access_units.size(), 1);
    // Starts at 0 and spans the whole session: 300 access units are drawn as 0 to 300, however far
    // the selected frame lies.
    if (auto clicked = analysis::paint_gop_chart(
            ui, texts, session.access_units, draft.selected_frame, 0, length, kGopPreviewHeight)) {
        // The chart above was painted with the previous selection. The clicked frame goes into the
        // draft in the same pass that queues the tab change, so both are in place together.
        draft.selected_frame = *clicked;
        actions.emplace_back(act::SetTab{WorkspaceTab::Gop});
    }
}

void show_open_gop_button(gui::Ui& ui, const ecomp::CatalogRef& texts,
                          std::vector<Action>& actions) {
    ecomp::ButtonOptions o;
    o.label = texts.lookup(keys::ov_open_gop);
    o.leading_icon = 10;
    o.variant = ecomp::ButtonVariant::Ghost;
    o.size = ecomp::ControlSize::Small;
    // Changes the tab but leaves the selected frame alone, unlike a click on a bar.
    if (ecomp::show_button(ui, o).clicked) actions.emplace_back(act::SetTab{WorkspaceTab::Gop});
}

}  // namespace ondrel::overview
