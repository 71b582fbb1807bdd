#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/packets.hpp"

namespace ondrel::wire {

// The sizes of the packet card's body, from the space below its header.
struct PacketBodyMetrics {
    float body_height = 176.0F;
    float body_width = 640.0F;
    float table_default_width = 480.0F;
    float rtp_table_height = 141.0F;   // at most
    float rtcp_table_height = 140.0F;  // at most
    float inspector_height = 164.0F;   // exactly
    bool operator==(const PacketBodyMetrics&) const = default;
};
[[nodiscard]] PacketBodyMetrics packet_body_metrics(gui::Vec2 available);

// The sort a click on RTP header `column` asks for; none for the columns
// that do not sort.
[[nodiscard]] std::optional<domain::PacketSortColumn> sort_for_header(std::size_t column);
// The header that shows the sort state of `sort`.
[[nodiscard]] std::size_t header_for_sort(domain::PacketSortColumn sort);
// The table's sort state for the query.
[[nodiscard]] ecomp::TableSort table_sort(const domain::PacketTableQuery& query);
// Takes a header click the table reported into the query; other columns and
// frames without a click change nothing.
void apply_header_click(domain::PacketTableQuery& query, ecomp::TableSort request);

// "0x" and eight lower-case hexadecimal digits.
[[nodiscard]] std::string ssrc_text(std::uint32_t ssrc);
// The nine RTP cells, in column order.
[[nodiscard]] std::array<std::string, 9> rtp_packet_cells(const model::RtpPacketRecord& packet);
// The five RTCP cells, in column order.
[[nodiscard]] std::array<std::string, 5> rtcp_packet_cells(const model::RtcpPacketRecord& packet);
// The inspector's eight values, in row order.
[[nodiscard]] std::array<std::string, 8> inspector_values(const model::RtpPacketRecord& packet);

// The packet the inspector shows: the selected id among all packets, else
// the first visible row's packet. Rows outside the packets are passed over.
[[nodiscard]] const model::RtpPacketRecord* inspected_packet(
    std::span<const model::RtpPacketRecord> packets, std::span<const std::uint64_t> rows,
    const std::optional<std::string>& selected);
// The position in `rows` of the selected packet; none when it is not shown.
[[nodiscard]] std::optional<std::size_t> selected_row_position(
    std::span<const model::RtpPacketRecord> packets, std::span<const std::uint64_t> rows,
    const std::optional<std::string>& selected);

// The card below the top band: RTP or RTCP chips, the filters, and the table
// with its inspector.
void show_packet_stream_card(gui::Ui& ui, const application::AppSnapshot& snapshot,
                             application::ViewState& draft);
// The filter chips and the search field, which edit the draft's query.
void show_packet_filters(gui::Ui& ui, application::ViewState& draft);
// The visible RTP rows; header and row clicks edit the draft.
void show_rtp_packet_table(gui::Ui& ui, const application::AppSnapshot& snapshot,
                           application::ViewState& draft, float body_height);
// The nine cells of one packet row.
void draw_rtp_packet_row(ecomp::TableRow& row, const model::RtpPacketRecord& packet,
                         const ecomp::ThemeTokens& tokens,
                         const analysis::AnalysisPalette& palette);
// Every RTCP packet in session order; it changes nothing.
void show_rtcp_packet_table(gui::Ui& ui, const application::AppSnapshot& snapshot,
                            float body_height);
// The headers of one packet, exactly `max(body_height − 12, 140)` high.
void show_packet_inspector(gui::Ui& ui, const application::AppSnapshot& snapshot,
                           const application::ViewState& draft, float body_height);

}  // namespace ondrel::wire
