/*
 * Draws the page for one probed session, top to bottom: the verdict, four KPI tiles, the ladder
 * beside the charts, an optional transport comparison, then findings beside recipes.
 * show_overview_workspace deals with an empty session and sets up the scroll area;
 * show_overview_body then places the cards with show_row and show_column. The snapshot is read but
 * not changed. A click either writes to `draft` (a selection, a modal) or appends to `actions`, so
 * no handler here carries out a command itself. Widths come from page_geometry, while the heights
 * are the constants below.
 */
#include "ondrel/overview/overview_workspace.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "ondrel/analysis/ladder.hpp"
#include "ondrel/analysis/scope_chart.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/stat_tile.hpp"
#include "ondrel/empty_state/no_session_empty_state.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/overview/overview_cards.hpp"
#include "ondrel/overview/overview_model.hpp"
#include "page_layout.hpp"

namespace ondrel::overview {

namespace act = application::actions;
namespace keys = i18n::keys;
using application::Action;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

namespace {

// Equals the two stacked cards of the chart column plus the gap between them: 200 + 10 + 168 =
// 378. Change one of these and the others must follow, or the ladder card and the charts stop
// ending level.
constexpr float kMiddleRowHeight = 378.0F;
constexpr float kScopeMinHeight = 200.0F;
constexpr float kGopPreviewMinHeight = 168.0F;
constexpr float kBottomRowHeight = 280.0F;
constexpr float kTileMinHeight = 94.0F;
constexpr float kHeaderRowHeight = 30.0F;

const gui::FontId kBodyFont{12.0F, gui::FontFamily::Proportional, {}};

// A row of top-aligned items across all the space left.
void show_row(gui::Ui& ui, float spacing, gui::FunctionRef<void(gui::Ui&)> body) {
    // The child spans from the parent's cursor to the parent's far corner, so a row takes whatever
    // height is left as its limit and not as its size.
    gui::UiBuilder b;
    b.max_rect = gui::Rect{ui.cursor(), ui.max_rect().max};
    // Follow the parent's direction, so that the first item of a row stands at the right edge in a
    // right-to-left interface.
    b.layout = ui.layout().direction == gui::Direction::RightToLeft
                   ? gui::Layout::right_to_left(gui::Align::Min)
                   : gui::Layout::left_to_right(gui::Align::Min);
    (void)ui.child(std::move(b), [&](gui::Ui& row) {
        // Set on the child, so the horizontal gap applies to this row and the parent's own spacing
        // is untouched.
        row.set_item_spacing({spacing, row.item_spacing().y});
        body(row);
    });
}

}  // namespace

PageLook resolve_page_look(const gui::Ui& ui) {
    // The palette stays empty here because choosing it needs `tokens.dark`, which is known only
    // once the tokens have been resolved.
    PageLook look{i18n::product_catalog(ui.ctx()), ecomp::ThemeTokens::resolve_for_ui(ui), {}};
    look.palette = analysis::analysis_palette(look.tokens.dark);
    return look;
}

void show_overview_workspace(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                             std::vector<Action>& actions) {
    // With no session there is nothing to diagnose. Returning here, before the style is switched
    // below, means this path has nothing to restore.
    if (snapshot.session.source.is<model::ProbeSource::Empty>()) {
        empty_state::show_no_session_empty_state(ui, snapshot, draft, actions);
        return;
    }
    const PageLook look = resolve_page_look(ui);
    // Hold the caller's style: the scroll style is set on the caller's own `ui`, and the shared
    // pointer keeps the old one alive until it is put back.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);

    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text("rtsp-overview-scroll");
    // The space left can be negative when earlier content has overrun, hence the floor of 0. The
    // same value serves as minimum and maximum, which pins the scroll area to the viewport however
    // long or short the page is.
    const float viewport = std::max(ui.available_size().y, 0.0F);
    options.max_height = viewport;
    options.min_height = viewport;
    options.shrink_to_content = false;
    // Before the page was first measured it fills the viewport.
    options.content_height = viewport;
    (void)ecomp::show_measured_scroll(ui, options, [&](gui::Ui& inner, gui::Rect) {
        (void)ecomp::show_box(
            inner, {std::nullopt, std::nullopt, 0, {16.0F, 16.0F, 12.0F, 12.0F}}, {},
            [&](gui::Ui& body) { show_overview_body(body, look, snapshot, draft, actions); });
    });
    // Without this, whatever the caller draws next in this `ui` would inherit the scroll style.
    ui.set_style(saved);
}

void show_overview_body(gui::Ui& ui, const PageLook& look, const AppSnapshot& snapshot,
                        ViewState& draft, std::vector<Action>& actions) {
    const model::StreamSession& session = snapshot.session;
    // The vertical gap between the blocks of the page; the horizontal one is left as it was.
    ui.set_item_spacing({ui.item_spacing().x, 10.0F});

    // The verdict, with its severity's stripe over the box's left edge.
    const gui::Rect verdict = ecomp::show_box(
        ui, {look.tokens.surface_raised, look.tokens.border, 10, {19.0F, 17.0F, 11.0F, 11.0F}}, {},
        [&](gui::Ui& body) { show_root_cause_card(body, look, snapshot, draft, actions); });
    // The stripe needs the finished rectangle of the box, whose height depends on the wrapped
    // text, so it can only be painted after the box and lands on top of its fill and border.
    ui.painter().rect_filled(verdict_stripe(verdict), gui::CornerRadius::same(2),
                             verdict_color(snapshot.diagnosis.severity, look.tokens, look.palette));

    show_overview_kpis(ui, look, session);

    // Measured once and used for both rows below, so their columns come from the same page width.
    // The 12 point gap passed to show_row has to match the one page_geometry subtracts: at width
    // 1000 the bottom columns are (1000 - 12) / 2 = 494 each.
    const PageGeometry g = page_geometry(ui.available_width());
    show_row(ui, 12.0F, [&](gui::Ui& row) {
        show_column(row, g.ladder_column, kMiddleRowHeight, [&](gui::Ui& column) {
            (void)ecomp::show_card(column, page_card(kMiddleRowHeight), {}, [&](gui::Ui& card) {
                // A result means that a message was clicked in this frame. The selection goes
                // straight into the draft and the tab change is queued, so the Wire tab opens with
                // that message already selected.
                if (auto clicked = analysis::show_ladder_card(card, look.texts, session,
                                                              draft.selected_message)) {
                    draft.selected_message = std::move(*clicked);
                    actions.emplace_back(act::SetTab{WorkspaceTab::Wire});
                }
            });
        });
        show_column(row, g.chart_column, kMiddleRowHeight, [&](gui::Ui& column) {
            // This is the 10 in the sum that makes up kMiddleRowHeight.
            column.set_item_spacing({column.item_spacing().x, 10.0F});
            (void)ecomp::show_card(column, page_card(kScopeMinHeight), {}, [&](gui::Ui& card) {
                analysis::show_scope_card(card, look.texts, session);
            });
            (void)ecomp::show_card(column, page_card(kGopPreviewMinHeight), {}, [&](gui::Ui& card) {
                show_gop_preview(card, look.texts, actions, session, draft);
            });
        });
    });

    // Present only when both transports were compared. The card has no minimum height and so takes
    // the height of its content; without it the bottom row moves up.
    if (session.dual_transport) {
        (void)ecomp::show_card(ui, page_card(std::nullopt), {}, [&](gui::Ui& card) {
            show_dual_transport_card(card, look.texts, look.tokens, *session.dual_transport,
                                     look.palette.emerald, look.palette.red);
        });
    }

    show_row(ui, 12.0F, [&](gui::Ui& row) {
        show_column(row, g.bottom_column, kBottomRowHeight, [&](gui::Ui& column) {
            (void)ecomp::show_card(column, page_card(kBottomRowHeight), {}, [&](gui::Ui& card) {
                show_findings_list(card, look.texts, kBottomRowHeight, session);
            });
        });
        show_column(row, g.bottom_column, kBottomRowHeight, [&](gui::Ui& column) {
            (void)ecomp::show_card(column, page_card(kBottomRowHeight), {}, [&](gui::Ui& card) {
                show_recipes_card(card, look.texts, snapshot.recipes, draft, actions);
            });
        });
    });
}

void show_overview_kpis(gui::Ui& ui, const PageLook& look, const model::StreamSession& session) {
    // The tile width already allows for three gaps of 10, the spacing given to show_row below: at
    // width 1000 it is (1000 - 30) / 4 = 242.5.
    const float tile = page_geometry(ui.available_width()).kpi_tile;
    const KpiTile tiles[] = {video_tile(session), startup_tile(session, look.texts),
                             rtp_tile(session, look.texts), transport_tile(session, look.texts)};
    struct Head {
        std::string_view label_key;
        ecomp::IconId icon;
    };
    // Matched to `tiles` by index, so both arrays must keep the same order and length. The loop
    // runs over `tiles`; a tile added there without a head here would read past the end.
    static constexpr Head kHeads[] = {{keys::ov_kpi_video, 129},
                                      {keys::ov_kpi_startup, 177},
                                      {keys::ov_kpi_rtp, 170},
                                      {keys::ov_kpi_transport, 169}};
    show_row(ui, 10.0F, [&](gui::Ui& row) {
        for (std::size_t i = 0; i < std::size(tiles); ++i) {
            ecomp::StatTileOptions o;
            // An unbounded parent gives an infinite width. The option is then left unset instead
            // of passing infinity on to the layout.
            if (std::isfinite(tile)) o.width = tile;
            o.height = kTileMinHeight;
            o.label = look.texts.lookup(kHeads[i].label_key);
            o.value = tiles[i].value;
            o.delta_text = tiles[i].badge;
            o.delta_tone = tiles[i].tone;
            o.footnote = tiles[i].detail;
            o.icon = kHeads[i].icon;
            (void)ecomp::show_stat_tile(row, o);
        }
    });
}

// The header row holds the buttons on the right and the headline on the left; the root cause and
// the next action follow below it as wrapped text.
void show_root_cause_card(gui::Ui& ui, const PageLook& look, const AppSnapshot& snapshot,
                          ViewState& draft, std::vector<Action>& actions) {
    ui.set_item_spacing({ui.item_spacing().x, 4.0F});
    const float width = ui.available_width();
    gui::UiBuilder header;
    header.max_rect = gui::Rect::from_min_size(ui.cursor(), {width, kHeaderRowHeight});
    header.layout = gui::Layout::left_to_right(gui::Align::Center);
    (void)ui.child(std::move(header), [&](gui::Ui& row) {
        gui::UiBuilder end;
        end.max_rect = row.max_rect();
        // Laid out from the right edge so that the buttons claim their width first. They vary in
        // number and in translated length, so the room for the headline is known only after they
        // are drawn.
        end.layout = gui::Layout::right_to_left(gui::Align::Center);
        (void)row.child(std::move(end), [&](gui::Ui& right) {
            show_overview_actions(right, look, snapshot, draft, actions);
            gui::UiBuilder rest;
            // Runs from the row's left edge to where the buttons stopped. If the row spans 0 to
            // 600 and the cursor stands at 400 after the buttons, the headline gets 0 to 400.
            rest.max_rect =
                gui::Rect{right.max_rect().min, {right.cursor().x, right.max_rect().max.y}};
            rest.layout = gui::Layout::left_to_right(gui::Align::Center);
            (void)right.child(std::move(rest), [&](gui::Ui& left) {
                show_verdict_headline(left, look, snapshot.diagnosis);
            });
        });
    });
    const std::string root_cause = fmt::format("{}: {}", look.texts.lookup(keys::ov_root_cause),
                                               snapshot.diagnosis.root_cause);
    (void)ui.label_styled(root_cause, kBodyFont, look.tokens.text_muted, gui::TextWrap::Wrap);
    const std::string fix = fmt::format("{}: {}", look.texts.lookup(keys::ov_next_action),
                                        snapshot.diagnosis.next_action);
    (void)ui.label_styled(fix, ecomp::heading_font_id(ui, 12.0F), look.tokens.text,
                          gui::TextWrap::Wrap);
}

// The caller's layout runs right to left, so the first button drawn here is the rightmost.
// Reordering the calls reorders the buttons on screen.
void show_overview_actions(gui::Ui& ui, const PageLook& look, const AppSnapshot& snapshot,
                           ViewState& draft, std::vector<Action>& actions) {
    ui.set_item_spacing({6.0F, ui.item_spacing().y});
    // Draws the button and tells whether it was clicked in this frame, so each call below is both
    // the drawing and the test.
    const auto button = [&](std::string_view key, ecomp::IconId icon,
                            ecomp::ButtonVariant variant) {
        ecomp::ButtonOptions o;
        o.label = look.texts.lookup(key);
        o.leading_icon = icon;
        o.variant = variant;
        o.size = ecomp::ControlSize::Small;
        return ecomp::show_button(ui, o).clicked;
    };
    if (button(keys::ov_copy_ai, 79, ecomp::ButtonVariant::Ghost)) {
        actions.emplace_back(act::CopyDiagnosticSummary{});
    }
    // The baseline is tested first: with none pinned, the short circuit keeps the button from
    // being drawn at all.
    if (snapshot.baseline != nullptr &&
        button(keys::cmp_open_short, 177, ecomp::ButtonVariant::Ghost)) {
        draft.active_modal = application::ActiveModal::Compare;
    }
    if (button(keys::ov_pin_a, 47, ecomp::ButtonVariant::Secondary)) {
        actions.emplace_back(act::PinBaseline{});
    }
    // No request means no button. The request is rebuilt on each draw from the session and the
    // form, and is moved into the action only on a click.
    if (auto request = watch_request(snapshot.session, draft)) {
        if (button(keys::wall_watch, 129, ecomp::ButtonVariant::Primary)) {
            actions.emplace_back(act::AddCamera{std::move(*request)});
        }
    }
}

void show_verdict_headline(gui::Ui& ui, const PageLook& look,
                           const diagnosis::DiagnosisSummary& diagnosis) {
    const std::string boundary = boundary_name(diagnosis.boundary);
    (void)ecomp::show_badge(ui, {boundary, verdict_tone(diagnosis.severity)});
    ui.add_space(4.0F);
    const gui::FontId font = ecomp::heading_font_id(ui, 14.5F);
    // The buttons may leave no room at all; the floor keeps a negative width out of the text
    // layout.
    const float room = std::max(ui.available_width(), 0.0F);
    const gui::Galley g = ui.ctx().layout(diagnosis.headline, font, gui::TextWrap::Elide, room);
    // The space is reserved even when the text is scrolled out of view, so positions do not shift
    // with scrolling; only the painting is skipped.
    const gui::Response r = ui.allocate_exact_size(g.size, gui::Sense::hover());
    if (ui.is_rect_visible(r.rect)) ui.painter().galley(r.rect.min, g, look.tokens.text);
    // Text painted by hand has no label widget behind it, so the entry is recorded here. It
    // carries the full headline even when the painted one is cut short.
    ui.record({r.id,
               gui::Role::Label,
               diagnosis.headline,
               std::nullopt,
               ui.is_enabled(),
               false,
               false,
               {},
               r.rect});
    // The tooltip appears only when the headline was shortened, since otherwise it would repeat
    // what is already readable.
    if (g.elided) ui.on_hover_text(r, diagnosis.headline);
}

}  // namespace ondrel::overview
