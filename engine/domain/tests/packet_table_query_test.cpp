/*
 * Checks the packet table query through its public functions, mostly on small hand-made lists and
 * once on the built-in example session. The helpers row and query build records and queries with
 * defaults, so a test spells out just the fields it is about. Expected values are positions in the
 * input list, counted from 0, whereas ids and seq_index normally start at 1, so position 0 often
 * holds rtp-1.
 */
#include <ondrel/domain/packet_table_query.hpp>

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/example_trace.hpp>

namespace ondrel::domain {
namespace {

using model::RtpPacketRecord;
using ::testing::ElementsAre;

// The other fields follow from seq_index: row(3) gets id rtp-3, offset 30 ms and RTP timestamp
// 9000. The fixed ssrc and payload type 33 contain no 9, so they cannot cause stray hits in the
// search test.
RtpPacketRecord row(std::uint64_t seq_index, std::uint16_t sequence = 0,
                    std::uint64_t payload_size = 100) {
    RtpPacketRecord r;
    r.seq_index = seq_index;
    r.id = "rtp-" + std::to_string(seq_index);
    r.offset_ms = static_cast<double>(seq_index) * 10.0;
    r.ssrc = 0x11223344;
    r.payload_type = 33;
    r.sequence = sequence;
    r.rtp_timestamp = static_cast<std::uint32_t>(seq_index * 3000);
    r.payload_size = payload_size;
    return r;
}

// The parameters are ordered by how often tests set them, not as in the struct, so the braces have
// to put them back into member order.
PacketTableQuery query(std::string text, PacketFilter filter = PacketFilter::All,
                       PacketSortColumn sort = PacketSortColumn::Index, bool descending = false) {
    return {std::move(text), descending, filter, sort};
}

TEST(PacketTableQuery, BlankQueryKeepsEveryRowInIndexOrder) {
    const std::vector<RtpPacketRecord> rows = {row(3), row(1), row(2)};
    // The last case includes U+3000, the ideographic space, so trimming has to cover Unicode white
    // space and not just ASCII blanks.
    for (const char* blank : {"", "   ", "\t\u3000 "}) {
        EXPECT_THAT(filter_packet_rows(rows, query(blank)), ElementsAre(1u, 2u, 0u)) << blank;
    }
}

TEST(PacketTableQuery, SearchMatchesIdSequenceSsrcPayloadTypeAndWarning) {
    // Each record carries its search target in a different field, so a missing hit points to the
    // field that was not searched.
    std::vector<RtpPacketRecord> rows(6);
    rows[0] = row(1, 7);     // nothing matching
    rows[1] = row(2, 1960);  // sequence contains 96
    rows[2] = row(3, 5);
    rows[2].payload_type = 96;  // payload type equal to 96
    rows[3] = row(4, 6);
    rows[3].id = "RTP-X96";  // id contains 96 after lower-casing
    rows[4] = row(5, 8);
    rows[4].warning = "Sequence GAP: WARNing";
    rows[5] = row(6, 9);
    rows[5].ssrc = 0x1A2B;

    struct Case {
        const char* needle;
        std::vector<std::uint64_t> expected;
    };
    // The needles with spaces or capitals pass only because filter_packet_rows trims and lowers
    // them. The entry with no expected rows pins the zero padding of the ssrc: the digits 1a2b do
    // not directly follow the 0x.
    const Case cases[] = {
        {"96", {1, 2, 3}},
        {"9", {1, 3, 5}},  // payload type must match whole; sequence 9 of row 6
        {" Warn ", {4}},
        {"rtp-x", {3}},
        {"1a2b", {5}},
        {"1A2B", {5}},
        {"0x00001a2b", {5}},
        {"0x1a2b", {}},
        {"0x11223344", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter_packet_rows(rows, query(c.needle)), c.expected) << c.needle;
    }
}

TEST(PacketTableQuery, FiltersKeepTheirRows) {
    // The sizes 1199 and 1200 sit on both sides of the bound for large payloads. Each of the three
    // filters accepts a different row, so a mixed-up filter shows.
    std::vector<RtpPacketRecord> rows = {row(1, 1, 1199), row(2, 2, 1200), row(3, 3, 40)};
    rows[0].warning = "duplicate RTP sequence 1";
    rows[2].marker = true;
    EXPECT_THAT(filter_packet_rows(rows, query("", PacketFilter::Warnings)), ElementsAre(0u));
    EXPECT_THAT(filter_packet_rows(rows, query("", PacketFilter::Markers)), ElementsAre(2u));
    EXPECT_THAT(filter_packet_rows(rows, query("", PacketFilter::Large)), ElementsAre(1u));
    // The filter applies before the search.
    EXPECT_THAT(filter_packet_rows(rows, query("rtp-1", PacketFilter::Large)), ElementsAre());
}

TEST(PacketTableQuery, SortsByColumnWithIndexAsTieBreakInBothDirections) {
    // Two rows share size 900, with seq_index 1 and 3 at positions 1 and 2. They must come out as
    // 1, 2 in both directions; simply reversing the ascending result would give 2, 1.
    const std::vector<RtpPacketRecord> rows = {row(4, 0, 500), row(1, 65535, 900), row(3, 10, 900),
                                               row(2, 20, 100)};
    EXPECT_THAT(
        filter_packet_rows(rows, query("", PacketFilter::All, PacketSortColumn::Size, true)),
        ElementsAre(1u, 2u, 0u, 3u));
    EXPECT_THAT(filter_packet_rows(rows, query("", PacketFilter::All, PacketSortColumn::Size)),
                ElementsAre(3u, 0u, 1u, 2u));
    // No wrap-around: 0 sorts before 65535.
    EXPECT_THAT(filter_packet_rows(rows, query("", PacketFilter::All, PacketSortColumn::Sequence)),
                ElementsAre(0u, 2u, 3u, 1u));
    // The timestamps are seq_index times 3000, so descending order is 12000, 9000, 6000, 3000.
    EXPECT_THAT(filter_packet_rows(
                    rows, query("", PacketFilter::All, PacketSortColumn::RtpTimestamp, true)),
                ElementsAre(0u, 2u, 3u, 1u));
}

TEST(PacketTableQuery, OffsetSortUsesTotalOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The expected order is -nan, -inf, -0.0, 0.0, 5, inf, nan. 0.0 is placed before -0.0 with the
    // lower seq_index, so a plain comparison that calls them equal would leave them the wrong way
    // round and fail.
    const double offsets[] = {nan, 0.0, -0.0, -inf, 5.0, -nan, inf};
    std::vector<RtpPacketRecord> rows;
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        rows.push_back(row(i + 1));
        rows.back().offset_ms = offsets[i];
    }
    EXPECT_THAT(filter_packet_rows(rows, query("", PacketFilter::All, PacketSortColumn::Offset)),
                ElementsAre(5u, 3u, 2u, 1u, 4u, 6u, 0u));
}

TEST(PacketTableQuery, LongListsSortLikeShortOnes) {
    // Past 20 rows another sort strategy may be used; the order must not change.
    std::vector<RtpPacketRecord> rows;
    // The sizes cycle through 0, 2, 4, 1, 3, giving ten rows of each size. seq_index falls from 50
    // to 1, so list order is the opposite of the tie-break order and stability alone cannot pass
    // the test.
    for (std::uint64_t i = 0; i < 50; ++i) rows.push_back(row(50 - i, 0, (i * 7) % 5));
    const auto positions =
        filter_packet_rows(rows, query("", PacketFilter::All, PacketSortColumn::Size, true));
    ASSERT_EQ(positions.size(), rows.size());
    // Checking neighbours is enough: if each pair is in strict order, the whole list is.
    for (std::size_t i = 1; i < positions.size(); ++i) {
        const auto& a = rows[positions[i - 1]];
        const auto& b = rows[positions[i]];
        EXPECT_TRUE(a.payload_size > b.payload_size ||
                    (a.payload_size == b.payload_size && a.seq_index < b.seq_index));
    }
}

TEST(PacketTableQuery, SelectionStaysWhenVisibleElseFallsBackToFirstRow) {
    std::vector<RtpPacketRecord> rows = {row(1), row(2), row(3)};
    rows[1].warning = "sequence gap";
    const auto all = filter_packet_rows(rows, query(""));
    const auto warnings = filter_packet_rows(rows, query("", PacketFilter::Warnings));
    const std::vector<std::uint64_t> none;

    EXPECT_EQ(select_visible_row(rows, all, std::string("rtp-3")), "rtp-3");
    EXPECT_EQ(select_visible_row(rows, all, std::nullopt), "rtp-1");
    // rtp-3 exists but has no warning, so the filter hides it and the selection moves to rtp-2,
    // the one row left.
    EXPECT_EQ(select_visible_row(rows, warnings, std::string("rtp-3")), "rtp-2");
    EXPECT_EQ(select_visible_row(rows, none, std::string("rtp-1")), std::nullopt);
    // Stale positions from another list are passed over, never read.
    const std::vector<std::uint64_t> stale = {7, 2};
    // Position 7 lies beyond the three rows and is skipped; position 2 is then the first valid
    // one, and rtp-9 matches nothing.
    EXPECT_EQ(select_visible_row(rows, stale, std::string("rtp-9")), "rtp-3");
}

}  // namespace
}  // namespace ondrel::domain

namespace ondrel::domain {
namespace {

TEST(PacketTableQuery, ExampleTraceRows) {
    const auto session = diagnosis::build_example_session();
    const auto& rows = session.rtp_packets;
    // Translates positions into ids, so the expectations name packets and not places in the list.
    auto ids = [&](const std::vector<std::uint64_t>& positions) {
        std::vector<std::string> out;
        for (auto p : positions) out.push_back(rows[p].id);
        return out;
    };
    EXPECT_THAT(ids(filter_packet_rows(rows, query("", PacketFilter::Warnings))),
                ElementsAre("rtp-44", "rtp-47"));
    // The needle is a part of a sequence number here, and it has to single out one packet of the
    // session.
    EXPECT_THAT(ids(filter_packet_rows(rows, query("4147"))), ElementsAre("rtp-44"));
    EXPECT_EQ(filter_packet_rows(rows, query("", PacketFilter::Markers)).size(), 64u);
    // Every counted row has to pass both the size filter and the ssrc search.
    EXPECT_EQ(filter_packet_rows(rows, query("0x12345678", PacketFilter::Large)).size(), 56u);
    const auto by_size =
        filter_packet_rows(rows, query("", PacketFilter::All, PacketSortColumn::Size, true));
    EXPECT_EQ(rows[by_size.front()].id, "rtp-1");
    EXPECT_EQ(rows[by_size.back()].id, "rtp-120");
}

}  // namespace
}  // namespace ondrel::domain
