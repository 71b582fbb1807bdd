// What the Wire & RTP workspace computes without drawing: its layout, the
// transcript rows, the SDP lines, the packet cells and the sort mapping.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/wire/packet_stream.hpp"
#include "ondrel/wire/rtsp_wire_card.hpp"
#include "ondrel/wire/sdp_tracks.hpp"
#include "ondrel/wire/wire_workspace.hpp"

namespace ondrel::wire {
namespace {

using domain::PacketSortColumn;

// Calls the workspace's pure functions with hand-made records and compares whole results, so
// neither an application nor a frame is needed. Most tests walk a table of cases, and SCOPED_TRACE
// names the failing one. The small builders message, track and packet fill in the fields a test
// does not care about. Functions that pick a record return a pointer into the caller's list, which
// is why those tests compare addresses. Missing, NaN and out-of-range inputs sit beside the
// ordinary ones, since each has a defined result.
TEST(WireLayout, BandAndColumnsFollowTheAvailableSpace) {
    struct Case {
        gui::Vec2 available;
        float band;
        float content;
        float sdp;
        float rtsp;
    };
    // The band takes 37% of the height, rounded and held between 210 and 256: 600 gives 222. The
    // SDP column takes 34% of the width left after the 12-point gap, so 1000 gives 988 * 0.34 =
    // 335.92 and the RTSP column gets the remaining 652.08. At width 640 that share would be
    // 213.52, so the SDP column's floor of 240 applies and RTSP keeps 388.
    const Case cases[] = {
        {{1000, 300}, 210, 1000, 335.92F, 652.08F},  // short: the band's floor
        {{1000, 480}, 210, 1000, 335.92F, 652.08F}, {{1000, 600}, 222, 1000, 335.92F, 652.08F},
        {{1000, 650}, 241, 1000, 335.92F, 652.08F},  // 240.5: halves away from zero
        {{1000, 700}, 256, 1000, 335.92F, 652.08F},  // 259: the ceiling
        {{500, 800}, 256, 640, 240, 388},            // narrow: treated as 640
        {{1348, 721}, 256, 1348, 454.24F, 881.76F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available.x << " x " << c.available.y);
        const WireMetrics m = wire_metrics(c.available);
        // The band is rounded to a whole number and can be compared exactly; the column widths are
        // fractions and need the float tolerance.
        EXPECT_EQ(m.band_height, c.band);
        EXPECT_EQ(m.content_width, c.content);
        EXPECT_EQ(m.column_gap, 12.0F);
        EXPECT_FLOAT_EQ(m.sdp_width, c.sdp);
        EXPECT_FLOAT_EQ(m.rtsp_width, c.rtsp);
    }
    // A NaN size must end at the band's floor and not spread through the layout.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(wire_metrics({nan, nan}).band_height, 210.0F);
}

TEST(WireLayout, ListScrollAndPacketBodySizes) {
    // Also 37% of the width, here held between 180 and 290: 320 would give 118.4 and is raised,
    // 600 gives 222, 1000 would give 370 and is cut. A width that is not finite falls back to 240.
    EXPECT_FLOAT_EQ(message_list_default_width(320), 180);
    EXPECT_FLOAT_EQ(message_list_default_width(600), 222);
    EXPECT_FLOAT_EQ(message_list_default_width(1000), 290);
    EXPECT_FLOAT_EQ(message_list_default_width(std::numeric_limits<float>::infinity()), 240);
    EXPECT_FLOAT_EQ(message_list_default_width(std::numeric_limits<float>::quiet_NaN()), 240);

    // The scroll area is the band less 62, but at least 110: 256 gives 194, while 100 would leave
    // only 38.
    EXPECT_EQ(sdp_scroll_max_height(210), 148);
    EXPECT_EQ(sdp_scroll_max_height(256), 194);
    EXPECT_EQ(sdp_scroll_max_height(100), 110);

    // A small card body: every floor at once.
    EXPECT_EQ(packet_body_metrics({500, 100}), (PacketBodyMetrics{176, 640, 480, 141, 140, 164}));
    // The first value is the height less 4, and the last three follow from it by taking off 35, 36
    // and 12: 496 gives 461, 460 and 484, just as the floor of 176 gives 141, 140 and 164 above.
    // The third is the width less 292, with a floor of 480.
    EXPECT_EQ(packet_body_metrics({1300, 500}),
              (PacketBodyMetrics{496, 1300, 1008, 461, 460, 484}));
}

// The id is the same for every record built here, because MessageRow is compared on kind, arrow,
// title, tone and offset alone.
model::RtspExchangeRecord message(std::string direction, std::string method_or_status,
                                  std::optional<std::string> related = std::nullopt,
                                  double offset = 0.0) {
    model::RtspExchangeRecord m;
    m.id = "rtsp-1";
    m.direction = std::move(direction);
    m.method_or_status = std::move(method_or_status);
    m.related_method = std::move(related);
    m.offset_ms = offset;
    return m;
}

TEST(WireTranscript, RowsReadKindTitleToneAndOffset) {
    const std::string req = "client -> server";
    const std::string res = "server -> client";
    struct Case {
        model::RtspExchangeRecord in;
        MessageRow out;
    };
    // A request's title is its first word, and a blank one stays as it is. A reply keeps its
    // status text and adds the related method after a dot. Its tone comes from the status number:
    // 399 still succeeds, 401 fails, and text without a number counts as success. Offsets round
    // halves away from zero, so 12.5 gives 13 and -2.5 gives -3 behind the fixed plus sign, while
    // -0.4 becomes plain 0 without a minus.
    const Case cases[] = {
        {message(req, "DESCRIBE rtsp://cam/live RTSP/1.0", std::nullopt, 12.5),
         {true, "→", "DESCRIBE", ArrowTone::Request, "+13ms"}},
        {message(req, "OPTIONS"), {true, "→", "OPTIONS", ArrowTone::Request, "+0ms"}},
        {message(req, "   "), {true, "→", "   ", ArrowTone::Request, "+0ms"}},
        {message(res, "461 Unsupported Transport", "SETUP", 41.0),
         {false, "←", "461 Unsupported Transport · SETUP", ArrowTone::Failure, "+41ms"}},
        {message(res, "200 OK"), {false, "←", "200 OK", ArrowTone::Success, "+0ms"}},
        {message(res, "200   OK", "SETUP"),
         {false, "←", "200 OK · SETUP", ArrowTone::Success, "+0ms"}},
        {message(res, "RTSP/1.0 404 Not Found"),
         {false, "←", "RTSP/1.0 404 Not Found", ArrowTone::Failure, "+0ms"}},
        {message(res, "No status line"),
         {false, "←", "No status line", ArrowTone::Success, "+0ms"}},
        {message(res, "70000 Huge 500"),
         {false, "←", "70000 Huge 500", ArrowTone::Failure, "+0ms"}},
        {message(res, "+401 Unauthorized"),
         {false, "←", "+401 Unauthorized", ArrowTone::Failure, "+0ms"}},
        {message(res, "399 Edge"), {false, "←", "399 Edge", ArrowTone::Success, "+0ms"}},
        {message(res, ""), {false, "←", "", ArrowTone::Success, "+0ms"}},
        // Only a lower-case "client" prefix makes a request.
        {message("Client -> server", "PLAY"), {false, "←", "PLAY", ArrowTone::Success, "+0ms"}},
        {message(req, "PLAY", std::nullopt, -2.5),
         {true, "→", "PLAY", ArrowTone::Request, "+-3ms"}},
        {message(req, "PLAY", std::nullopt, -0.4), {true, "→", "PLAY", ArrowTone::Request, "+0ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.direction + " | " + c.in.method_or_status);
        EXPECT_EQ(message_row(c.in), c.out);
    }
}

TEST(WireTranscript, ArrowColoursAndShownMessage) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    const analysis::AnalysisPalette palette = analysis::analysis_palette(true);
    EXPECT_EQ(arrow_colour(ArrowTone::Request, palette, tokens), tokens.accent_strong);
    EXPECT_EQ(arrow_colour(ArrowTone::Failure, palette, tokens), palette.red);
    EXPECT_EQ(arrow_colour(ArrowTone::Success, palette, tokens), palette.emerald);

    // The results are compared by address, so shown_message has to point into this list. Ids must
    // match exactly, in case and in trailing spaces; an unknown or absent id falls back to the
    // first message, and an empty list gives null.
    std::vector<model::RtspExchangeRecord> messages(3);
    messages[0].id = "rtsp-1";
    messages[1].id = "rtsp-2";
    messages[2].id = "rtsp-2 ";  // a byte more
    EXPECT_EQ(shown_message(messages, "rtsp-2"), &messages[1]);
    EXPECT_EQ(shown_message(messages, "rtsp-2 "), &messages[2]);
    EXPECT_EQ(shown_message(messages, "RTSP-2"), &messages[0]);
    EXPECT_EQ(shown_message(messages, std::nullopt), &messages[0]);
    EXPECT_EQ(shown_message({}, "rtsp-1"), nullptr);
}

// Leaves control, packetization_mode and profile_level_id unset, so a test adds just those whose
// effect it checks.
model::SdpTrackSummary track(std::string media, std::string codec, std::optional<std::uint8_t> pt,
                             std::optional<std::uint32_t> clock) {
    model::SdpTrackSummary t;
    t.media = std::move(media);
    t.codec = std::move(codec);
    t.payload_type = pt;
    t.clock_rate = clock;
    return t;
}

TEST(WireSdp, TrackLines) {
    // Payload type 0 is a real value, PCMU's static number, and must print as 0; the dash is kept
    // for a type that is absent.
    auto audio = track("audio", "PCMU", 0, 8000);
    // The badge text is upper-cased for any media name, but the accent tone goes only to the exact
    // lower-case "video".
    auto capital = track("Video", "H264", 96, 90000);
    capital.control = "trackID=1";
    capital.packetization_mode = "1";  // no profile-level-id: no third line
    auto video = track("video", "H264", 96, 90000);
    video.control = "rtsp://cam/live/trackID=0";
    video.profile_level_id = "42e01f";
    // With no codec the line still starts with its separator, and each missing number becomes a
    // dash. The profile-level-id alone is enough to bring up the third line.
    auto bare = track("application", "", std::nullopt, std::nullopt);
    bare.profile_level_id = "4d401f";
    struct Case {
        model::SdpTrackSummary in;
        SdpTrackLines out;
    };
    const Case cases[] = {
        {audio, {"AUDIO", ecomp::Tone::Neutral, "PCMU · PT 0 · 8000 Hz", "control: —", {}}},
        {capital,
         {"VIDEO", ecomp::Tone::Neutral, "H264 · PT 96 · 90000 Hz", "control: trackID=1", {}}},
        {video,
         {"VIDEO", ecomp::Tone::Accent, "H264 · PT 96 · 90000 Hz",
          "control: rtsp://cam/live/trackID=0", "profile-level-id=42e01f · pkt-mode=—"}},
        {bare,
         {"APPLICATION", ecomp::Tone::Neutral, " · PT — · — Hz", "control: —",
          "profile-level-id=4d401f · pkt-mode=—"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.media);
        EXPECT_EQ(sdp_track_lines(c.in), c.out);
    }
}

TEST(WirePackets, HeaderClicksMapToSortKeys) {
    // The position in this list is the table's column number. The empty entries are PT, SSRC, M
    // and Continuity, which have no sort key.
    const std::optional<PacketSortColumn> expected[] = {PacketSortColumn::Index,
                                                        PacketSortColumn::Offset,
                                                        PacketSortColumn::Sequence,
                                                        PacketSortColumn::RtpTimestamp,
                                                        std::nullopt,
                                                        std::nullopt,
                                                        PacketSortColumn::Size,
                                                        std::nullopt,
                                                        std::nullopt};
    for (std::size_t column = 0; column < std::size(expected); ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(sort_for_header(column), expected[column]);
        if (expected[column]) {
            // The two mappings must undo each other, or the sort arrow would appear over a
            // different column from the one clicked.
            EXPECT_EQ(header_for_sort(*expected[column]), column);
        }
    }
    EXPECT_EQ(sort_for_header(99), std::nullopt);

    // Seq, Seq again, then Size, as the table reports them; PT changes nothing.
    domain::PacketTableQuery q;
    // Starts on a column and direction that the first click both changes, so a click that updated
    // only one of them would fail.
    q.sort = PacketSortColumn::Offset;
    q.descending = true;
    struct Step {
        ecomp::TableSort click;
        PacketSortColumn sort;
        bool descending;
    };
    // The steps share one query, so each starts from what the previous one left. Column 4 has no
    // sort key and column 0 comes with no direction; both must leave Size ascending in place.
    const Step steps[] = {
        {{2, ecomp::SortDirection::Ascending}, PacketSortColumn::Sequence, false},
        {{2, ecomp::SortDirection::Descending}, PacketSortColumn::Sequence, true},
        {{6, ecomp::SortDirection::Ascending}, PacketSortColumn::Size, false},
        {{4, ecomp::SortDirection::Ascending}, PacketSortColumn::Size, false},
        {{0, ecomp::SortDirection::None}, PacketSortColumn::Size, false},
        {{3, ecomp::SortDirection::Descending}, PacketSortColumn::RtpTimestamp, true},
    };
    for (const Step& s : steps) {
        apply_header_click(q, s.click);
        EXPECT_EQ(q.sort, s.sort);
        EXPECT_EQ(q.descending, s.descending);
        EXPECT_EQ(table_sort(q).column, header_for_sort(s.sort));
    }
}

// The offset of 0.25 is exact in binary and sits halfway between two one-decimal texts; the cells
// print it as 0.2, unlike the whole-millisecond offsets of the transcript, which round halves up.
model::RtpPacketRecord packet(std::uint64_t index, std::uint32_t ssrc, bool marker,
                              std::optional<std::string> warning) {
    model::RtpPacketRecord p;
    p.seq_index = index;
    p.id = "rtp-" + std::to_string(index);
    p.offset_ms = 0.25;
    p.ssrc = ssrc;
    p.payload_type = 96;
    p.sequence = 4101;
    p.rtp_timestamp = 3000;
    p.marker = marker;
    p.payload_size = 1200;
    p.warning = std::move(warning);
    return p;
}

TEST(WirePackets, RtpCellsAndInspectorValues) {
    using Cells = std::array<std::string, 9>;
    // The SSRC is padded to eight lower-case hex digits, so 255 becomes 0x000000ff. The last cell
    // reads OK only while there is no warning; otherwise it holds the warning text itself.
    EXPECT_EQ(rtp_packet_cells(packet(7, 255, true, std::nullopt)),
              (Cells{"#7", "+0.2ms", "4101", "3000", "PT96", "0x000000ff", "1200 B", "M", "OK"}));
    EXPECT_EQ(
        rtp_packet_cells(packet(8, 0xABCDEF12U, false, "gap of 3")),
        (Cells{"#8", "+0.2ms", "4101", "3000", "PT96", "0xabcdef12", "1200 B", "·", "gap of 3"}));
    EXPECT_EQ(ssrc_text(0), "0x00000000");

    // The inspector words the same fields differently from the table: two decimals and a space
    // before the unit, and the marker as 1 (M) or 0.
    auto p = packet(7, 255, true, std::nullopt);
    p.offset_ms = 12.5;
    using Values = std::array<std::string, 8>;
    EXPECT_EQ(inspector_values(p), (Values{"#7", "+12.50 ms", "4101", "3000", "PT 96", "0x000000ff",
                                           "1200 B", "1 (M)"}));
    p.marker = false;
    EXPECT_EQ(inspector_values(p)[7], "0");
}

TEST(WirePackets, RtcpCells) {
    model::RtcpPacketRecord r;
    // The nearest double to 1000.05 lies just below it, so one decimal gives 1000.0 and not
    // 1000.1.
    r.offset_ms = 1000.05;
    r.channel = 1;
    r.packet_type = 200;
    r.packet_type_name = "Sender Report";
    r.ssrc = 0x1234;
    r.length_words = 6;
    using Cells = std::array<std::string, 5>;
    EXPECT_EQ(rtcp_packet_cells(r),
              (Cells{"+1000.0ms", "PT200", "Sender Report", "0x00001234", "ch 1 · 6 words · OK"}));
    r.ssrc.reset();
    // A warning takes the place of OK and shortens "6 words" to "6w".
    r.warning = "length past the datagram";
    EXPECT_EQ(rtcp_packet_cells(r)[3], "—");
    EXPECT_EQ(rtcp_packet_cells(r)[4], "ch 1 · 6w · length past the datagram");
}

TEST(WirePackets, InspectedPacketAndSelectedRowNeverReadPastTheLists) {
    const std::vector<model::RtpPacketRecord> packets = {packet(1, 1, false, std::nullopt),
                                                         packet(2, 1, true, std::nullopt),
                                                         packet(3, 1, false, "late")};
    // Rows hold indexes into packets, not ids: 2 and 1 show rtp-3 first and then rtp-2.
    const std::vector<std::uint64_t> rows = {2, 1};
    // Index 9 lies past the three packets, as rows computed for a longer list would.
    const std::vector<std::uint64_t> stale = {9, 2};
    struct Case {
        std::vector<std::uint64_t> rows;
        std::optional<std::string> selected;
        const model::RtpPacketRecord* inspected;
        std::optional<std::size_t> position;
    };
    // The position counts places in the rows, not in the packets. A stale row is passed over but
    // still counted, so rtp-3 behind index 9 is at position 1.
    const Case cases[] = {
        {rows, "rtp-2", &packets[1], 1},
        {rows, "rtp-1", &packets[0], std::nullopt},  // hidden: inspected, not highlighted
        {rows, "rtp-9", &packets[2], std::nullopt},  // unknown: the first row
        {rows, std::nullopt, &packets[2], std::nullopt},
        {{}, std::nullopt, nullptr, std::nullopt},
        {stale, std::nullopt, &packets[2], std::nullopt},  // a row past the packets is passed over
        {stale, "rtp-3", &packets[2], 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.value_or("none"));
        EXPECT_EQ(inspected_packet(packets, c.rows, c.selected), c.inspected);
        EXPECT_EQ(selected_row_position(packets, c.rows, c.selected), c.position);
    }
}

}  // namespace
}  // namespace ondrel::wire
