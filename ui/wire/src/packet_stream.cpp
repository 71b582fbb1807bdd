/*
 * Draws the packet card: a header row with a title and two mode chips, and below it either the
 * RTCP table or a split pane with the RTP table and the packet inspector. The chips and filters
 * hold no state of their own; they write straight into the ViewState draft. The body is drawn
 * after the header in the same call, so a click on a mode chip already decides which body appears.
 * A changed filter only edits draft.packet_query here, while the rows drawn come from the
 * snapshot.
 */
#include "ondrel/wire/packet_stream.hpp"

#include <array>

#include <fmt/format.h>

#include "layout_helpers.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/search_field.hpp"
#include "ondrel/ecomp/split_pane.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::wire {

namespace {

const gui::FontId kTitleFont{13.5F, gui::FontFamily::Proportional, {}};

struct FilterChip {
    domain::PacketFilter filter;
    std::string_view key;
};
// Right to left, so that they read All … Large from the left.
constexpr std::array<FilterChip, 4> kChipsRightToLeft = {{
    {domain::PacketFilter::Large, i18n::keys::wire_filter_large},
    {domain::PacketFilter::Markers, i18n::keys::wire_filter_marker},
    {domain::PacketFilter::Warnings, i18n::keys::wire_filter_warn},
    {domain::PacketFilter::All, i18n::keys::wire_filter_all},
}};

// Returns true when the chip was clicked in this call. The caller owns the state, so `selected`
// only sets how the chip looks and is not changed by the click.
bool show_chip(gui::Ui& ui, std::string_view label, bool selected) {
    ecomp::ButtonOptions chip;
    chip.label = label;
    chip.variant = ecomp::ButtonVariant::Ghost;
    chip.size = ecomp::ControlSize::Auto;
    chip.selected = selected;
    return ecomp::show_button(ui, chip).clicked;
}

}  // namespace

void show_packet_stream_card(gui::Ui& ui, const application::AppSnapshot& snapshot,
                             application::ViewState& draft) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    (void)ecomp::show_card(ui, band_card_options(std::nullopt), {}, [&](gui::Ui& body) {
        // Header row: title, the two mode chips, and the filters at the right end.
        show_control_row(body, [&](gui::Ui& row) {
            row.set_item_spacing({6.0F, row.item_spacing().y});
            (void)row.label_styled(texts.lookup(i18n::keys::wire_rtp_title), kTitleFont,
                                   tokens.text, gui::TextWrap::None);
            const std::string rtp = fmt::format("RTP ({})", snapshot.session.rtp_packets.size());
            const std::string rtcp = fmt::format("RTCP ({})", snapshot.session.rtcp_packets.size());
            if (show_chip(row, rtp, !draft.show_rtcp)) draft.show_rtcp = false;
            if (show_chip(row, rtcp, draft.show_rtcp)) draft.show_rtcp = true;
            // The filters belong to the RTP table alone. A click on the RTCP chip just above has
            // already set the flag, so they vanish in the same pass.
            if (!draft.show_rtcp) {
                gui::UiBuilder end;
                // The first widget added lands at the far right: the search field, then the chips
                // from Large leftwards to All.
                end.layout = gui::Layout::right_to_left(gui::Align::Center);
                (void)row.child(std::move(end),
                                [&](gui::Ui& filters) { show_packet_filters(filters, draft); });
            }
        });

        body.add_space(6.0F);
        // Measured after the header and the gap, so the metrics cover only the height that is left
        // for the body.
        const PacketBodyMetrics m = packet_body_metrics(body.available_size());
        if (draft.show_rtcp) {
            show_rtcp_packet_table(body, snapshot, m.body_height);
            return;
        }
        show_fixed_cell(body, {m.body_width, m.body_height}, [&](gui::Ui& block) {
            ecomp::SplitPaneOptions split;
            split.id = "rtsp-rtp-split";
            split.default_size = std::max(m.table_default_width, 48.0F);
            split.min_primary = 460.0F;
            split.min_secondary = 250.0F;
            ecomp::show_split_pane(
                block, split,
                [&](gui::Ui& pane) { show_rtp_packet_table(pane, snapshot, draft, m.body_height); },
                [&](gui::Ui& pane) {
                    show_packet_inspector(pane, snapshot, draft, m.body_height);
                });
        });
    });
}

void show_packet_filters(gui::Ui& ui, application::ViewState& draft) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    ui.set_item_spacing({5.0F, ui.item_spacing().y});
    // A reference, so the search text and the chosen filter land directly in the draft.
    domain::PacketTableQuery& query = draft.packet_query;
    ecomp::SearchFieldOptions search;
    search.width = 190.0F;
    search.id = gui::Id::from_text("rtsp-rtp-search");
    // The field gets a pointer to the draft's own string, so the text needs no copying back
    // afterwards.
    search.text = &query.query;
    search.placeholder = texts.lookup(i18n::keys::wire_search_hint);
    search.clear_label = "Clear search";
    search.size = ecomp::ControlSize::Auto;
    (void)ecomp::search_field(ui, search);
    for (const FilterChip& chip : kChipsRightToLeft) {
        // The look is decided before the click is known: the clicked chip lights up on the next
        // pass. Clicking the selected chip stores the same value again, so a filter cannot be
        // switched off, only replaced, with All as the neutral choice.
        if (show_chip(ui, texts.lookup(chip.key), query.filter == chip.filter)) {
            query.filter = chip.filter;
        }
    }
}

}  // namespace ondrel::wire
