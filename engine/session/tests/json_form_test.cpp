/*
 * Tests the JSON form of sessions and probe sources in both directions. full_session builds one
 * session with awkward values; the golden tests compare its text with a stored file and read it
 * back, and later tests make small edits to that text and check either the error kind or the value
 * that results. Because the edits search for exact pieces of the written text, a change to the
 * writer's spacing, to member order or to the sample values can break them as well as the golden
 * files. The last test covers numbers that JSON cannot express.
 */
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/model/json_form.hpp"
#include "ondrel/model/summaries.hpp"

namespace ondrel::model {
namespace {

std::string data_path(const std::string& name) {
    return std::string(ONDREL_TEST_DATA_DIR) + "/" + name;
}

// Binary mode keeps line ends as stored, so the comparison is byte for byte. A file that cannot be
// opened gives an empty string, which then shows up as a mismatch in expect_golden.
std::string read_file(const std::string& name) {
    std::ifstream in(data_path(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Compares with a golden file; ONDREL_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const std::string& name, const std::string& text) {
    // Only the presence of the variable counts, so setting it to 0 also rewrites the files. In
    // that mode nothing is compared, and a golden test checks no more than the way back.
    if (std::getenv("ONDREL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(data_path(name), std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, read_file(name)) << name;
}

// Every record kind present, with values that exercise the number and text
// layouts: integral f64, tiny and huge f64, escapes, non-ASCII, nulls.
StreamSession full_session() {
    // Later tests refer to single values of this session, such as the confidence 100 or the
    // sequence 65535, so a change here has to be followed in their search texts.
    StreamSession s;
    s.session_id = "live-0123456789abcdef0123456789abcdef";
    s.created_at = "2026-03-14T09:26:53+00:00";
    s.duration_ms = 4000.0;
    s.source =
        ProbeSource::LiveRtsp{"rtsp://192.168.1.64:554/Streaming/Channels/101?token=<redacted>",
                              Transport::Tcp, "ondrel/1.0", "192.168.1.64:554"};
    s.transport_used = "RTP/AVP/TCP (interleaved)";
    s.auth_used = true;
    // The first step has no status code or evidence id and the second has both, so absent and
    // present optionals are written side by side. OptionalMembersMayBeMissingOrNull looks at the
    // second step, index 1.
    s.handshake = {
        {"hs-connect", "TCP Connect", "client -> server", "192.168.1.64:554 connected",
         std::nullopt, 12.5, 12.5, Severity::Ok, "Connected in 13 ms", std::nullopt},
        {"hs-2", "DESCRIBE (Auth)", "server -> client", "200 OK", 200, 41.0, 15.4, Severity::Ok,
         "CSeq 3 \u00b7 15 ms RTT", "rtsp-4"},
    };
    RtspExchangeRecord request;
    request.id = "rtsp-3";
    request.offset_ms = 25.6;
    request.direction = "client -> server";
    request.method_or_status = "DESCRIBE";
    request.related_method = "DESCRIBE";
    request.cseq = "3";
    request.headers = {{"CSeq", "3"}, {"Authorization", "<redacted>"}};
    request.raw_redacted =
        "DESCRIBE rtsp://192.168.1.64/ RTSP/1.0\r\nCSeq: 3\r\nAuthorization: <redacted>\r\n\r\n";
    RtspExchangeRecord response;
    response.id = "rtsp-4";
    response.offset_ms = 41.0;
    response.direction = "server -> client";
    response.method_or_status = "200 OK";
    response.related_method = "DESCRIBE";
    response.cseq = "3";
    response.session = "12345678;timeout=60";
    response.transport = "RTP/AVP/TCP;unicast;interleaved=0-1";
    response.content_type = "application/sdp";
    response.body_length = 412;
    // The header name Session appears twice on purpose: headers are a list of pairs, so order and
    // repeats must survive, which a map would not allow. The pair with "second" is also the one
    // that the header length cases replace.
    response.headers = {{"CSeq", "3"}, {"Session", "12345678;timeout=60"}, {"Session", "second"}};
    // Puts line breaks, a tab, quotes, a backslash, a slash, a control character and a non-ASCII
    // letter in one text, so the writer's escaping is covered in a single member.
    response.raw_redacted = "RTSP/1.0 200 OK\r\n\ttab \"quoted\" back\\slash /slash \x1f caf\u00e9";
    response.warnings = {"CSeq mismatch: expected 3, got missing"};
    s.messages = {request, response};
    // These aggregates are filled by position, so a member inserted in the middle of a record
    // shifts the values after it. The video track carries nearly all optionals, the audio track
    // hardly any.
    s.sdp_tracks = {
        {"m0-pt96",
         "video",
         "H265",
         96,
         90000,
         "trackID=1",
         "rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=1",
         "profile-id=1;sprop-vps=QAEMAf//;sprop-sps=QgEB;sprop-pps=RAHA",
         "QgEB",
         "RAHA",
         "QAEMAf//",
         std::nullopt,
         std::nullopt,
         {}},
        {"m1-pt0",
         "audio",
         "PCMU",
         0,
         8000,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"no control attribute"}},
    };
    // The offsets 1.5e-5 and 1e16 lie far enough from 1 to test the layout of small and large
    // doubles. 4294967295 and 65535 are the largest values of 32 and 16 bits, and a failure case
    // raises the latter by one.
    s.rtp_packets = {
        {1, "rtp-1", 1.5e-5, 0, "m0-pt96", 0x00ABCDEFu, 96, 4101, 4294967295u, false, 1400,
         std::nullopt},
        {2, "rtp-2", 1e16, 0, std::nullopt, 123456, 96, 65535, 0, true, 0,
         "sequence gap: expected 4102, got 4104, missing 2"},
    };
    s.rtcp_packets = {
        {"rtcp-0", 0.5, 1, 200, "Sender Report", 0x00ABCDEFu, 6, std::nullopt},
        {"rtcp-2", 1.5e-7, 3, 0, "Unknown", std::nullopt, 0,
         "RTCP packet shorter than fixed header"},
    };
    // The figures fit together: 123456 is 1e240 in hexadecimal, as in the id, and 6 lost beside
    // 612 received gives 600 / 618 = 0.9708... percent. The loss has many digits, so it also shows
    // whether a double survives the round trip exactly.
    s.rtp_metrics = {{"ssrc-0001e240", "m0-pt96", 123456, 96, 612, 6, 1, 2, 0.970873786407767,
                      31.25, 3640.0, 5180.0, std::nullopt}};
    s.telemetry = {{0.0, 5180.0, 31.25, 2, 60}, {100.0, 0.0, 0.0, 0, 0}};
    // The timestamps step by 3600, which at the video track's clock of 90000 is 40 ms, the step of
    // the offsets. The frames differ in their flags, and the last has empty lists and an empty
    // summary, so empty arrays and texts are written too.
    s.access_units = {
        {0,
         90000,
         0.0,
         FrameKind::KeyframeIdr,
         5400,
         4,
         "vps + sps + pps + idr",
         true,
         false,
         false,
         false,
         {"rtp-1", "rtp-1"},
         {}},
        {1,
         93600,
         40.0,
         FrameKind::BidirectionalB,
         1200,
         1,
         "trail",
         false,
         true,
         true,
         true,
         {"rtp-2"},
         {"H265 FU missing start fragment", "RTP sequence gap on this frame"}},
        {2, 97200, 80.0, FrameKind::AudioOrOther, 1, 1, "", false, false, true, false, {}, {}},
    };
    VideoStreamSpec& v = s.video_spec;
    v.codec = "H265";
    v.profile = "Main";
    v.level = "5.1";
    v.width = 3840;
    v.height = 2160;
    v.chroma_format = "4:2:0";
    v.bit_depth = 8;
    v.fps_estimate = 25.0;
    v.ref_frames = 1;
    v.parameter_sets = {"VPS", "SPS", "PPS"};
    v.sps_in_sdp = true;
    v.sps_in_band = true;
    v.idr_count = 1;
    // With a single IDR there is no distance between two of them to report, so both GOP figures
    // stay empty.
    v.gop_frames = std::nullopt;
    v.gop_ms = std::nullopt;
    v.time_to_first_rtp_ms = 61.25;
    v.time_to_first_idr_ms = 61.25;
    v.corrupted_frames = 2;
    v.total_frames = 3;
    DualTransportSummary d;
    d.tcp_probed = true;
    d.tcp_ok = true;
    d.tcp_handshake_ms = 118.0;
    d.tcp_rtp_packets = 118;
    d.tcp_ttff_ms = 120.5;
    d.tcp_status = "200 OK \u00b7 118 RTP pkts";
    d.udp_probed = true;
    d.udp_ok = false;
    d.udp_rtp_packets = 0;
    d.udp_status = "SETUP 200 \u00b7 0 UDP RTP packets (timeout)";
    d.stun_nat_detected = true;
    d.stun_detail = "local 10.0.0.2:50000 mapped 203.0.113.7:61000";
    d.winner = "TCP Interleaved";
    d.recommendation = "Use TCP interleaved.";
    s.dual_transport = d;
    // The second finding has no evidence, which gives the empty list that the "text where list
    // expected" case looks for.
    s.findings = {{"rtsp-401-rtsp-2",
                   Boundary::Auth,
                   Severity::Info,
                   100,
                   "401 Unauthorized",
                   "Digest challenge",
                   "Credentials required",
                   "Supply credentials",
                   {"rtsp-2"}},
                  {"transport-udp-blocked-tcp-ok",
                   Boundary::Transport,
                   Severity::Error,
                   98,
                   "UDP media blocked \u2014 TCP interleaved succeeds",
                   "d",
                   "r",
                   "f",
                   {}}};
    s.metadata = {{"udp.stun", "local 10.0.0.2:50000 mapped 203.0.113.7:61000"},
                  {"udp.nat", "true"},
                  {"remote", "192.168.1.64:554"}};
    return s;
}

// Replaces the one occurrence of `from` in `text`.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    // find returns the first match and nothing checks that it is the only one, so the search text
    // must be specific enough to hit the intended member first.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // After a failed search the text is returned unedited; calling replace with npos would throw
    // and hide the message of the expectation above.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SessionJson, EmptySessionMatchesGoldenAndReadsBack) {
    const StreamSession empty = StreamSession::empty();
    const std::string text = session_to_json(empty);
    expect_golden("session_empty.json", text);
    const auto back = session_from_json(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, empty);
}

TEST(SessionJson, FullSessionMatchesGoldenAndReadsBack) {
    StreamSession full = full_session();
    // Video bytes are set to show that the JSON form leaves them out: they come back empty, and
    // the original must be cleared before the two sessions can be equal.
    full.annex_b = {0, 0, 0, 1, 0x40};
    const std::string text = session_to_json(full);
    expect_golden("session_full.json", text);
    const auto back = session_from_json(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_TRUE(back->annex_b.empty());
    full.annex_b.clear();
    EXPECT_EQ(*back, full);
    // Writing the session that was read must give the same bytes again, which also catches a
    // difference that operator== would not see, such as 0.0 against -0.0.
    EXPECT_EQ(session_to_json(*back), text);
}

TEST(SessionJson, EveryProbeSourceRoundTrips) {
    // Covers each kind of source, with LiveRtsp both without and with a remote address. UINT64_MAX
    // cannot be held exactly by a double, so a reader that went through one would fail here.
    const std::vector<ProbeSource> sources{
        ProbeSource{},
        ProbeSource::Sample{"Firewall blocks UDP"},
        ProbeSource::LiveRtsp{"rtsp://cam/live", Transport::Udp, "ua", std::nullopt},
        ProbeSource::LiveRtsp{"rtsp://cam/live", Transport::AutoDual, "ua", "10.0.0.1:554"},
        ProbeSource::PacketCapture{"cam01.pcapng", "pcapng", UINT64_MAX},
        ProbeSource::SessionFile{"old.odsession"},
    };
    for (const auto& source : sources) {
        json::Writer writer;
        serialize(writer, source);
        const std::string text = writer.take();
        json::Reader reader(text);
        const auto back = deserialize_source(reader);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, source) << text;
    }
    json::Writer writer;
    serialize(writer, ProbeSource{});
    // Pins the exact layout: two spaces of indent, one space after the colon, no line break at the
    // end, and nothing but the kind for an empty source.
    EXPECT_EQ(writer.text(), "{\n  \"kind\": \"empty\"\n}");
}

TEST(SessionJson, ReadingSources) {
    struct Case {
        std::string text;
        std::optional<ProbeSource> expected;  // nullopt: the read fails with `kind`
        json::ErrorKind kind = json::ErrorKind::Syntax;
    };
    using K = json::ErrorKind;
    // The kind may stand last, so members that come before it must not be lost. Unknown members
    // are skipped however deeply they nest, and so is a file_name on an empty source. Texts of
    // enums are matched with their case. Integers take no fraction, so 12.0 is the wrong type,
    // while -1 and 18446744073709551616, one above the largest 64-bit value, are out of range.
    const std::vector<Case> cases{
        {R"({"sanitized_url": "u", "transport": "tcp", "user_agent": "a", "kind": "live-rtsp"})",
         ProbeSource::LiveRtsp{"u", Transport::Tcp, "a", std::nullopt}},
        {R"({"kind": "live-rtsp", "sanitized_url": "u", "transport": "udp", "user_agent": "a", "remote_addr": null})",
         ProbeSource::LiveRtsp{"u", Transport::Udp, "a", std::nullopt}},
        {R"({"kind": "empty", "file_name": "x.pcap"})", ProbeSource{}},
        {R"({"kind": "session-file", "file_name": "a", "extra": [[{"deep": [1, {}]}]]})",
         ProbeSource::SessionFile{"a"}},
        {R"({"kind": "packet-capture", "file_name": "f", "format": "pcap", "capture_packets": 18446744073709551615})",
         ProbeSource::PacketCapture{"f", "pcap", UINT64_MAX}},
        {R"({"kind": "Live-RTSP", "sanitized_url": "u"})", std::nullopt, K::UnknownVariant},
        {R"({"kind": "empty", "kind": "empty"})", std::nullopt, K::DuplicateField},
        {R"({"file_name": "a"})", std::nullopt, K::MissingField},
        {R"({"kind": 3})", std::nullopt, K::WrongType},
        {R"(["empty"])", std::nullopt, K::WrongType},
        {R"({"kind": "live-rtsp", "sanitized_url": "u", "transport": "tcp"})", std::nullopt,
         K::MissingField},
        {R"({"kind": "live-rtsp", "sanitized_url": "u", "transport": "TCP", "user_agent": "a"})",
         std::nullopt, K::UnknownVariant},
        {R"({"kind": "packet-capture", "file_name": "f", "format": "pcap", "capture_packets": 12.0})",
         std::nullopt, K::WrongType},
        {R"({"kind": "packet-capture", "file_name": "f", "format": "pcap", "capture_packets": -1})",
         std::nullopt, K::OutOfRange},
        {R"({"kind": "packet-capture", "file_name": "f", "format": "pcap", "capture_packets": 18446744073709551616})",
         std::nullopt, K::OutOfRange},
    };
    for (const auto& c : cases) {
        json::Reader reader(c.text);
        const auto got = deserialize_source(reader);
        if (c.expected) {
            ASSERT_TRUE(got) << c.text << ": " << got.error().text();
            EXPECT_EQ(*got, *c.expected) << c.text;
        } else {
            // Must be an ASSERT, because error() may be called only on a result that holds no
            // value.
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error().kind, c.kind) << c.text << ": " << got.error().text();
        }
    }
}

// Edits of the golden full session, and the error kind each must give.
TEST(SessionJson, ReadingFailuresOfSessions) {
    // The unedited text reads back without error, as the golden test shows, so each failure below
    // comes from its one edit.
    const std::string base = session_to_json(full_session());
    using K = json::ErrorKind;
    struct Case {
        std::string name;
        std::string text;
        K kind;
    };
    const std::string last_member = "\"metadata\": {";
    // Adding an underscore to a key turns it into an unknown member, which is skipped, so the
    // required member counts as missing. The numeric cases go one past a limit, 256 for 8 bits and
    // 65536 for 16, or use a wrong form: 1.18e2 equals 118 but is still refused for an integer. A
    // header must hold exactly two texts, and a required number does not accept null.
    const std::vector<Case> cases{
        {"no findings", replace_once(base, "\"findings\": [", "\"findings_\": ["), K::MissingField},
        {"no metadata", replace_once(base, last_member, "\"metadata_\": {"), K::MissingField},
        {"session_id twice",
         replace_once(base, "\"created_at\":", "\"session_id\": \"x\",\n  \"created_at\":"),
         K::DuplicateField},
        {"null duration", replace_once(base, "\"duration_ms\": 4000.0", "\"duration_ms\": null"),
         K::WrongType},
        {"source kind in capitals", replace_once(base, "\"live-rtsp\"", "\"LIVE-RTSP\""),
         K::UnknownVariant},
        {"severity in capitals",
         replace_once(base, "\"severity\": \"error\"", "\"severity\": \"Error\""),
         K::UnknownVariant},
        {"boundary in capitals",
         replace_once(base, "\"boundary\": \"auth\"", "\"boundary\": \"Auth\""), K::UnknownVariant},
        {"frame kind", replace_once(base, "\"keyframe-idr\"", "\"keyframe\""), K::UnknownVariant},
        {"confidence 256", replace_once(base, "\"confidence\": 100", "\"confidence\": 256"),
         K::OutOfRange},
        {"confidence 99.5", replace_once(base, "\"confidence\": 100", "\"confidence\": 99.5"),
         K::WrongType},
        {"sequence 65536", replace_once(base, "\"sequence\": 65535", "\"sequence\": 65536"),
         K::OutOfRange},
        {"status code 65536", replace_once(base, "\"status_code\": 200", "\"status_code\": 65536"),
         K::OutOfRange},
        {"payload type 256", replace_once(base, "\"payload_type\": 0,", "\"payload_type\": 256,"),
         K::OutOfRange},
        {"negative body length", replace_once(base, "\"body_length\": 412", "\"body_length\": -1"),
         K::OutOfRange},
        {"packets with exponent",
         replace_once(base, "\"tcp_rtp_packets\": 118", "\"tcp_rtp_packets\": 1.18e2"),
         K::WrongType},
        {"header of one text",
         replace_once(base, "[\n          \"Session\",\n          \"second\"\n        ]",
                      "[\"Session\"]"),
         K::InvalidLength},
        {"header of three texts",
         replace_once(base, "[\n          \"Session\",\n          \"second\"\n        ]",
                      "[\"a\", \"b\", \"c\"]"),
         K::InvalidLength},
        {"metadata value not text",
         replace_once(base, "\"udp.nat\": \"true\"", "\"udp.nat\": true"), K::WrongType},
        {"frame without warnings",
         replace_once(base, "\"warnings\": [\n        \"H265 FU",
                      "\"warnings_\": [\n        \"H265 FU"),
         K::MissingField},
        {"step without detail",
         replace_once(base, "\"detail\": \"Connected in 13 ms\"", "\"detail_\": \"\""),
         K::MissingField},
        {"summary without winner", replace_once(base, "\"winner\":", "\"winner_\":"),
         K::MissingField},
        {"text where list expected",
         replace_once(base, "\"evidence_refs\": []", "\"evidence_refs\": \"\""), K::WrongType},
        {"trailing characters", base + " x", K::TrailingCharacters},
        {"truncated", base.substr(0, base.size() / 2), K::Eof},
    };
    for (const auto& c : cases) {
        const auto got = session_from_json(c.text);
        // A case that reads without error ends the test, so the cases after it do not run; a wrong
        // error kind is only recorded and the loop goes on.
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().kind, c.kind) << c.name << ": " << got.error().text();
    }
}

TEST(SessionJson, OptionalMembersMayBeMissingOrNull) {
    const std::string base = session_to_json(full_session());
    struct Case {
        std::string name;
        std::string text;
        std::function<bool(const StreamSession&)> check;
    };
    // Cuts from the key of dual_transport up to the key of findings. This works only while the
    // writer puts findings directly after dual_transport.
    const auto without_dual = [&] {
        const auto from = base.find("\"dual_transport\": {");
        const auto to = base.find("\"findings\": [");
        return base.substr(0, from) + base.substr(to);
    }();
    // Missing and null mean the same for an optional member. A double may be written as an
    // integer, and unknown members are skipped at any depth. Metadata is a map, so a repeated key
    // keeps its last value, here "3", whereas a repeated member of a record is an error. The last
    // case moves auth_used to the front to show that order does not matter.
    const std::vector<Case> cases{
        {"dual_transport missing", without_dual,
         [](const StreamSession& s) { return !s.dual_transport; }},
        {"dual_transport null",
         replace_once(without_dual, "\"findings\": [",
                      "\"dual_transport\": null,\n  \"findings\": ["),
         [](const StreamSession& s) { return !s.dual_transport; }},
        {"stun detail missing",
         replace_once(base, "\"stun_detail\": \"local 10.0.0.2:50000 mapped 203.0.113.7:61000\",",
                      ""),
         [](const StreamSession& s) { return s.dual_transport && !s.dual_transport->stun_detail; }},
        {"status code and rtt missing",
         replace_once(replace_once(base, "\"status_code\": 200,", ""), "\"rtt_ms\": 15.4,", ""),
         [](const StreamSession& s) {
             return !s.handshake[1].status_code && !s.handshake[1].rtt_ms;
         }},
        {"remote addr missing",
         replace_once(base, "\"remote_addr\": \"192.168.1.64:554\"", "\"x\": 1"),
         [](const StreamSession& s) {
             // The base session has a live source, so get_if finds it; the edit replaces only the
             // address by an unknown member.
             return !s.source.get_if<ProbeSource::LiveRtsp>()->remote_addr;
         }},
        {"integer f64 and unknown nested member",
         replace_once(base, "\"duration_ms\": 4000.0,",
                      "\"duration_ms\": 4000, \"zz\": [{\"a\": [[], {}]}],"),
         [](const StreamSession& s) { return s.duration_ms == 4000.0; }},
        {"metadata last duplicate wins",
         replace_once(base, "\"udp.nat\": \"true\"",
                      "\"b\": \"2\", \"udp.nat\": \"1\", \"udp.nat\": \"3\""),
         [](const StreamSession& s) {
             return s.metadata.at("udp.nat") == "3" && s.metadata.at("b") == "2";
         }},
        {"members in any order",
         replace_once(
             replace_once(base, "\"auth_used\": true,", ""),
             "{\n  \"session_id\": \"live-0123456789abcdef0123456789abcdef\",",
             "{\n  \"auth_used\": true, \"session_id\": \"live-0123456789abcdef0123456789abcdef\", "
             "\"auth_used_\": 1,"),
         [](const StreamSession& s) { return s.auth_used && s.session_id.starts_with("live-"); }},
    };
    for (const auto& c : cases) {
        const auto got = session_from_json(c.text);
        // The check needs a session, so a failed read must stop the test before got is
        // dereferenced.
        ASSERT_TRUE(got) << c.name << ": " << got.error().text();
        EXPECT_TRUE(c.check(*got)) << c.name;
    }
    // auth_used twice would be a duplicate: make sure the case above really moved it.
    EXPECT_FALSE(session_from_json(
        replace_once(base, "\"created_at\":", "\"auth_used\": true,\n  \"created_at\":")));
}

TEST(SessionJson, NonFiniteNumbers) {
    StreamSession s = StreamSession::empty();
    s.duration_ms = std::numeric_limits<double>::quiet_NaN();
    const std::string text = session_to_json(s);
    // JSON has no NaN, so null is written in its place. Since duration_ms is required and null is
    // not a number, the session does not read back.
    EXPECT_NE(text.find("\"duration_ms\": null"), std::string::npos);
    const auto back = session_from_json(text);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().kind, json::ErrorKind::WrongType);

    // Starts from a fresh session, because the NaN duration would make this read fail too.
    s = StreamSession::empty();
    s.video_spec.fps_estimate = std::numeric_limits<double>::infinity();
    const auto spec_back = session_from_json(session_to_json(s));
    ASSERT_TRUE(spec_back);
    // Infinity is also written as null, but an optional member accepts null, so the read succeeds
    // and the frame rate comes back as unknown.
    EXPECT_FALSE(spec_back->video_spec.fps_estimate);
}

}  // namespace
}  // namespace ondrel::model
