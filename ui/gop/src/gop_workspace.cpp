/*
 * Lays out the tab as a scrolling page with the chart card on top and two cards of equal width
 * side by side below it. A session with an empty source is handed to the shared empty state and
 * nothing else is drawn. Otherwise the chart height is fixed first, the scroll area is opened with
 * its own style, and the page inside gets the caller's style back. The chart card is drawn before
 * the frame inspector and both use the same draft, so a frame clicked in the chart shows its
 * details in the same pass.
 */
#include "ondrel/gop/gop_workspace.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gop_views.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/empty_state/no_session_empty_state.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "zoom_window.hpp"

namespace ondrel::gop {
namespace {

constexpr float kPadX = 16.0F;
constexpr float kPadY = 10.0F;
constexpr float kColumnGap = 12.0F;
constexpr float kMinColumn = 260.0F;
constexpr float kLowerCardHeight = 312.0F;

// The ids 1, 2 and 3 used on this page must stay distinct, as they tell the cards apart.
ecomp::CardOptions card_options(std::uint64_t id) {
    ecomp::CardOptions o;
    o.id = id;
    o.bordered = true;
    o.size = ecomp::CardSize::Compact;
    o.corner_radius = 10;
    return o;
}

// The page inside the scroll area's padding.
void show_body(gui::Ui& ui, const ecomp::CatalogRef& texts, const model::StreamSession& session,
               float chart_height, application::ViewState& draft,
               std::vector<application::Action>& actions) {
    ui.set_item_spacing({ui.item_spacing().x, 10.0F});
    (void)ecomp::show_card(ui, card_options(1), {}, [&](gui::Ui& card) {
        show_gop_header(card, texts, session, chart_height, draft, actions);
    });

    // A width of 1000 gives columns of 494. Below 532, which is two minimum columns and the gap,
    // they stay at 260 and reach beyond the available width.
    const float column = std::max((ui.available_width() - kColumnGap) * 0.5F, kMinColumn);
    gui::UiBuilder row;
    row.layout = gui::Layout::left_to_right(gui::Align::Min);
    (void)ui.child(std::move(row), [&](gui::Ui& r) {
        r.set_item_spacing({kColumnGap, r.item_spacing().y});
        const auto show_column = [&](std::uint64_t id, auto&& body) {
            gui::UiBuilder c;
            c.layout = gui::Layout::top_down(gui::Align::Min);
            // The cursor is read anew for each column, so the second one starts where the row
            // stands after the first.
            c.max_rect = gui::Rect::from_min_size(r.cursor(), {column, kLowerCardHeight});
            (void)r.child(std::move(c), [&](gui::Ui& col) {
                const ecomp::CardOptions o =
                    card_options(id).with_width(column).with_min_height(kLowerCardHeight);
                (void)ecomp::show_card(col, o, {}, body);
            });
        };
        show_column(2, [&](gui::Ui& card) { show_codec_spec_card(card, texts, session); });
        show_column(3, [&](gui::Ui& card) { show_frame_inspector(card, texts, session, draft); });
    });
}

}  // namespace

void show_gop_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                        application::ViewState& draft, std::vector<application::Action>& actions) {
    const model::StreamSession& session = snapshot.session;
    if (session.source.is<model::ProbeSource::Empty>()) {
        empty_state::show_no_session_empty_state(ui, snapshot, draft, actions);
        return;
    }
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    // Measured before the scroll area is opened, so the chart follows the visible height and not
    // the length of the page.
    const float chart_height = gop_chart_height(ui.available_size().y);

    // Holding the pointer keeps the caller's style alive while the scroll style replaces it on ui.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);
    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text("rtsp-gop-scroll");
    options.max_height = ui.available_size().y;
    options.min_height = 64.0F;
    options.shrink_to_content = false;
    (void)ecomp::show_measured_scroll(ui, options, [&](gui::Ui& inner, gui::Rect) {
        const gui::Rect area = inner.max_rect();
        gui::UiBuilder padded;
        padded.layout = gui::Layout::top_down(gui::Align::Min);
        // The max calls keep the rectangle from turning inside out in a tiny area: with a width of
        // 20 the right edge would fall left of the padded left edge, so it is set equal to it.
        padded.max_rect = gui::Rect{{area.min.x + kPadX, area.min.y + kPadY},
                                    {std::max(area.max.x - kPadX, area.min.x + kPadX),
                                     std::max(area.max.y - kPadY, area.min.y + kPadY)}};
        const gui::Response body = inner.child(std::move(padded), [&](gui::Ui& page) {
            page.set_style(saved);
            show_body(page, texts, session, chart_height, draft, actions);
        });
        // The padding below the page counts in its height.
        inner.expand_to_include(
            gui::Rect{body.rect.min, {body.rect.max.x, body.rect.max.y + kPadY}});
    });
    // Without this, whatever the caller draws next in ui would keep the scroll style.
    ui.set_style(saved);
}

}  // namespace ondrel::gop
