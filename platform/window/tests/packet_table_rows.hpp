/*
 * Gives the table tests one definition of the RTP packet table: its columns, the text of each cell
 * and the painting of a row. The painting uses the same strings that rtp_packet_cells returns, so
 * a test can compare the painted texts with them. Columns, texts and painted cells match by
 * position alone, so a change in the order of one has to be made in all three.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/model/packets.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::window::testing {

// The RTP packet table's columns, with their English titles.
inline const std::vector<ecomp::ColumnSpec> kRtpPacketColumns = {
    {"#", ecomp::FixedWidth{68}, true, ecomp::ColumnAlign::Right},
    {"Offset", ecomp::FixedWidth{96}, true, ecomp::ColumnAlign::Right},
    {"Seq", ecomp::FixedWidth{74}, true, ecomp::ColumnAlign::Right},
    {"RTP TS", ecomp::FixedWidth{102}, true, ecomp::ColumnAlign::Right},
    {"PT", ecomp::FixedWidth{58}},
    {"SSRC", ecomp::FixedWidth{104}},
    {"Size", ecomp::FixedWidth{82}, true, ecomp::ColumnAlign::Right},
    {"M", ecomp::FixedWidth{42}, false, ecomp::ColumnAlign::Center},
    {"Continuity", ecomp::FlexWidth{1, 120}},
};

// The nine texts of one packet row, in column order.
inline std::array<std::string, 9> rtp_packet_cells(const model::RtpPacketRecord& p) {
    // An ssrc of 0x1a2b becomes "0x00001a2b", padded to eight digits, and payload type 96 becomes
    // "PT96". A packet without a warning reads "OK".
    return {fmt::format("#{}", p.seq_index),
            fmt::format("+{}ms", text::format_fixed(p.offset_ms, 1)),
            std::to_string(p.sequence),
            std::to_string(p.rtp_timestamp),
            fmt::format("PT{}", p.payload_type),
            fmt::format("0x{:08x}", p.ssrc),
            fmt::format("{} B", p.payload_size),
            p.marker ? "M" : "·",
            p.warning.value_or("OK")};
}

// One packet row as the packet table fills it: plain mono cells for the
// offset, timestamp and size, small coloured labels for the rest.
inline void draw_rtp_packet_row(ecomp::TableRow& row, const model::RtpPacketRecord& p,
                                const ecomp::ThemeTokens& k) {
    const auto cells = rtp_packet_cells(p);
    // Text too wide for its column is cut short with an ellipsis, so a painted cell may hold less
    // than its string.
    const auto label = [&](const std::string& text, float size, gui::Color32 colour) {
        (void)row.cell([&](gui::Ui& cell) {
            (void)cell.label_styled(text, {size, gui::FontFamily::Monospace, {}}, colour,
                                    gui::TextWrap::Elide);
        });
    };
    label(cells[0], 11.0F, k.text_muted);
    row.mono_cell(cells[1]);
    label(cells[2], 11.5F, k.accent_strong);
    row.mono_cell(cells[3]);
    label(cells[4], 11.0F, k.text_muted);
    label(cells[5], 11.0F, k.text_muted);
    row.mono_cell(cells[6]);
    // The last two colours follow the packet's own fields and not the cell texts, so rewording a
    // cell leaves its colour alone.
    label(cells[7], 11.0F, p.marker ? k.warning : k.text_muted);
    label(cells[8], 11.0F, p.warning ? k.danger : k.success);
}

}  // namespace ondrel::window::testing
