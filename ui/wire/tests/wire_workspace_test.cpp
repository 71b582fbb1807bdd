// The Wire & RTP workspace through the real application: edits made in one
// frame become rows at the commit and show in the next.
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/gui/shape.hpp"
#include "wire_fixture.hpp"

namespace ondrel::wire::testing {
namespace {

using domain::PacketFilter;
using domain::PacketSortColumn;
using gui::Role;

// Runs the workspace on the example session and checks both sides of each action: the state in
// app->view and app->packet_rows, and the widgets recorded in the accessibility log. Input changes
// the view, the application's commit refilters the rows and may move the selection, and the
// following frame draws the result. The click helper already runs both frames, so its effects can
// be checked at once. Typed text and direct changes to the application need a frame or settle
// first. The last test drives its own first frames and also reads the painted shapes.
constexpr std::string_view kSearch = "Filter seq, SSRC, PT, warning...";

// Gives each test an application that has already drawn the example session, so find works from
// the first line.
class WireWorkspace : public WireFixture {
  protected:
    void SetUp() override {
        WireFixture::SetUp();
        start_wire();
        app->apply_session(diagnosis::build_example_session());
        settle();
    }
    // Computes the expected rows by running the domain filter on the whole session. Comparing with
    // it proves that the application applied the current query, not that the filter itself is
    // right.
    std::vector<std::uint64_t> rows_for(const domain::PacketTableQuery& q) const {
        return domain::filter_packet_rows(app->session.rtp_packets, q);
    }
};

TEST_F(WireWorkspace, EmptySessionShowsOnlyTheNoSessionCard) {
    app->apply_session(model::StreamSession::empty());
    settle();
    EXPECT_NE(find("No Stream Probe Loaded Yet"), nullptr);
    EXPECT_EQ(find(kSearch), nullptr);
    EXPECT_EQ(find("Re-Probe with UA"), nullptr);
}

TEST_F(WireWorkspace, SessionWithoutTracksMessagesOrPacketsShowsEachEmptyText) {
    // Starts from a full session and clears only the four lists, because a wholly empty one would
    // show the no-session card in place of these texts.
    model::StreamSession s = diagnosis::build_example_session();
    s.sdp_tracks.clear();
    s.messages.clear();
    s.rtp_packets.clear();
    s.rtcp_packets.clear();
    app->apply_session(std::move(s));
    settle();
    for (const std::string_view text :
         {"No SDP media tracks parsed yet.", "No RTSP wire messages captured.",
          "No RTP packets match", "Select an RTP packet row to inspect headers.", "RTP (0)"}) {
        EXPECT_NE(find(text), nullptr) << text;
    }
    // The text for missing RTCP reports is looked up only after switching modes, since RTP mode
    // lists RTP packets.
    click("RTCP (0)", Role::Button);
    EXPECT_NE(find("No RTCP reports captured"), nullptr);
}

TEST_F(WireWorkspace, SearchTextFiltersTheRowsOnTheNextFrame) {
    const std::size_t all = app->session.rtp_packets.size();
    // Also makes the read of the third packet below valid.
    ASSERT_GT(all, 3U);
    // Only the rows in view are drawn.
    EXPECT_GT(count(Role::ListItem, "Row "), 0U);
    EXPECT_LT(count(Role::ListItem, "Row "), all);
    const std::string needle = std::to_string(app->session.rtp_packets[2].sequence);

    // The click gives the search field the focus; without it the typed text would have nowhere to
    // go.
    click(kSearch, Role::TextInput);
    h->text(needle);
    frame();  // typed: the draft holds it, the commit refilters
    EXPECT_EQ(app->view.packet_query.query, needle);
    const std::vector<std::uint64_t> expected = rows_for(app->view.packet_query);
    EXPECT_EQ(app->packet_rows, expected);
    ASSERT_FALSE(expected.empty());
    // The needle must drop some rows, or an ignored filter would pass as well.
    EXPECT_LT(expected.size(), all);
    frame();
    // This equality holds only while the filtered rows all fit in view, since rows outside it are
    // not drawn.
    EXPECT_EQ(count(Role::ListItem, "Row "), expected.size());

    // Text that no packet holds, regular-expression characters and all.
    h->text(".*[(\\");
    frame();
    frame();
    EXPECT_TRUE(app->packet_rows.empty());
    EXPECT_EQ(count(Role::ListItem, "Row "), 0U);
    EXPECT_NE(find("No RTP packets match"), nullptr);
    // The chips still count every packet.
    EXPECT_NE(find("RTP (" + std::to_string(all) + ")"), nullptr);
    EXPECT_NE(find("Select an RTP packet row to inspect headers."), nullptr);

    // A query of ten thousand digits must pass through the field and the filter and simply match
    // nothing.
    h->text(std::string(10000, '9'));
    frame();
    frame();
    EXPECT_TRUE(app->packet_rows.empty());
}

TEST_F(WireWorkspace, FilterThatHidesTheSelectedPacketMovesTheSelection) {
    const auto& packets = app->session.rtp_packets;
    // Looks for a packet without the marker, because the marker filter used below has to hide it.
    std::size_t plain = 1;  // not the first row, which is selected already
    while (plain < packets.size() && packets[plain].marker) ++plain;
    ASSERT_LT(plain, packets.size());
    // Row labels count from 1 while packets count from 0, so index 1 is "Row 2". This relies on
    // the rows still being in session order.
    click("Row " + std::to_string(plain + 1), Role::ListItem);
    ASSERT_EQ(app->view.selected_packet, packets[plain].id);
    EXPECT_NE(find("Seq " + std::to_string(packets[plain].sequence)), nullptr);

    click("Frame End (M)", Role::Button);
    EXPECT_EQ(app->view.packet_query.filter, PacketFilter::Markers);
    ASSERT_FALSE(app->packet_rows.empty());
    const auto& first = packets[app->packet_rows.front()];
    EXPECT_TRUE(first.marker);
    // The hidden packet cannot stay selected, so the selection moves to the first row that is
    // left, and the inspector follows it.
    EXPECT_EQ(app->view.selected_packet, first.id);
    EXPECT_NE(find("MARKER (AU END)"), nullptr);
    EXPECT_NE(find("Seq " + std::to_string(first.sequence)), nullptr);
}

TEST_F(WireWorkspace, HeaderClicksSortAndFlip) {
    struct Step {
        std::string_view header;
        PacketSortColumn sort;
        bool descending;
    };
    // The steps build on one another: a new column starts ascending and a second click on it flips
    // the direction. PT, SSRC, M and Continuity have no sort key, so four clicks in a row leave
    // Size ascending.
    const Step steps[] = {
        {"Seq", PacketSortColumn::Sequence, false},
        {"Seq", PacketSortColumn::Sequence, true},
        {"Size", PacketSortColumn::Size, false},
        {"PT", PacketSortColumn::Size, false},
        {"SSRC", PacketSortColumn::Size, false},
        {"M", PacketSortColumn::Size, false},
        {"Continuity", PacketSortColumn::Size, false},
        {"RTP TS", PacketSortColumn::RtpTimestamp, false},
        {"Offset", PacketSortColumn::Offset, false},
        {"Offset", PacketSortColumn::Offset, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.header);
        // No role is given, so find takes the last widget whose label is exactly this text.
        click(s.header);
        EXPECT_EQ(app->view.packet_query.sort, s.sort);
        EXPECT_EQ(app->view.packet_query.descending, s.descending);
        EXPECT_EQ(app->packet_rows, rows_for(app->view.packet_query));
    }
}

TEST_F(WireWorkspace, RtcpModeHidesTheFiltersAndTheInspector) {
    EXPECT_NE(find("All", Role::Button), nullptr);
    EXPECT_NE(find("Selected RTP Packet"), nullptr);
    // The button's label contains the packet count, so it has to be built from the session.
    const std::string rtcp = "RTCP (" + std::to_string(app->session.rtcp_packets.size()) + ")";
    click(rtcp, Role::Button);
    EXPECT_TRUE(app->view.show_rtcp);
    EXPECT_EQ(find("All", Role::Button), nullptr);
    EXPECT_EQ(find(kSearch), nullptr);
    EXPECT_EQ(find("Selected RTP Packet"), nullptr);
    EXPECT_NE(find("Summary"), nullptr);
    // All the RTCP rows of the example fit in view, so here the drawn count equals the full count,
    // unlike the RTP table's.
    EXPECT_EQ(count(Role::ListItem, "Row "), app->session.rtcp_packets.size());

    click("RTP (" + std::to_string(app->session.rtp_packets.size()) + ")", Role::Button);
    EXPECT_FALSE(app->view.show_rtcp);
    EXPECT_NE(find(kSearch), nullptr);
}

TEST_F(WireWorkspace, MessageRowClickSelectsItsMessage) {
    const gui::AccessNode* row = find("200 OK · DESCRIBE", Role::ListItem);
    ASSERT_NE(row, nullptr);
    // The row must report a selection state that is off; a widget with no such state would hold an
    // empty optional and fail.
    EXPECT_EQ(row->selected, std::optional<bool>(false));
    click("200 OK · DESCRIBE", Role::ListItem);
    EXPECT_EQ(app->view.selected_message, "rtsp-6");
    // Looks the row up again, because the earlier pointer belongs to the log of a frame drawn
    // before the click.
    EXPECT_EQ(find("200 OK · DESCRIBE", Role::ListItem)->selected, std::optional<bool>(true));

    // An id the session lacks highlights nothing.
    app->view.selected_message = "rtsp-404";
    settle(1);
    const gui::AccessibilityLog& log = h->ctx.accessibility();
    for (const gui::AccessNode& n : log.nodes()) {
        // Message rows and packet rows share the ListItem role; the "Row " prefix sets the packet
        // rows apart, and one of those may well be selected.
        if (n.role == Role::ListItem && !log.text(n.label).starts_with("Row ")) {
            EXPECT_EQ(n.selected, std::optional<bool>(false)) << log.text(n.label);
        }
    }
}

// The tab's first frames, drawn as the window draws them after a switch: the
// first, then only those the frames ask for, with no pointer motion between.
TEST_F(WireFixture, SdpTracksShowInTheFramesDrawnOnTheirOwnAfterTheTabOpens) {
    // Uses the plain fixture, since WireWorkspace would have drawn several frames before the test
    // began and hidden a track that appears late.
    start_wire();
    app->apply_session(diagnosis::build_example_session());
    ASSERT_FALSE(app->session.sdp_tracks.empty());
    const std::string control =
        "control: " + app->session.sdp_tracks.front().control.value_or(std::string());
    // Searches the painted text shapes layer by layer, because an accessibility record alone does
    // not show that the text was drawn.
    const auto drew = [&] {
        const gui::ShapeLog& log = h->ctx.shape_log();
        for (const std::uint32_t i : log.paint_order()) {
            for (const gui::ClippedShape& s : log.layers()[i].shapes) {
                const auto* t = std::get_if<gui::TextShape>(&s.shape);
                if (t != nullptr && log.text(t->text) == control) return true;
            }
        }
        return false;
    };
    const auto build = [this](gui::Ui& ui) { app->update(ui); };
    frame();
    const int drawn = h->frames_on_own(build);
    // A tab that settles stops asking for frames well before eight; reaching that many means it
    // would go on redrawing while idle.
    EXPECT_LT(drawn, 8) << "the tab keeps asking for frames";
    EXPECT_TRUE(drew()) << "the SDP track is not drawn after " << drawn << " frames on their own";
    EXPECT_NE(find(control), nullptr);
}

}  // namespace
}  // namespace ondrel::wire::testing
