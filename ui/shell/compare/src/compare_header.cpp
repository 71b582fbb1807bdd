/*
 * Draws the dialog's header row: the pinned baseline's card or a placeholder on the left, a swap
 * button in the middle and the active session's card on the right. show_compare_header reads both
 * sides from the snapshot, packs each into a SessionCardView and hands it to the same card
 * function, so the two look alike. A pinned baseline's verdict is worked out anew in every pass,
 * while the active session's comes ready in the snapshot. A click on swap only appends an action
 * to the caller's list.
 */
#include <variant>

#include "compare_box.hpp"
#include "compare_layout.hpp"
#include "compare_texts.hpp"
#include "compare_views.hpp"
#include "compare_widgets.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/severity.hpp"

namespace ondrel::compare {

namespace keys = i18n::keys;
namespace act = application::actions;

namespace {

// Together with the 9 above and 9 below in kCardMargin this makes 78, the height of the header
// row; change one and kHeaderHeight has to follow.
constexpr float kContentHeight = 60.0F;
constexpr float kBadgeRowHeight = 20.0F;
// The two side margins add up to 26, the amount compare_card_content_width takes off: a column 239
// wide gets 213 of content and a box of 239 again.
constexpr gui::Margin kCardMargin{14.0F, 12.0F, 9.0F, 9.0F};
constexpr ecomp::IconId kSwapIcon = 93;

const gui::FontId kSourceFont{12.5F, gui::FontFamily::Proportional, {}};
const gui::FontId kVideoFont{10.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kNotPinnedFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kHintFont{10.5F, gui::FontFamily::Proportional, {}};

// Has to be called on the area's ui, before the box is opened: the width it reads must still
// include the margins.
gui::Vec2 card_content(const gui::Ui& ui) {
    return {compare_card_content_width(ui.available_width()), kContentHeight};
}

}  // namespace

void show_compare_session_card(gui::Ui& ui, const SessionCardView& card) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::BoxLook look{tokens.surface_raised, tokens.border, 8, kCardMargin};
    const gui::Rect box = ecomp::show_box(
        ui, look, ecomp::box_size_around(card_content(ui), look.margin), [&](gui::Ui& body) {
            // The badge row's 20 and two gaps of 4 leave 32 of the 60 points for the two text
            // lines, so both are elided rather than wrapped.
            body.set_item_spacing({body.item_spacing().x, 4.0F});
            show_split_row(
                body, kBadgeRowHeight, 6.0F,
                [&](gui::Ui& left) {
                    (void)ecomp::show_badge(left, {card.title, card.title_tone});
                },
                [&](gui::Ui& right) {
                    (void)ecomp::show_badge(right, {card.status, card.status_tone});
                });
            (void)body.label_styled(card.source_title, kSourceFont, tokens.text,
                                    gui::TextWrap::Elide);
            (void)body.label_styled(card.third_line, kVideoFont, tokens.text_muted,
                                    gui::TextWrap::Elide);
        });
    // Painted last, as the rectangle is known only once the box has been shown, and the bar has to
    // lie over its fill and border.
    paint_accent_bar(ui, box, card.colour);
}

// Keeps the session card's size, margins and spacing, so pinning a baseline changes the content
// without shifting the row.
void show_compare_placeholder_card(gui::Ui& ui) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const ecomp::BoxLook look{tokens.surface, tokens.border, 8, kCardMargin};
    (void)ecomp::show_box(
        ui, look, ecomp::box_size_around(card_content(ui), look.margin), [&](gui::Ui& body) {
            body.set_item_spacing({body.item_spacing().x, 4.0F});
            show_split_row(
                body, kBadgeRowHeight, 6.0F,
                [&](gui::Ui& left) {
                    (void)ecomp::show_badge(
                        left, {catalog.lookup(keys::exp_col_baseline_a), ecomp::Tone::Neutral});
                },
                [](gui::Ui&) {});
            (void)body.label_styled(catalog.lookup(keys::cmp_not_pinned), kNotPinnedFont,
                                    tokens.text_muted, gui::TextWrap::Elide);
            (void)body.label_styled(catalog.lookup(keys::cmp_not_pinned_hint), kHintFont,
                                    tokens.text_muted, gui::TextWrap::Elide);
        });
}

void show_compare_swap_button(gui::Ui& ui, bool enabled, std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::IconButtonMetrics m =
        ecomp::icon_button_metrics(ecomp::IconButtonSize::Auto, tokens.comfortable);
    const gui::Rect cell = ui.max_rect();
    gui::UiBuilder builder;
    // A child ui with a rectangle of its own puts the button in the middle of the cell both ways,
    // whatever layout the cell has.
    builder.max_rect = gui::Rect::from_center_size(cell.center(), {m.width, m.height});
    builder.disabled = !enabled;
    gui::Ui centred = ui.new_child(std::move(builder));
    ecomp::IconButtonOptions options;
    options.tooltip = i18n::product_catalog(ui.ctx()).lookup(keys::exp_swap);
    options.icon = kSwapIcon;
    options.variant = ecomp::ButtonVariant::Ghost;
    options.size = ecomp::IconButtonSize::Auto;
    const gui::Response response = ecomp::show_icon_button(centred, options);
    if (enabled && response.clicked) actions.emplace_back(act::SwapBaseline{});
}

void show_compare_header(gui::Ui& ui, const AppSnapshot& snapshot, bool session_loaded,
                         std::vector<Action>& actions) {
    gui::Context& ctx = ui.ctx();
    const ecomp::CatalogRef catalog = i18n::product_catalog(ctx);
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const HeaderColumns columns = compare_header_columns(ui.available_width());

    show_row(ui, 0.0F, kHeaderHeight, [&](gui::Ui& row) {
        show_area(row, {columns.baseline, kHeaderHeight}, [&](gui::Ui& area) {
            // Leaves only this area's lambda; the swap cell and the active card are still drawn.
            if (snapshot.baseline == nullptr) return show_compare_placeholder_card(area);
            const model::StreamSession& baseline = *snapshot.baseline;
            // Pure and cheap next to a frame; the baseline's verdict is not kept.
            const diagnosis::DiagnosisSummary verdict = diagnosis::diagnose_session(baseline);
            show_compare_session_card(
                area, {catalog.lookup(keys::exp_col_baseline_a), ecomp::Tone::Warning,
                       analysis::analysis_palette(tokens.dark).amber,
                       model::display_text(verdict.boundary), severity_tone(verdict.severity),
                       application::current_source_title(ctx, baseline.source),
                       format_compare_video_line(baseline)});
        });
        // A swap needs both sides, so the button is off while either is missing.
        show_area(row, {columns.swap, kHeaderHeight}, [&](gui::Ui& cell) {
            show_compare_swap_button(cell, snapshot.baseline != nullptr && session_loaded, actions);
        });
        show_area(row, {columns.active, kHeaderHeight}, [&](gui::Ui& area) {
            // Starts out as the card for no session; the block below replaces status, tone and
            // third line once one is loaded, and the source title serves both cases.
            SessionCardView card{catalog.lookup(keys::exp_col_active_b),
                                 ecomp::Tone::Accent,
                                 tokens.accent,
                                 "READY",
                                 ecomp::Tone::Neutral,
                                 application::current_source_title(ctx, snapshot.session.source),
                                 std::string(catalog.lookup(keys::ov_empty_title))};
            if (session_loaded) {
                card.status = model::display_text(snapshot.diagnosis.boundary);
                card.status_tone = severity_tone(snapshot.diagnosis.severity);
                card.third_line = format_compare_video_line(snapshot.session);
            }
            show_compare_session_card(area, card);
        });
    });
}

}  // namespace ondrel::compare
