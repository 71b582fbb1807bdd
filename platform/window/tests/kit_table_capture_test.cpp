/*
 * Imports recorded RTP sessions, draws their packets in the packet table through a test harness
 * and compares the painted texts with those the packets should give. CaptureTable ties the steps
 * together: sort fills the row order, frame draws the rows through it, texts reads back what was
 * painted and cells_of builds what is expected from the same order. The output and the painted
 * texts describe the last frame drawn, so a test has to call frame after a change and before its
 * checks.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/capture/capture_import.hpp"
#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "packet_table_rows.hpp"

namespace ondrel::window {
namespace {

using testing::kRtpPacketColumns;
using testing::rtp_packet_cells;

// A captured session's RTP rows in the packet table, as the Wire view would
// show them: `order` holds positions into the session's packets.
struct CaptureTable {
    gui::testing::Harness h;
    model::StreamSession session;
    std::vector<std::uint64_t> order;
    ecomp::DataTableOptions options;
    ecomp::TableOutput out;
    ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();

    explicit CaptureTable(std::string_view file) {
        auto imported = capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/" +
                                                     std::string(file));
        // A constructor cannot use the ASSERT macros, which return from the function. After a
        // failed import the session stays empty and the test stops at its own check for more than
        // 100 packets.
        EXPECT_TRUE(imported) << imported.error();
        if (imported) session = std::move(*imported);
        h.screen = {1000, 800};
        options.id = gui::Id::from_text("rtsp-rtp-datatable");
        options.columns = kRtpPacketColumns;
        options.row_height = 24;
        options.max_height = 320;
        // Comes after the import because it reads the session's packets; without it the table
        // would have no rows.
        sort(domain::PacketTableQuery{});
    }
    // Rebuilds only the row order and leaves the packets where they are. The sort shown by the
    // table is set apart from this, in options.sort.
    void sort(const domain::PacketTableQuery& query) {
        order = domain::filter_packet_rows(session.rtp_packets, query);
    }
    void frame() {
        h.frame([&](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            out = ecomp::show_table_body(
                options, ui, order.size(), [&](std::size_t i, ecomp::TableRow& row) {
                    testing::draw_rtp_packet_row(row, session.rtp_packets[order[i]], tokens);
                });
        });
    }
    // Every text painted in the frame, in paint order.
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> all;
        const gui::ShapeLog& log = h.ctx.shape_log();
        for (const auto index : log.paint_order()) {
            for (const auto& clipped : log.layers()[index].shapes) {
                // Shapes of other kinds are passed over, so fills and lines do not disturb the
                // count of texts.
                if (const auto* t = std::get_if<gui::TextShape>(&clipped.shape)) {
                    all.emplace_back(log.text(t->text));
                }
            }
        }
        return all;
    }
    // The texts the rows first..end of the table should show.
    [[nodiscard]] std::vector<std::string> cells_of(std::size_t first, std::size_t end) const {
        // The range leaves out its end: cells_of(0, 14) gives 14 rows of nine cells, 126 texts.
        std::vector<std::string> want;
        for (std::size_t i = first; i < end; ++i) {
            for (auto& cell : rtp_packet_cells(session.rtp_packets[order[i]])) {
                // The array is a temporary that the loop keeps alive, so its strings can be moved
                // out.
                want.push_back(std::move(cell));
            }
        }
        return want;
    }
};

// Equal, or cut to fit its cell and ended with "…".
bool shows(std::string_view painted, std::string_view text) {
    // The character takes three bytes in UTF-8, so its size, not 1, is cut off before the prefix
    // is compared. "Contin…" thus shows "Continuity".
    constexpr std::string_view kEllipsis = "…";
    if (painted == text) return true;
    if (!painted.ends_with(kEllipsis)) return false;
    return text.starts_with(painted.substr(0, painted.size() - kEllipsis.size()));
}

// Compares the end of the painted texts with what is wanted and ignores what comes before. With
// nine titles and 126 cells painted and only the cells wanted, the first nine are skipped.
void expect_tail(const std::vector<std::string>& painted, const std::vector<std::string>& want) {
    // Has to come first, since the unsigned subtraction below would wrap if fewer texts were
    // painted than wanted.
    ASSERT_GE(painted.size(), want.size());
    const std::size_t skip = painted.size() - want.size();
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(shows(painted[skip + i], want[i]))
            << "cell " << i << ": painted " << painted[skip + i] << ", want " << want[i];
    }
}

TEST(KitTableCapture, ImportedRtpRowsFillTheColumns) {
    CaptureTable t("h264-udp-loss.pcap");
    ASSERT_GT(t.session.rtp_packets.size(), 100U);
    t.frame();
    t.frame();
    // The header's titles, then the packets in view, nine cells each: the
    // fifteenth row is laid out but lies below the viewport, so it paints nothing.
    EXPECT_EQ(t.out.first_visible_row, 0U);
    EXPECT_EQ(t.out.visible_end, 15U);
    std::vector<std::string> want;
    for (const auto& c : kRtpPacketColumns) want.emplace_back(c.title);
    const auto rows = t.cells_of(0, 14);
    want.insert(want.end(), rows.begin(), rows.end());
    const auto painted = t.texts();
    // With equal counts expect_tail skips nothing, so the whole frame is compared, titles
    // included.
    EXPECT_EQ(painted.size(), want.size());
    expect_tail(painted, want);
    EXPECT_EQ(painted.front(), "#");

    // Scrolled down to the first packet after a gap: its warning shows in the
    // continuity column.
    const auto& packets = t.session.rtp_packets;
    const auto lossy = std::find_if(packets.begin(), packets.end(),
                                    [](const model::RtpPacketRecord& p) { return p.warning; });
    ASSERT_NE(lossy, packets.end()) << "the capture has four packets deleted";
    // Found among the packets but used below as a row number, which holds as long as the default
    // query keeps the packets in their order.
    const auto k = static_cast<std::size_t>(lossy - packets.begin());
    // Enough rows must follow for row k to reach the top of the view, and for cells_of(k, k + 14)
    // to stay within the order.
    ASSERT_LT(k + 15, packets.size());
    t.h.move({300, 200});
    // One row is 24 points high and a negative y scrolls down, so k = 40 would need -960.
    t.h.pending.emplace_back(gui::WheelEvent{{0, -24.0F * static_cast<float>(k)}, {}});
    t.frame();
    EXPECT_EQ(t.out.first_visible_row, k);
    const auto scrolled = t.texts();
    const auto first_row = t.cells_of(k, k + 1);
    EXPECT_NE(first_row.back(), "OK");
    expect_tail(scrolled, t.cells_of(k, k + 14));
}

TEST(KitTableCapture, FollowingShowsTheLastPacketsAndSortedRowsFollowTheOrder) {
    CaptureTable t("h264-tcp-interleaved.pcap");
    const std::size_t n = t.session.rtp_packets.size();
    ASSERT_GT(n, 100U);
    t.options.auto_follow = true;
    t.frame();
    t.frame();
    EXPECT_EQ(t.out.visible_end, n);
    EXPECT_EQ(t.out.first_visible_row, n - 15);
    expect_tail(t.texts(), t.cells_of(n - 14, n));  // row n − 15 lies above the viewport
    // Row labels count from one, so the row at index n - 1 is called "Row n".
    const std::string last = "Row " + std::to_string(n);
    bool labelled = false;
    const auto& log = t.h.ctx.accessibility();
    for (const auto& node : log.nodes()) labelled |= log.text(node.label) == last;
    EXPECT_TRUE(labelled);

    // Sorted by sequence number, highest first, with the top row selected.
    CaptureTable top("h264-tcp-interleaved.pcap");
    domain::PacketTableQuery query;
    query.sort = domain::PacketSortColumn::Sequence;
    query.descending = true;
    top.sort(query);
    // Has to agree with the query by hand: the query orders the rows, while this names column 2,
    // "Seq", to the table.
    top.options.sort = {2, ecomp::SortDirection::Descending};
    top.options.selected_row = 0;
    top.frame();
    top.frame();
    EXPECT_EQ(top.out.first_visible_row, 0U);
    expect_tail(top.texts(), top.cells_of(0, 14));
    const auto& packets = top.session.rtp_packets;
    for (std::size_t i = 1; i < 15; ++i) {
        // Equal neighbours are allowed, as two packets may carry the same sequence number.
        EXPECT_GE(packets[top.order[i - 1]].sequence, packets[top.order[i]].sequence);
    }
    const auto& nodes = top.h.ctx.accessibility();
    for (const auto& node : nodes.nodes()) {
        if (nodes.text(node.label) == "Row 1") {
            EXPECT_EQ(node.selected, std::optional<bool>(true));
        }
    }
}

}  // namespace
}  // namespace ondrel::window
