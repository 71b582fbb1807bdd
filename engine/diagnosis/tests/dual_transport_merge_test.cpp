/*
 * Checks how merge_dual_transport combines a TCP and a UDP probe result into a primary session
 * that carries a DualTransportSummary, plus an optional secondary session. Each leg is either a
 * StreamSession, built here by leg(), or an error string passed through tl::unexpect. The tests
 * then look at which session became primary, what the summary reports and which findings are
 * attached. Status and winner texts are compared whole, so rewording them in the merge breaks
 * these tests.
 */
#include <ondrel/diagnosis/dual_transport_merge.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/diagnosis.hpp>

namespace ondrel::diagnosis {
namespace {

using model::StreamSession;

// A leg session that counted `packets` RTP packets.
StreamSession leg(std::uint64_t packets, std::string id) {
    StreamSession s = StreamSession::empty();
    s.session_id = std::move(id);
    // Zero packets leaves out both the metrics entry and the time to first RTP, while the
    // handshake below is still filled in. That models a transport that negotiated and then stayed
    // silent.
    if (packets > 0) {
        model::RtpStreamMetrics m;
        m.packet_count = packets;
        s.rtp_metrics.push_back(m);
        s.video_spec.time_to_first_rtp_ms = 91.5;
    }
    model::HandshakeStep setup;
    setup.stage_label = "SETUP";
    setup.offset_ms = 40.0;
    model::HandshakeStep play;
    play.stage_label = "PLAY";
    play.offset_ms = 79.0;
    // A second PLAY at 99 ms makes the choice of step visible: the tests expect a handshake time
    // of 79, the first PLAY's offset, not the last one and not the 39 ms since SETUP.
    model::HandshakeStep late_play = play;
    late_play.offset_ms = 99.0;
    s.handshake = {setup, play, late_play};
    return s;
}

std::vector<std::string> finding_ids(const StreamSession& s) {
    std::vector<std::string> ids;
    for (const auto& f : s.findings) ids.push_back(f.id);
    return ids;
}

TEST(DualTransportMerge, TcpDeliversUdpSilent) {
    StreamSession udp = leg(0, "udp");
    const auto result = merge_dual_transport(leg(120, "tcp"), udp);
    ASSERT_TRUE(result.has_value());
    // This reference points into result, so result has to outlive it.
    const model::DualTransportSummary& d = *result->primary.dual_transport;
    EXPECT_EQ(result->primary.session_id, "tcp");
    EXPECT_TRUE(d.tcp_probed && d.udp_probed);
    EXPECT_TRUE(d.tcp_ok);
    EXPECT_FALSE(d.udp_ok);
    EXPECT_EQ(d.tcp_rtp_packets, 120u);
    EXPECT_EQ(d.tcp_handshake_ms, 79.0);
    EXPECT_EQ(d.tcp_ttff_ms, 91.5);
    EXPECT_EQ(d.udp_ttff_ms, std::nullopt);
    EXPECT_EQ(d.tcp_status, "200 OK · 120 RTP pkts");
    EXPECT_EQ(d.udp_status, "SETUP 200 · 0 UDP RTP packets (timeout)");
    EXPECT_EQ(d.winner, "TCP Interleaved");
    EXPECT_EQ(d.recommendation,
              "UDP media is blocked or dropped; force TCP interleaved (-rtsp_transport tcp).");
    EXPECT_THAT(finding_ids(result->primary), ::testing::Contains("transport-udp-blocked-tcp-ok"));
    ASSERT_TRUE(result->secondary.has_value());
    EXPECT_EQ(*result->secondary, udp);  // unchanged
}

TEST(DualTransportMerge, WinnerTableAndPrimaryChoice) {
    // Each row pairs two leg outcomes, where a packet count of 0 is a session without media and
    // nullopt is an error instead of a session. Media decides the winner, but a TCP session is
    // primary whenever one exists, so {0, 10} names UDP the winner and still returns "tcp" first.
    // A secondary needs two sessions. The row with two errors is absent because that merge returns
    // an error, which the ASSERT in the loop would reject.
    struct Case {
        std::optional<std::uint64_t> tcp_packets;  // none: the leg failed
        std::optional<std::uint64_t> udp_packets;
        const char* winner;
        const char* primary;
        bool secondary;
    };
    const Case cases[] = {
        {10, 10, "TCP Interleaved (Both OK)", "tcp", true},
        {0, 10, "UDP Unicast", "tcp", true},  // the TCP session stays primary
        {std::nullopt, 10, "UDP Unicast", "udp", false},
        {10, std::nullopt, "TCP Interleaved", "tcp", false},
        {0, 0, "None (Both Failed)", "tcp", true},
        {std::nullopt, 0, "None (Both Failed)", "udp", false},
    };
    for (const auto& c : cases) {
        TransportLeg tcp = c.tcp_packets ? TransportLeg(leg(*c.tcp_packets, "tcp"))
                                         : TransportLeg(tl::unexpect, "tcp refused");
        TransportLeg udp = c.udp_packets ? TransportLeg(leg(*c.udp_packets, "udp"))
                                         : TransportLeg(tl::unexpect, "udp timeout");
        const auto result = merge_dual_transport(std::move(tcp), std::move(udp));
        ASSERT_TRUE(result.has_value()) << c.winner;
        EXPECT_EQ(result->primary.dual_transport->winner, c.winner);
        EXPECT_EQ(result->primary.session_id, c.primary) << c.winner;
        EXPECT_EQ(result->secondary.has_value(), c.secondary) << c.winner;
    }
}

// A failed leg still gets a place in the summary: its error text becomes the status, its packet
// count is 0 and its handshake time stays empty. The merge itself fails when both legs are errors,
// and then it reports the TCP text.
TEST(DualTransportMerge, ErrorLegsAndStatusTexts) {
    auto udp_error =
        merge_dual_transport(leg(5, "tcp"), TransportLeg(tl::unexpect, "udp: timed out"));
    ASSERT_TRUE(udp_error.has_value());
    const auto& d = *udp_error->primary.dual_transport;
    EXPECT_EQ(d.udp_status, "udp: timed out");
    EXPECT_EQ(d.udp_rtp_packets, 0u);
    EXPECT_EQ(d.udp_handshake_ms, std::nullopt);
    EXPECT_EQ(d.stun_detail, std::nullopt);
    EXPECT_FALSE(d.stun_nat_detected);

    auto tcp_error =
        merge_dual_transport(TransportLeg(tl::unexpect, "tcp: refused"), leg(7, "udp"));
    ASSERT_TRUE(tcp_error.has_value());
    EXPECT_EQ(tcp_error->primary.dual_transport->tcp_status, "tcp: refused");
    EXPECT_FALSE(tcp_error->primary.dual_transport->tcp_ok);

    auto both = merge_dual_transport(TransportLeg(tl::unexpect, "tcp: refused"),
                                     TransportLeg(tl::unexpect, "udp: refused"));
    ASSERT_FALSE(both.has_value());
    EXPECT_EQ(both.error(), "tcp: refused");

    // Without media, a leg's status is its first finding's title.
    StreamSession tcp = leg(0, "tcp");
    model::DiagnosticFinding f;
    f.id = "rtsp-err-404-rtsp-4";
    f.title = "DESCRIBE returned 404";
    tcp.findings.push_back(f);
    auto no_media = merge_dual_transport(tcp, leg(0, "udp"));
    EXPECT_EQ(no_media->primary.dual_transport->tcp_status, "DESCRIBE returned 404");
    EXPECT_EQ(no_media->primary.dual_transport->udp_status,
              "SETUP 200 · 0 UDP RTP packets (timeout)");
    // With neither findings nor handshake steps left, the status drops to the plain zero-packet
    // text, and there is no PLAY step to take a handshake time from.
    StreamSession bare = leg(0, "tcp");
    bare.handshake.clear();
    auto silent = merge_dual_transport(bare, TransportLeg(tl::unexpect, "x"));
    EXPECT_EQ(silent->primary.dual_transport->tcp_status, "0 RTP packets received");
    EXPECT_EQ(silent->primary.dual_transport->tcp_handshake_ms, std::nullopt);
}

TEST(DualTransportMerge, MediaFromPacketRecordsWhenNoMetrics) {
    StreamSession udp = leg(0, "udp");
    // leg(0) adds no metrics entry, so the expected count of 3 can come only from the number of
    // packet records. That count is enough for the "200 OK" status.
    udp.rtp_packets.resize(3);
    const auto result = merge_dual_transport(TransportLeg(tl::unexpect, "x"), udp);
    EXPECT_EQ(result->primary.dual_transport->udp_rtp_packets, 3u);
    EXPECT_EQ(result->primary.dual_transport->udp_status, "200 OK · 3 RTP pkts");
}

TEST(DualTransportMerge, StunMetadataIsReadExactly) {
    struct Case {
        const char* nat;
        bool detected;
    };
    // Matching is case-sensitive and accepts no synonyms: of these three values just "true" sets
    // the flag.
    for (const Case& c : {Case{"true", true}, Case{"True", false}, Case{"yes", false}}) {
        StreamSession udp = leg(0, "udp");
        udp.metadata["udp.nat"] = c.nat;
        udp.metadata["udp.stun"] = "";
        const auto result = merge_dual_transport(leg(1, "tcp"), udp);
        EXPECT_EQ(result->primary.dual_transport->stun_nat_detected, c.detected) << c.nat;
        EXPECT_EQ(result->primary.dual_transport->stun_detail, "");
    }
}

// Merging has to be repeatable. The stale summary is overwritten, and feeding the first result
// back in must not add the transport finding a second time. The last check ties the stored
// findings to diagnose_session, which has to return the same list for a session that already holds
// them.
TEST(DualTransportMerge, ReplacesSummaryAndKeepsOneRuleFinding) {
    StreamSession tcp = leg(3, "tcp");
    tcp.dual_transport = model::DualTransportSummary{};
    tcp.dual_transport->winner = "stale";
    const auto first = merge_dual_transport(tcp, leg(0, "udp"));
    const auto again = merge_dual_transport(first->primary, leg(0, "udp"));
    EXPECT_EQ(again->primary.dual_transport->winner, "TCP Interleaved");
    EXPECT_EQ(again->primary.findings, first->primary.findings);
    EXPECT_EQ(first->primary.findings, diagnose_session(first->primary).findings);
}

}  // namespace
}  // namespace ondrel::diagnosis
