/*
 * Draws the two packet tables from the snapshot. Both build their columns and shared options
 * first, then hand the table a callback that formats and draws one row at a time. The RTP table
 * goes through the index list in snapshot.packet_rows and writes sort and selection changes back
 * into the draft once the table is drawn. The RTCP table is read-only and shows its packets in
 * stored order. In both, the order of the columns must match the order in which the row code emits
 * its cells.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/wire/packet_stream.hpp"

namespace ondrel::wire {

namespace {

const gui::FontId kSmallMono{11.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kSeqFont{11.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kRtcpTypeFont{11.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kSummaryFont{11.5F, gui::FontFamily::Proportional, {}};
constexpr float kRowHeight = 24.0F;

// Draws one styled cell and drops the response. Text that is too long is elided unless the caller
// passes another wrap mode.
void label_cell(ecomp::TableRow& row, std::string_view text, const gui::FontId& font,
                gui::Color32 colour, gui::TextWrap wrap = gui::TextWrap::Elide) {
    (void)row.cell([&](gui::Ui& cell) { (void)cell.label_styled(text, font, colour, wrap); });
}

// The nine columns line up by position with the array from rtp_packet_cells: moving one here means
// moving its cell there and in draw_rtp_packet_row too.
std::array<ecomp::ColumnSpec, 9> rtp_columns(const ecomp::CatalogRef& texts) {
    using ecomp::ColumnAlign;
    using ecomp::FixedWidth;
    namespace keys = i18n::keys;
    // The eight fixed widths add up to 626, and only the continuity column is flexible, so it is
    // the one that takes up changes in the table's width.
    return {{{"#", FixedWidth{68}, true, ColumnAlign::Right},
             {texts.lookup(keys::wire_col_offset), FixedWidth{96}, true, ColumnAlign::Right},
             {texts.lookup(keys::wire_col_seq), FixedWidth{74}, true, ColumnAlign::Right},
             {texts.lookup(keys::wire_col_rtp_ts), FixedWidth{102}, true, ColumnAlign::Right},
             {"PT", FixedWidth{58}, false, ColumnAlign::Left},
             {"SSRC", FixedWidth{104}, false, ColumnAlign::Left},
             {texts.lookup(keys::wire_col_size), FixedWidth{82}, true, ColumnAlign::Right},
             {"M", FixedWidth{42}, false, ColumnAlign::Center},
             {texts.lookup(keys::wire_col_continuity), ecomp::FlexWidth{1, 120}, false,
              ColumnAlign::Left}}};
}

// The five columns follow the order of rtcp_packet_cells. The fixed ones add up to 492 and the
// summary column is flexible.
std::array<ecomp::ColumnSpec, 5> rtcp_columns(const ecomp::CatalogRef& texts) {
    using ecomp::ColumnAlign;
    using ecomp::FixedWidth;
    namespace keys = i18n::keys;
    return {{{texts.lookup(keys::wire_col_offset), FixedWidth{100}, false, ColumnAlign::Right},
             {"PT", FixedWidth{72}, false, ColumnAlign::Left},
             {texts.lookup(keys::wire_col_type), FixedWidth{200}, false, ColumnAlign::Left},
             {"SSRC", FixedWidth{120}, false, ColumnAlign::Left},
             {texts.lookup(keys::wire_col_summary), ecomp::FlexWidth{1, 200}, false,
              ColumnAlign::Left}}};
}

// What both packet tables share: 24-point rows, a body at most
// `body_height − below` high (320 when that is not a number), following the
// end while a probe runs.
ecomp::DataTableOptions packet_table_options(std::string_view id, float body_height, float below,
                                             bool probe_running, std::string_view empty_title,
                                             std::string_view empty_message) {
    ecomp::DataTableOptions o;
    o.id = gui::Id::from_text(id);
    o.row_height = kRowHeight;
    // The height never drops below 120. With `below` at 35, a body of 400 gives 365, while a body
    // of 100 would give 65 and is raised to 120. An infinite height takes the 320 branch as well,
    // since it would otherwise leave the table without a limit.
    o.max_height = std::isfinite(body_height) ? std::max(body_height - below, 120.0F) : 320.0F;
    o.auto_follow = probe_running;
    o.empty_title = empty_title;
    o.empty_message = empty_message;
    return o;
}

}  // namespace

// Emits exactly nine cells from left to right. The row has no column index, so skipping or
// swapping a call would shift the later cells under the wrong headers.
void draw_rtp_packet_row(ecomp::TableRow& row, const model::RtpPacketRecord& packet,
                         const ecomp::ThemeTokens& tokens,
                         const analysis::AnalysisPalette& palette) {
    const std::array<std::string, 9> cells = rtp_packet_cells(packet);
    label_cell(row, cells[0], kSmallMono, tokens.text_muted);
    row.mono_cell(cells[1]);
    label_cell(row, cells[2], kSeqFont, tokens.accent_strong);
    row.mono_cell(cells[3]);
    label_cell(row, cells[4], kSmallMono, tokens.text_muted);
    label_cell(row, cells[5], kSmallMono, tokens.text_muted);
    row.mono_cell(cells[6]);
    // A packet with the marker set stands out in amber. This cell is not elided, so its short text
    // stays whole in the narrow column.
    label_cell(row, cells[7], kSmallMono, packet.marker ? palette.amber : tokens.text_muted,
               gui::TextWrap::None);
    // The continuity text is red for a packet with a warning and emerald otherwise.
    label_cell(row, cells[8], kSmallMono, packet.warning ? palette.red : palette.emerald);
}

void show_rtp_packet_table(gui::Ui& ui, const application::AppSnapshot& snapshot,
                           application::ViewState& draft, float body_height) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    const auto& packets = snapshot.session.rtp_packets;
    // Positions in `packets`, in display order. With rows {5, 2} the table has two rows: row 0
    // shows packets[5] and row 1 shows packets[2].
    const std::span<const std::uint64_t> rows = snapshot.packet_rows;
    const std::array<ecomp::ColumnSpec, 9> columns = rtp_columns(texts);

    ecomp::DataTableOptions o =
        packet_table_options("rtsp-rtp-datatable", body_height, 35.0F, snapshot.probe_running,
                             texts.lookup(i18n::keys::wire_rtp_empty_title),
                             texts.lookup(i18n::keys::wire_rtp_empty_desc));
    o.columns = columns;
    // The draft remembers a packet by id, not by row, so its position is looked up again on each
    // call and the selection can follow the packet when the list is filtered or sorted anew.
    o.selected_row = selected_row_position(packets, rows, draft.selected_packet);
    o.sort = table_sort(draft.packet_query);
    const ecomp::TableOutput out =
        ecomp::show_table_body_within(o, ui, rows.size(), [&](std::size_t i, ecomp::TableRow& row) {
            // A row past the packets (a stale list) draws nothing.
            if (i < rows.size() && rows[i] < packets.size()) {
                // Two steps of lookup: the table row gives the index, the index gives the packet.
                // Both bounds were checked just above because the two containers can differ in
                // age.
                draw_rtp_packet_row(row, packets[rows[i]], tokens, palette);
            }
        });

    // Applied after drawing, so a header click changes the query in the draft but not the rows of
    // this pass, which were taken from the snapshot.
    apply_header_click(draft.packet_query, out.sort_request);
    // Whatever row the table reports, only one inside the list selects.
    if (out.selected_row && *out.selected_row < rows.size() &&
        rows[*out.selected_row] < packets.size()) {
        // Stores the packet's id. When no row is reported, the earlier selection stays as it was.
        draft.selected_packet = packets[rows[*out.selected_row]].id;
    }
}

// No index list, selection or sort is involved here, so the table's output is discarded and the
// draft is not needed.
void show_rtcp_packet_table(gui::Ui& ui, const application::AppSnapshot& snapshot,
                            float body_height) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const auto& packets = snapshot.session.rtcp_packets;
    const std::array<ecomp::ColumnSpec, 5> columns = rtcp_columns(texts);

    ecomp::DataTableOptions o =
        packet_table_options("rtsp-rtcp-datatable", body_height, 36.0F, snapshot.probe_running,
                             texts.lookup(i18n::keys::wire_rtcp_empty_title),
                             texts.lookup(i18n::keys::wire_rtcp_empty_desc));
    o.columns = columns;
    (void)ecomp::show_table_body_within(
        o, ui, packets.size(), [&](std::size_t i, ecomp::TableRow& row) {
            // The row count given to the table is packets.size(), so the table index is the packet
            // index.
            const model::RtcpPacketRecord& packet = packets[i];
            const std::array<std::string, 5> cells = rtcp_packet_cells(packet);
            row.mono_cell(cells[0]);
            label_cell(row, cells[1], kRtcpTypeFont, tokens.accent_strong);
            row.text_cell(cells[2]);
            row.mono_cell(cells[3]);
            // Only the summary changes colour on a warning; the other cells keep their usual look.
            label_cell(row, cells[4], kSummaryFont, packet.warning ? tokens.danger : tokens.text);
        });
}

}  // namespace ondrel::wire
