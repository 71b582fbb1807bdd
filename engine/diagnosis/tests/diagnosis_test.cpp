/*
 * Checks diagnose_session from the rules that fire to the verdict built on them. Helpers make
 * small metrics, findings and messages, healthy gives a session on which no rule fires, and table
 * cases then alter parts of it. The diagnosis takes the findings already stored in the session,
 * adds those of the rules, sorts them and drops adjacent entries with the same id. The first
 * finding gives the headline, cause and next action when it is a warning or an error; otherwise
 * the session is reported as healthy or inconclusive.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/diagnosis/diagnosis.hpp"

namespace ondrel::diagnosis {
namespace {

using model::Boundary;
using model::DiagnosticFinding;
using model::Severity;
using model::StreamSession;

// The packet count covers what arrived, without the lost ones, so the loss share is lost /
// (packets + lost): 990 and 10 give 1.00%.
model::RtpStreamMetrics metric(std::uint64_t packets, std::uint64_t lost, double jitter = 0.0) {
    model::RtpStreamMetrics m;
    m.stream_id = "ssrc-00000001";
    m.packet_count = packets;
    m.lost_packets = lost;
    m.jitter_ms = jitter;
    return m;
}

// The texts are built from the id, so a verdict that copies a finding's title can be traced to the
// finding it came from.
DiagnosticFinding finding(std::string id, Severity severity, std::uint8_t confidence,
                          Boundary boundary = Boundary::Control) {
    DiagnosticFinding f;
    f.id = std::move(id);
    f.severity = severity;
    f.confidence = confidence;
    f.boundary = boundary;
    f.title = "title of " + f.id;
    f.root_cause = "cause of " + f.id;
    f.fix_action = "fix of " + f.id;
    return f;
}

// Only the id is set, since findings cite messages by id.
model::RtspExchangeRecord message(std::string id) {
    model::RtspExchangeRecord r;
    r.id = std::move(id);
    return r;
}

// Only the two ok flags vary; the UDP packet count stays 0 even when udp_ok is true. The blocked
// rule is silent in that case, so a count of 0 alone does not trigger it.
model::DualTransportSummary dual(bool tcp_ok, bool udp_ok) {
    model::DualTransportSummary d;
    d.tcp_probed = true;
    d.udp_probed = true;
    d.tcp_ok = tcp_ok;
    d.udp_ok = udp_ok;
    d.tcp_rtp_packets = 118;
    d.tcp_status = "200 OK \u00b7 118 RTP pkts";
    d.udp_rtp_packets = 0;
    d.udp_status = "SETUP 200 \u00b7 0 UDP RTP packets (timeout)";
    return d;
}

// A healthy H.264 session: rules stay silent until a case breaks something.
StreamSession healthy() {
    StreamSession s;
    s.session_id = "s";
    s.video_spec.codec = "H264";
    // Both names are needed and must match exactly, as the lower-case pair in the cases below is
    // treated as missing.
    s.video_spec.parameter_sets = {"SPS", "PPS"};
    s.video_spec.idr_count = 2;
    s.video_spec.total_frames = 50;
    s.rtp_metrics = {metric(1000, 0, 3.0)};
    // An empty handshake list would make the verdict inconclusive even with media present.
    s.handshake.resize(1);
    // The no-media rule needs captured messages, so these must be here for the cases that trigger
    // it by clearing the metrics.
    s.messages = {message("rtsp-1"), message("rtsp-2")};
    return s;
}

// Keeps the order of the findings, so comparing the ids also checks the sorting.
std::vector<std::string> ids(const std::vector<DiagnosticFinding>& findings) {
    std::vector<std::string> out;
    for (const auto& f : findings) out.push_back(f.id);
    return out;
}

// Returns a copy, since several callers pass a temporary summary that is gone after the statement.
// With repeated ids the first in sorted order is returned.
std::optional<DiagnosticFinding> find(const DiagnosisSummary& d, std::string_view id) {
    for (const auto& f : d.findings) {
        if (f.id == id) return f;
    }
    return std::nullopt;
}

TEST(Diagnosis, EmptySessionIsInconclusive) {
    // An empty session has no finding to blame, so the verdict carries no finding id. Its severity
    // is Info rather than Ok, because absent evidence does not prove health.
    const DiagnosisSummary d = diagnose_session(StreamSession::empty());
    EXPECT_TRUE(d.findings.empty());
    EXPECT_EQ(d.headline, "Insufficient stream evidence");
    EXPECT_EQ(d.root_cause, "No complete RTSP control + RTP media exchange was captured yet.");
    EXPECT_EQ(d.next_action,
              "Enter an authorized rtsp:// URL to run an Auto TCP+UDP probe, or drop a .pcap / "
              ".pcapng capture.");
    EXPECT_FALSE(d.verdict_finding_id);
    EXPECT_EQ(d.severity, Severity::Info);
    EXPECT_EQ(d.boundary, Boundary::Inconclusive);
    EXPECT_EQ(d.error_count, 0u);
    EXPECT_EQ(d.warning_count, 0u);
}

// Which rule ids fire, in sorted order, for one change to the healthy session.
TEST(Diagnosis, RuleTriggersAtTheirBoundaries) {
    struct Case {
        const char* name;
        std::function<void(StreamSession&)> change;
        std::vector<std::string> fired;
    };
    // The limits differ at their edge: a GOP interval must exceed 3500 ms, while jitter fires at
    // exactly 25.0 ms. A single lost packet is enough for the loss rule. A NaN interval stays
    // silent because NaN never compares as greater than a limit.
    const std::vector<Case> cases{
        {"healthy", [](StreamSession&) {}, {}},
        {"udp blocked",
         [](StreamSession& s) { s.dual_transport = dual(true, false); },
         {kRuleUdpBlockedTcpOk}},
        {"both ok", [](StreamSession& s) { s.dual_transport = dual(true, true); }, {}},
        {"both failed", [](StreamSession& s) { s.dual_transport = dual(false, false); }, {}},
        {"udp not probed",
         [](StreamSession& s) {
             s.dual_transport = dual(true, false);
             // An unprobed UDP path has udp_ok false as well, so without a look at the probed flag
             // it would be reported as blocked.
             s.dual_transport->udp_probed = false;
         },
         {}},
        {"loss", [](StreamSession& s) { s.rtp_metrics = {metric(999, 1)}; }, {kRuleRtpLossCascade}},
        {"gop 3500", [](StreamSession& s) { s.video_spec.gop_ms = 3500.0; }, {}},
        {"gop 3500.1",
         [](StreamSession& s) { s.video_spec.gop_ms = 3500.1; },
         {kRuleLongGopInterval}},
        {"gop nan",
         [](StreamSession& s) { s.video_spec.gop_ms = std::numeric_limits<double>::quiet_NaN(); },
         {}},
        {"no idr", [](StreamSession& s) { s.video_spec.idr_count = 0; }, {kRuleNoIdrCaptured}},
        {"no idr lower-case codec",
         [](StreamSession& s) {
             s.video_spec.idr_count = 0;
             // Codec names are matched without regard to case, and hevc is accepted beside H264
             // and H265.
             s.video_spec.codec = "hevc";
         },
         {kRuleNoIdrCaptured}},
        {"no pps",
         [](StreamSession& s) { s.video_spec.parameter_sets = {"SPS"}; },
         {kRuleMissingParamSets}},
        {"no pps nor idr",
         [](StreamSession& s) {
             s.video_spec.parameter_sets = {"SPS"};
             // Both conditions hold here, but missing parameter sets silence the keyframe rule, so
             // only the first is reported.
             s.video_spec.idr_count = 0;
         },
         {kRuleMissingParamSets}},
        {"sets compared case-sensitively",
         [](StreamSession& s) {
             s.video_spec.parameter_sets = {"sps", "pps"};
         },
         {kRuleMissingParamSets}},
        {"codec outside gate",
         [](StreamSession& s) {
             // The dotted spelling is not among the names the codec rules accept, so empty
             // parameter sets raise nothing.
             s.video_spec.codec = "H.264";
             s.video_spec.parameter_sets = {};
         },
         {}},
        {"codec AVC",
         [](StreamSession& s) {
             // AVC is outside the accepted names too, unlike hevc above.
             s.video_spec.codec = "AVC";
             s.video_spec.parameter_sets = {};
         },
         {}},
        {"jitter 24.99", [](StreamSession& s) { s.rtp_metrics = {metric(1000, 0, 24.99)}; }, {}},
        {"jitter 25.0",
         [](StreamSession& s) { s.rtp_metrics = {metric(1000, 0, 25.0)}; },
         {kRuleHighJitter}},
        {"no media",
         [](StreamSession& s) {
             s.rtp_metrics.clear();
             // The sets are emptied as well, and still only the no-media rule fires: the parameter
             // set rule needs media to have arrived.
             s.video_spec.parameter_sets.clear();
         },
         {kRuleNoRtpMedia}},
        {"no media, no messages",
         [](StreamSession& s) {
             s.rtp_metrics.clear();
             s.messages.clear();
         },
         {}},
        {"no media but packet records count",
         [](StreamSession& s) {
             s.rtp_metrics.clear();
             // A packet record counts as media evidence even when there are no stream metrics.
             s.rtp_packets.resize(1);
         },
         {}},
        {"no media with dual summary",
         [](StreamSession& s) {
             s.rtp_metrics.clear();
             // A dual-transport summary silences the no-media rule even when both probes failed.
             s.dual_transport = dual(false, false);
         },
         {}},
        {"no media, transport finding present",
         [](StreamSession& s) {
             s.rtp_metrics.clear();
             // A stored error at the Transport boundary already accounts for the absent media, so
             // the rule adds nothing and the stored finding stands alone.
             s.findings = {finding("rtsp-461-rtsp-2", Severity::Error, 97, Boundary::Transport)};
         },
         {"rtsp-461-rtsp-2"}},
        {"no media, other finding present",
         [](StreamSession& s) {
             s.rtp_metrics.clear();
             // An Auth finding does not silence the rule. It sorts last in spite of its confidence
             // of 100, because severity is compared before confidence.
             s.findings = {finding("rtsp-401-rtsp-2", Severity::Info, 100, Boundary::Auth)};
         },
         {kRuleNoRtpMedia, "rtsp-401-rtsp-2"}},
        {"everything",
         [](StreamSession& s) {
             s.dual_transport = dual(true, false);
             // Loss is 10 / (90 + 10), or 10%, which makes it an error. The expected list has the
             // three errors by falling confidence, 98, 96 and 95, and then the two warnings.
             s.rtp_metrics = {metric(90, 10, 40.0)};
             s.video_spec.gop_ms = 8000.0;
             s.video_spec.parameter_sets = {};
         },
         {kRuleUdpBlockedTcpOk, kRuleMissingParamSets, kRuleRtpLossCascade, kRuleLongGopInterval,
          kRuleHighJitter}},
    };
    for (const auto& c : cases) {
        // A fresh session for each case keeps one change from leaking into the next.
        StreamSession s = healthy();
        c.change(s);
        const DiagnosisSummary d = diagnose_session(s);
        EXPECT_EQ(ids(d.findings), c.fired) << c.name;
    }
}

TEST(Diagnosis, LossSeverityAndTail) {
    struct Case {
        std::uint64_t packets, lost, corrupted, total;
        Severity severity;
        std::string title, detail;
    };
    // A share of 10 / 1000 is exactly 1% and an error, while 10 / 1011 is about 0.989% and a
    // warning. Corrupted frames make it an error even at 1 / 100001, which the title shows as
    // 0.00%, and they add the sentence on propagation. A total of 0 frames is written as 1, hence
    // 3/1.
    const std::vector<Case> cases{
        {990, 10, 0, 50, Severity::Error, "RTP packet loss (10 lost, 1.00%)",
         "Sequence gaps dropped 10 RTP packets (max jitter 3.0 ms)."},
        {1001, 10, 0, 50, Severity::Warning, "RTP packet loss (10 lost, 0.99%)",
         "Sequence gaps dropped 10 RTP packets (max jitter 3.0 ms)."},
        {100000, 1, 3, 0, Severity::Error, "RTP packet loss (1 lost, 0.00%)",
         "Sequence gaps dropped 1 RTP packets (max jitter 3.0 ms). Loss propagated across 3/1 "
         "frames until the "
         "next IDR keyframe."},
        {612, 6, 12, 50, Severity::Error, "RTP packet loss (6 lost, 0.97%)",
         "Sequence gaps dropped 6 RTP packets (max jitter 3.0 ms). Loss propagated across 12/50 "
         "frames until the "
         "next IDR keyframe."},
    };
    for (const auto& c : cases) {
        StreamSession s = healthy();
        s.rtp_metrics = {metric(c.packets, c.lost, 3.0)};
        s.video_spec.corrupted_frames = c.corrupted;
        s.video_spec.total_frames = c.total;
        const auto d = diagnose_session(s);
        const auto f = find(d, kRuleRtpLossCascade);
        ASSERT_TRUE(f.has_value()) << c.title;
        EXPECT_EQ(f->severity, c.severity) << c.title;
        EXPECT_EQ(f->title, c.title);
        EXPECT_EQ(f->detail, c.detail);
    }
}

TEST(Diagnosis, LossCitesFirstFourWarnedPackets) {
    StreamSession s = healthy();
    s.rtp_metrics = {metric(100, 3)};
    for (int i = 1; i <= 8; ++i) {
        model::RtpPacketRecord p;
        p.id = "rtp-" + std::to_string(i);
        // Packet 2 has no warning and is skipped. Seven others qualify, of which the first four
        // are cited: 1, 3, 4 and 5.
        if (i != 2) p.warning = "sequence gap";
        s.rtp_packets.push_back(p);
    }
    const auto f = find(diagnose_session(s), kRuleRtpLossCascade);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->evidence_refs, (std::vector<std::string>{"rtp-1", "rtp-3", "rtp-4", "rtp-5"}));
    EXPECT_EQ(f->boundary, Boundary::Network);
    EXPECT_EQ(f->confidence, 95);
    EXPECT_EQ(f->root_cause,
              "Wi-Fi interference, switch buffer drops, UDP socket buffer overflow, or camera "
              "bitrate bursts "
              "exceeding link headroom.");
    EXPECT_EQ(f->fix_action,
              "Switch client to TCP interleaved, shorten camera GOP interval (e.g. 1\u20132 s) to "
              "limit visual "
              "smearing, or cap VBR peak bitrate.");
}

// Full texts of the rules whose wording the cases above do not pin.
TEST(Diagnosis, RuleTexts) {
    // Three rules fire at once here, each on a different part of the session, so one diagnosis
    // supplies all three texts.
    StreamSession s = healthy();
    s.dual_transport = dual(true, false);
    // Just over the limit, and shown as 3.5 s because the text has one decimal.
    s.video_spec.gop_ms = 3500.1;
    s.video_spec.gop_frames = 88;
    s.rtp_metrics = {metric(1000, 0, 25.0)};
    const auto d = diagnose_session(s);

    const auto udp = find(d, kRuleUdpBlockedTcpOk);
    ASSERT_TRUE(udp.has_value());
    EXPECT_EQ(udp->title, "UDP media blocked \u2014 TCP interleaved succeeds");
    EXPECT_EQ(udp->detail,
              "TCP delivered 118 RTP packets (200 OK \u00b7 118 RTP pkts); UDP negotiated but "
              "delivered 0 packets "
              "(SETUP 200 \u00b7 0 UDP RTP packets (timeout)).");
    EXPECT_EQ(
        udp->root_cause,
        "Firewall, NAT, or VLAN ACL drops inbound UDP RTP ports while TCP port 554 remains open.");
    EXPECT_EQ(udp->fix_action,
              "Force RTP-over-TCP interleaved (-rtsp_transport tcp / rtsp_transport=tcp in VMS, "
              "OpenCV, FFmpeg, or "
              "go2rtc) or allow UDP server_port traffic.");
    // The reference is a fixed name for a part of the session, not the id of a record as in the
    // loss and no-media findings.
    EXPECT_EQ(udp->evidence_refs, std::vector<std::string>{"dual-transport"});
    EXPECT_EQ(udp->confidence, 98);

    const auto gop = find(d, kRuleLongGopInterval);
    ASSERT_TRUE(gop.has_value());
    EXPECT_EQ(gop->title, "Long GOP interval (3.5 s) delays stream startup");
    EXPECT_EQ(gop->detail,
              "Keyframes arrive every ~3.5 s (88 frames). Clients joining mid-GOP stall with a "
              "black screen until "
              "the next IDR.");
    EXPECT_EQ(gop->root_cause,
              "Camera I-frame interval is tuned for storage compression rather than fast live "
              "decode or AI "
              "inference join latency.");
    EXPECT_EQ(gop->fix_action,
              "Set camera I-frame / GOP interval to 1\u20132 seconds (e.g., 25\u201350 frames at "
              "25 fps) in encoder "
              "settings.");
    EXPECT_EQ(gop->evidence_refs, std::vector<std::string>{"video-gop"});
    EXPECT_EQ(gop->severity, Severity::Warning);
    EXPECT_EQ(gop->boundary, Boundary::Codec);

    const auto jitter = find(d, kRuleHighJitter);
    ASSERT_TRUE(jitter.has_value());
    EXPECT_EQ(jitter->title, "Elevated RTP jitter (25.0 ms)");
    EXPECT_EQ(
        jitter->detail,
        "Inter-arrival jitter reached 25.0 ms, risking decoder frame drops or micro-stutters.");
    EXPECT_EQ(jitter->root_cause,
              "Wireless contention, congested uplink, or camera encoder frame pacing bursts.");
    EXPECT_EQ(jitter->fix_action,
              "Increase client jitter buffer (e.g., 150\u2013300 ms) or move the camera to wired "
              "PoE Ethernet.");
    EXPECT_EQ(jitter->evidence_refs, std::vector<std::string>{"rtp-jitter"});
    EXPECT_EQ(jitter->confidence, 88);

    s = healthy();
    // No GOP interval is known here and the rule still fires, so an IDR count of zero is enough
    // without it.
    s.video_spec.gop_ms.reset();
    // The lower-case name comes out as H264 in the title, whereas the healthy headline keeps the
    // codec as given.
    s.video_spec.codec = "h264";
    s.video_spec.idr_count = 0;
    const auto idr = find(diagnose_session(s), kRuleNoIdrCaptured);
    ASSERT_TRUE(idr.has_value());
    EXPECT_EQ(idr->title, "H264 keyframe (IDR/CRA) never arrived");
    EXPECT_EQ(idr->detail,
              "Parameter sets exist, but no IDR/CRA keyframe arrived within the capture window.");
    EXPECT_EQ(idr->root_cause,
              "GOP interval exceeds probe window, or camera requires an intra-refresh / longer "
              "wait before emitting "
              "an IDR.");
    EXPECT_EQ(idr->fix_action,
              "Increase probe duration to 6\u201310 s or reduce the camera's keyframe interval.");
    EXPECT_EQ(idr->evidence_refs, std::vector<std::string>{"video-gop"});
    EXPECT_EQ(idr->confidence, 86);

    s = healthy();
    s.rtp_metrics.clear();
    s.messages = {message("rtsp-1")};
    // The transport text is inserted as it stands, so its own parentheses end up nested inside
    // those of the detail.
    s.transport_used = "UDP RTP (No RTSP Signaling in PCAP)";
    const auto none = find(diagnose_session(s), kRuleNoRtpMedia);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->title, "RTSP control captured without matching RTP media packets");
    EXPECT_EQ(none->detail,
              "Captured 1 RTSP control message(s) (UDP RTP (No RTSP Signaling in PCAP)), but 0 RTP "
              "packets arrived "
              "on the negotiated media channel.");
    EXPECT_EQ(none->root_cause,
              "Capture only includes RTSP signaling, or firewall/NAT dropped inbound UDP RTP "
              "packets after "
              "SETUP/PLAY.");
    EXPECT_EQ(none->fix_action,
              "Run a live Auto TCP+UDP probe against the camera, or capture both TCP 554 and UDP "
              "RTP ports without a "
              "narrow display filter.");
    EXPECT_EQ(none->evidence_refs, std::vector<std::string>{"rtsp-1"});
    EXPECT_EQ(none->boundary, Boundary::Transport);
    EXPECT_EQ(none->confidence, 85);
    // With three messages only the first two are cited, while the single message above gave a
    // single reference.
    s.messages.push_back(message("rtsp-2"));
    s.messages.push_back(message("rtsp-3"));
    EXPECT_EQ(find(diagnose_session(s), kRuleNoRtpMedia)->evidence_refs,
              (std::vector<std::string>{"rtsp-1", "rtsp-2"}));
}

TEST(Diagnosis, MissingParameterSetsListsWhatWasSeen) {
    // The sets appear as a list of quoted strings in which quotes, backslashes, tabs and control
    // bytes are escaped; the byte 0x01 is written as its hex value in braces. VPS with PPS still
    // counts as incomplete because SPS is absent.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"SPS"}, "[\"SPS\"]"},
        {{}, "[]"},
        {{"VPS", "PPS"}, "[\"VPS\", \"PPS\"]"},
        {{"a\"b\\c\td\x01"}, "[\"a\\\"b\\\\c\\td\\u{1}\"]"},
    };
    for (const auto& [sets, shown] : cases) {
        StreamSession s = healthy();
        s.video_spec.codec = "H265";
        s.video_spec.parameter_sets = sets;
        const auto f = find(diagnose_session(s), kRuleMissingParamSets);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->title, "H265 missing SPS/PPS parameter sets");
        EXPECT_EQ(f->detail,
                  "Observed parameter sets: " + shown +
                      ". Decoders cannot initialize without complete sequence/picture headers.");
        EXPECT_EQ(f->root_cause,
                  "Camera omits sprop-parameter-sets from SDP and fails to repeat SPS/PPS before "
                  "IDR frames.");
        EXPECT_EQ(f->fix_action,
                  "Enable in-band SPS/PPS repetition on IDR in camera firmware, or pass "
                  "out-of-band SDP extradata to "
                  "the decoder.");
        EXPECT_EQ(f->evidence_refs, std::vector<std::string>{"sdp-video"});
        EXPECT_EQ(f->severity, Severity::Error);
        EXPECT_EQ(f->confidence, 96);
    }
}

TEST(Diagnosis, SessionFindingWithRuleIdBlocksTheRule) {
    StreamSession s = healthy();
    s.rtp_metrics = {metric(1000, 0, 30.0)};
    // The stored finding differs from what the rule would give, a warning with confidence 88. If
    // the rule added its own, that warning would sort first and the removal of repeated ids would
    // drop the stored one, still leaving a single entry. Comparing the whole finding, not only the
    // size, is what tells the two apart.
    auto stored = finding(kRuleHighJitter, Severity::Info, 10, Boundary::Auth);
    s.findings = {stored};
    const auto d = diagnose_session(s);
    ASSERT_EQ(d.findings.size(), 1u);
    EXPECT_EQ(d.findings[0], stored);
}

TEST(Diagnosis, SortOrderAndRepeatedIds) {
    std::vector<DiagnosticFinding> list{
        finding("ok-a", Severity::Ok, 99),        finding("warn-b", Severity::Warning, 90),
        finding("info", Severity::Info, 100),     finding("err-low", Severity::Error, 50),
        finding("warn-a", Severity::Warning, 90), finding("warn", Severity::Warning, 90),
        finding("err-high", Severity::Error, 97), finding("warn-c", Severity::Warning, 95),
    };
    sort_findings(list);
    // Severity goes first, from error down to ok, then confidence from high to low, then id. The
    // three warnings at 90 are therefore ordered by id, and warn comes before warn-a because a
    // prefix sorts ahead of a longer string.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"err-high", "err-low", "warn-c", "warn",
                                                   "warn-a", "warn-b", "info", "ok-a"}));

    // Ids compare as unsigned bytes: a non-ASCII id sorts after ASCII ones.
    std::vector<DiagnosticFinding> bytes{finding("\xc3\xa9", Severity::Info, 1),
                                         finding("z", Severity::Info, 1)};
    // The first byte 0xC3 is 195 and z is 122. Read as a signed byte it would be -61 and the order
    // would flip.
    sort_findings(bytes);
    EXPECT_EQ(bytes[0].id, "z");

    // Equal keys keep input order (stable), also beyond 20 entries.
    std::vector<DiagnosticFinding> same;
    for (int i = 0; i < 30; ++i) {
        auto f = finding("same", Severity::Warning, 90);
        // All sort keys are equal, so the detail carries the input position and reveals whether
        // sorting moved an entry.
        f.detail = std::to_string(i);
        same.push_back(f);
    }
    sort_findings(same);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(same[static_cast<std::size_t>(i)].detail, std::to_string(i));
    // Of a run of equal ids the first is kept, here the one with detail 0. This relies on the list
    // being sorted beforehand.
    remove_repeated_ids(same);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].detail, "0");
}

TEST(Diagnosis, RepeatedIdsStayWhenNotAdjacent) {
    StreamSession s = healthy();
    s.findings = {finding("x", Severity::Error, 90), finding("x", Severity::Error, 90),
                  finding("x", Severity::Info, 90), finding("y", Severity::Warning, 90)};
    const auto d = diagnose_session(s);
    // Sorting puts the warning y between the error x and the info x, so only the two adjacent
    // errors collapse into one. The counts are taken after that, which leaves one error and one
    // warning.
    EXPECT_EQ(ids(d.findings), (std::vector<std::string>{"x", "y", "x"}));
    EXPECT_EQ(d.error_count, 1u);
    EXPECT_EQ(d.warning_count, 1u);
}

TEST(Diagnosis, VerdictCases) {
    struct Case {
        const char* name;
        std::function<void(StreamSession&)> change;
        std::string headline;
        std::optional<std::string> verdict_id;
        Severity severity;
        Boundary boundary;
    };
    const std::vector<Case> cases{
        {"healthy", [](StreamSession&) {}, "H264 stream verified healthy", std::nullopt,
         Severity::Ok, Boundary::Healthy},
        {"healthy keeps codec case", [](StreamSession& s) { s.video_spec.codec = "mjpeg"; },
         "mjpeg stream verified healthy", std::nullopt, Severity::Ok, Boundary::Healthy},
        {"healthy without codec",
         [](StreamSession& s) {
             s.video_spec.codec.clear();
             // An Info finding does not take the verdict, even at confidence 100, so the session
             // still counts as healthy. The empty codec is replaced by the word Video in the
             // headline.
             s.findings = {finding("rtsp-401-rtsp-2", Severity::Info, 100, Boundary::Auth)};
         },
         "Video stream verified healthy", std::nullopt, Severity::Ok, Boundary::Healthy},
        {"no handshake", [](StreamSession& s) { s.handshake.clear(); },
         "Insufficient stream evidence", std::nullopt, Severity::Info, Boundary::Inconclusive},
        {"warning gives verdict", [](StreamSession& s) { s.rtp_metrics = {metric(1000, 0, 30.0)}; },
         "Elevated RTP jitter (30.0 ms)", kRuleHighJitter, Severity::Warning, Boundary::Network},
        {"error outranks warning",
         [](StreamSession& s) {
             s.rtp_metrics = {metric(1000, 0, 30.0)};
             // The stored error outranks the jitter warning, so headline, id and boundary all come
             // from it.
             s.findings = {finding("rtsp-err-403-rtsp-4", Severity::Error, 95, Boundary::Auth)};
         },
         "title of rtsp-err-403-rtsp-4", "rtsp-err-403-rtsp-4", Severity::Error, Boundary::Auth},
    };
    for (const auto& c : cases) {
        StreamSession s = healthy();
        c.change(s);
        const auto d = diagnose_session(s);
        EXPECT_EQ(d.headline, c.headline) << c.name;
        EXPECT_EQ(d.verdict_finding_id, c.verdict_id) << c.name;
        EXPECT_EQ(d.severity, c.severity) << c.name;
        EXPECT_EQ(d.boundary, c.boundary) << c.name;
        // The list is sorted worst first, so the verdict finding is at the front, and the list
        // cannot be empty when a verdict id is set.
        if (c.verdict_id) {
            EXPECT_EQ(d.root_cause, d.findings.front().root_cause);
            EXPECT_EQ(d.next_action, d.findings.front().fix_action);
        }
    }
    // With no finding to quote, cause and next action come from texts kept for the healthy
    // verdict.
    StreamSession s = healthy();
    const auto d = diagnose_session(s);
    EXPECT_EQ(d.root_cause,
              "Handshake, SDP track control, RTP continuity, and decoder parameter sets all passed "
              "without blocking "
              "faults.");
    EXPECT_EQ(d.next_action,
              "Pin this capture as Baseline A or export a PDF/HTML proof report for handoff.");
}

TEST(Diagnosis, DiagnosingStoredFindingsAgainIsStable) {
    StreamSession s = healthy();
    s.dual_transport = dual(true, false);
    s.rtp_metrics = {metric(90, 10, 40.0)};
    s.video_spec.gop_ms = 8000.0;
    s.video_spec.idr_count = 0;
    s.video_spec.corrupted_frames = 4;
    // A stored finding that no rule produces is mixed in, so the second run must preserve both
    // kinds.
    s.findings = {finding("rtsp-401-rtsp-2", Severity::Info, 100, Boundary::Auth)};
    const auto first = diagnose_session(s);
    // The result of the first run becomes the stored input of the second. Rules whose ids are
    // already present add nothing, so the whole summary must come out equal; otherwise reopening a
    // saved session could change its diagnosis.
    s.findings = first.findings;
    EXPECT_EQ(diagnose_session(s), first);
    // The errors are the blocked UDP and the loss, which is 10 / (90 + 10). The warnings are the
    // long GOP, the jitter and the absent keyframe. The stored Info finding enters neither count.
    EXPECT_EQ(first.error_count, 2u);
    EXPECT_EQ(first.warning_count, 3u);
}

}  // namespace
}  // namespace ondrel::diagnosis
