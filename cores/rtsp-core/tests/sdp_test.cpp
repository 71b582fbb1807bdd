/*
 * Checks how SDP text turns into media tracks at three depths: splitting the text into media
 * sections, splitting one fmtp value into parameters, and building whole tracks with codec,
 * parameter sets, resolved control URL and warnings. Most tests are tables whose rows run through
 * one loop, with the row's name or input as the failure message. For tracks, a row's lines go
 * through sdp(), which adds a fixed session head, and then tracks(), which adds the request URL.
 * The last test reads SDP files from the test data directory instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <ondrel/rtsp/sdp.hpp>
#include <ondrel/rtsp/sdp_description.hpp>

namespace ondrel::rtsp {

// GoogleTest finds this by argument-dependent lookup when it prints a track in a failure, so it
// has to stay outside the unnamed namespace below, where that lookup would not see it.
void PrintTo(const SdpMediaTrack& t, std::ostream* out) {
    // An absent value prints as "-", which keeps it apart from a present but empty string.
    auto opt = [](const auto& v) { return v ? fmt::format("{}", *v) : std::string("-"); };
    *out << t.id << " " << t.media << " " << t.codec << " pt=" << opt(t.payload_type)
         << " clock=" << opt(t.clock_rate) << " control=" << opt(t.control)
         << " resolved=" << opt(t.resolved_control) << " fmtp=" << opt(t.fmtp)
         << " sps=" << opt(t.sps_b64) << " pps=" << opt(t.pps_b64)
         << " plid=" << opt(t.profile_level_id) << " pm=" << opt(t.packetization_mode)
         << " warnings=[" << fmt::format("{}", fmt::join(t.warnings, " | ")) << "]";
}

namespace {

constexpr const char* kSps = "Z2QAKKzZQHgCJ+XARAAAAwAEAAADAMo8YMZY";  // NAL type 7
constexpr const char* kPps = "aOvssiw=";                              // NAL type 8
constexpr const char* kRequest = "rtsp://192.0.2.10/live";

// The session-level a=control:* is part of each text built here, so rows that expect a missing
// control also show that a track does not inherit it.
std::string sdp(std::initializer_list<std::string_view> media_lines) {
    std::string text = "v=0\r\no=- 1 1 IN IP4 192.0.2.10\r\ns=Camera\r\nt=0 0\r\na=control:*\r\n";
    for (auto line : media_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function returning void. After a parse
// error the caller gets an empty list, so its own size check or at() has to stop the test before
// an element is read.
std::vector<SdpMediaTrack> tracks(const std::string& text,
                                  std::optional<std::string_view> base = std::nullopt,
                                  std::optional<std::string_view> location = std::nullopt) {
    auto parsed = parse_sdp_tracks(text, kRequest, base, location);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? *parsed : std::vector<SdpMediaTrack>{};
}

// Compares the whole track at once, so fields not set in the expected value, such as the warnings,
// must still have their defaults.
TEST(SdpTracks, H264TrackWithEverything) {
    const std::string fmtp = fmt::format(
        "packetization-mode=1;profile-level-id=42e01f;sprop-parameter-sets={},{}", kSps, kPps);
    auto result = tracks(sdp({"m=video 0 RTP/AVP 96", "a=rtpmap:96 H264/90000", "a=fmtp:96 " + fmtp,
                              "a=control:trackID=1"}),
                         "rtsp://192.0.2.10/live/");
    SdpMediaTrack expected;
    // The id joins the zero-based index of the m= section and the format: section 0 with format 96
    // gives "m0-pt96".
    expected.id = "m0-pt96";
    expected.media = "video";
    expected.codec = "H264";
    expected.payload_type = 96;
    expected.clock_rate = 90000;
    expected.control = "trackID=1";
    expected.resolved_control = "rtsp://192.0.2.10/live/trackID=1";
    // The stored fmtp starts after the payload type: "96 " is cut off and the rest is kept as
    // written.
    expected.fmtp = fmtp;
    expected.sps_b64 = kSps;
    expected.pps_b64 = kPps;
    expected.profile_level_id = "42e01f";
    expected.packetization_mode = "1";
    EXPECT_THAT(result, ::testing::ElementsAre(expected));
}

// Each format on an m= line gives a track of its own, in the order written, even when two formats
// yield the same id.
TEST(SdpTracks, CodecClockAndIdPerFormat) {
    // The part of a track that these rows compare. The control fields are left out; a missing
    // control shows only through its warning.
    struct Expected {
        std::string id;
        std::string codec;
        std::optional<std::uint8_t> payload_type;
        std::optional<std::uint32_t> clock_rate;
        std::vector<std::string> warnings;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Expected> expected;
    };
    const std::vector<std::string> none;
    // Number and text of a format are used separately: "+8" and "08" both read as 8 and give
    // "m0-pt8", but the static table goes by the text and leaves them "unknown". 256 does not fit
    // a payload type, so the id keeps the token and a warning appears. The malformed rtpmap lines
    // all name H264 and come after the H265 one, so accepting one would change the expected codec.
    // In the last row the m= line without formats still uses up index 0, which is why the first
    // track is "m1-pt96".
    const Case cases[] = {
        {"static audio types and unknown",
         sdp({"m=audio 0 RTP/AVP 0 8 26 33 97", "a=control:a"}),
         {{"m0-pt0", "PCMU", 0, 8000, none},
          {"m0-pt8", "PCMA", 8, 8000, none},
          {"m0-pt26", "JPEG", 26, 90000, none},
          {"m0-pt33", "MP2T", 33, 90000, none},
          {"m0-pt97", "unknown", 97, std::nullopt, none}}},
        {"rtpmap beats the static table; audio channels ignored",
         sdp({"m=audio 0 RTP/AVP 0", "a=rtpmap:0 L16/44100/2", "a=control:a"}),
         {{"m0-pt0", "L16", 0, 44100, none}}},
        {"static table needs the exact token",
         sdp({"m=audio 0 RTP/AVP +8 08", "a=control:a"}),
         {{"m0-pt8", "unknown", 8, std::nullopt, none},
          {"m0-pt8", "unknown", 8, std::nullopt, none}}},
        {"tokens that are no payload type",
         sdp({"m=video 0 RTP/AVP abc 256", "a=control:v"}),
         {{"m0-ptabc",
           "unknown",
           std::nullopt,
           std::nullopt,
           {"invalid payload type mapping: abc"}},
          {"m0-pt256",
           "unknown",
           std::nullopt,
           std::nullopt,
           {"invalid payload type mapping: 256"}}}},
        {"later rtpmap wins; malformed ones skipped",
         sdp({"m=video 0 RTP/AVP 96", "a=rtpmap:96 MP4V-ES/90000", "a=rtpmap:96 H265/90000",
              "a=rtpmap:96H264/90000", "a=rtpmap: H264/90000", "a=rtpmap:x96 H264/90000",
              "a=RTPMAP:96 H264/90000", "a=rtpmap", "a=control:v"}),
         {{"m0-pt96", "H265", 96, 90000, none}}},
        {"clock rate that does not read",
         sdp({"m=video 0 RTP/AVP 96 97", "a=rtpmap:96 H265/90k", "a=rtpmap:97  H265 ",
              "a=control:v"}),
         {{"m0-pt96", "H265", 96, std::nullopt, none},
          {"m0-pt97", "H265", 97, std::nullopt, none}}},
        {"H264 without fmtp, any case; missing control",
         sdp({"m=video 0 RTP/AVP 96 97", "a=rtpmap:96 H264/90000", "a=rtpmap:97 h264/90000",
              "a=fmtp:97 profile-level-id=42e01f"}),
         {{"m0-pt96",
           "H264",
           96,
           90000,
           {"missing control attribute", "H264 fmtp missing packetization-mode"}},
          {"m0-pt97",
           "h264",
           97,
           90000,
           {"missing control attribute", "H264 fmtp missing packetization-mode"}}}},
        {"descriptions numbered in order; empty format list gives none",
         sdp({"m=video 0 RTP/AVP", "a=control:x", "m=video 0 RTP/AVP 96", "a=rtpmap:96 H265/90000",
              "a=control:v", "m=audio 0 RTP/AVP 8", "a=control:a"}),
         {{"m1-pt96", "H265", 96, 90000, none}, {"m2-pt8", "PCMA", 8, 8000, none}}},
    };
    for (const auto& c : cases) {
        auto result = tracks(c.text);
        // Both lists are indexed together below, so differing sizes must end the test here; the
        // remaining rows then do not run.
        ASSERT_EQ(result.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].id, c.expected[i].id) << c.name;
            EXPECT_EQ(result[i].codec, c.expected[i].codec) << c.name;
            EXPECT_EQ(result[i].payload_type, c.expected[i].payload_type) << c.name;
            EXPECT_EQ(result[i].clock_rate, c.expected[i].clock_rate) << c.name;
            // Vectors compare in order, so "missing control attribute" must come before the H264
            // warning.
            EXPECT_EQ(result[i].warnings, c.expected[i].warnings) << c.name;
        }
    }
}

// A piece is first matched by its NAL type, and where no piece of the wanted type exists its
// position decides: the first stands in for the SPS, the last row's empty list gives neither.
TEST(SdpTracks, ParameterSets) {
    struct Case {
        const char* name;
        // Goes into the rtpmap line, so a row can vary the spelling as well as the codec.
        std::string codec;
        std::string fmtp;
        std::optional<std::string> sps, pps;
        std::vector<std::string> warnings;
    };
    // With kSps in front, no piece has the PPS type, so this second one is reported as the PPS by
    // position.
    const std::string sps2 = "Z00AKI2NQDwBE/LAPEiagA==";  // another SPS
    // The H264 rows carry packetization-mode=1 because its absence would add a warning of its own.
    // A lone PPS is found by type as the PPS and by position as the SPS, so both fields hold it.
    // Pieces are reported as written, without padding being added and even when invalid.
    // "aOvssix=" differs from kPps only in its last letter: w has the Base64 value 48, whose two
    // unused low bits are zero, while x is 49 and sets one. The warning wording is the same when
    // the value came from sprop-pps.
    const Case cases[] = {
        {"PPS first",
         "H264",
         fmt::format("packetization-mode=1;sprop-parameter-sets={},{}", kPps, kSps),
         kSps,
         kPps,
         {}},
        {"two SPS: second falls back to PPS",
         "H264",
         fmt::format("packetization-mode=1;sprop-parameter-sets={},{}", kSps, sps2),
         kSps,
         sps2,
         {}},
        {"single piece that is not Base64",
         "H264",
         "packetization-mode=1;sprop-parameter-sets=not*b64",
         "not*b64",
         std::nullopt,
         {"SPS in sprop-parameter-sets is not valid base64"}},
        {"unpadded pieces, blanks and empty pieces",
         "H264",
         "packetization-mode=1; sprop-parameter-sets = , aOvssiw ,, "
         "Z2QAKKzZQHgCJ+XARAAAAwAEAAADAMo8YMZY ",
         kSps,
         "aOvssiw",
         {}},
        {"nonzero trailing bits are invalid",
         "H264",
         fmt::format("packetization-mode=1;sprop-parameter-sets={},aOvssix=", kSps),
         kSps,
         "aOvssix=",
         {"PPS in sprop-parameter-sets is not valid base64"}},
        {"one piece holds both by position",
         "H264",
         "packetization-mode=1;sprop-parameter-sets=aOvssiw=",
         "aOvssiw=",
         "aOvssiw=",
         {}},
        {"other codecs read sprop-parameter-sets too",
         "MP4V-ES",
         fmt::format("sprop-parameter-sets={}", kSps),
         kSps,
         std::nullopt,
         {}},
        {"H265 takes sprop-sps and sprop-pps only",
         "H265",
         fmt::format("sprop-parameter-sets={},{};sprop-sps=QgEB;sprop-pps=RAH*", kSps, kPps),
         "QgEB",
         "RAH*",
         {"PPS in sprop-parameter-sets is not valid base64"}},
        {"HEVC in small letters",
         "hevc",
         "sprop-vps=QAEM; sprop-sps=QgEBAWAAAAMAkAAAAwAAAwA/oAUCAWlllZpJMrwFoCAAAAMAIAAAAwMh",
         "QgEBAWAAAAMAkAAAAwAAAwA/oAUCAWlllZpJMrwFoCAAAAMAIAAAAwMh",
         std::nullopt,
         {}},
        {"no sets",
         "H264",
         "packetization-mode=1;sprop-parameter-sets= , ",
         std::nullopt,
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        // The control line is there to keep the missing-control warning out of the compared list.
        auto result = tracks(sdp({"m=video 0 RTP/AVP 96", "a=rtpmap:96 " + c.codec + "/90000",
                                  "a=fmtp:96 " + c.fmtp, "a=control:v"}));
        ASSERT_EQ(result.size(), 1u) << c.name;
        EXPECT_EQ(result[0].sps_b64, c.sps) << c.name;
        EXPECT_EQ(result[0].pps_b64, c.pps) << c.name;
        EXPECT_EQ(result[0].warnings, c.warnings) << c.name;
    }
}

// The base is the Content-Base if given, else the Content-Location, else the request URL; the
// control is then resolved against it as a URL reference.
TEST(SdpTracks, BaseUrlChoiceAndControlResolution) {
    struct Case {
        const char* name;
        // A whole attribute line rather than a value, so that rows can leave out the colon or the
        // control attribute itself.
        const char* control_line;
        std::optional<std::string_view> base;
        std::optional<std::string_view> location;
        std::optional<std::string> resolved;
    };
    // A Content-Base that does not parse leads straight to the request URL; the valid
    // Content-Location in that row is passed over. For the dot segments, "../x/y?z=1" against
    // /a/b/ drops "b/" and gives /a/x/y?z=1. An empty control value still resolves, to the base
    // with its query, whereas "a=control" without a colon resolves to nothing.
    const Case cases[] = {
        {"request URL without slash loses its last segment", "a=control:trackID=1", std::nullopt,
         std::nullopt, "rtsp://192.0.2.10/trackID=1"},
        {"Content-Base with slash", "a=control:trackID=1", "rtsp://192.0.2.10/live/", std::nullopt,
         "rtsp://192.0.2.10/live/trackID=1"},
        {"Content-Location when no Content-Base", "a=control:trackID=1", std::nullopt,
         "rtsp://192.0.2.12/cam/", "rtsp://192.0.2.12/cam/trackID=1"},
        {"Content-Base wins over Content-Location", "a=control:t", "rtsp://192.0.2.11/a/",
         "rtsp://192.0.2.12/b/", "rtsp://192.0.2.11/a/t"},
        {"Content-Base that is no URL falls back to the request URL", "a=control:t", "not a url",
         "rtsp://192.0.2.12/b/", "rtsp://192.0.2.10/t"},
        {"star is the base", "a=control:*", "rtsp://192.0.2.10/live/", std::nullopt,
         "rtsp://192.0.2.10/live/"},
        {"absolute control kept as written", "a=control:RTSP://192.0.2.11/track", std::nullopt,
         std::nullopt, "RTSP://192.0.2.11/track"},
        {"dot segments and query", "a=control:../x/y?z=1", "rtsp://192.0.2.10/a/b/", std::nullopt,
         "rtsp://192.0.2.10/a/x/y?z=1"},
        {"absolute path", "a=control:/stream2", "rtsp://192.0.2.10:8554/a/b", std::nullopt,
         "rtsp://192.0.2.10:8554/stream2"},
        {"empty control is the base document", "a=control:", "rtsp://192.0.2.10/a/b?x",
         std::nullopt, "rtsp://192.0.2.10/a/b?x"},
        {"control without value", "a=control", std::nullopt, std::nullopt, std::nullopt},
        {"missing control", "a=recvonly", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Format 26 has a static codec entry, so these sections need no rtpmap line.
        auto result = tracks(sdp({"m=video 0 RTP/AVP 26", c.control_line}), c.base, c.location);
        ASSERT_EQ(result.size(), 1u) << c.name;
        EXPECT_EQ(result[0].resolved_control, c.resolved) << c.name;
    }
    // Only the first control attribute counts.
    auto first = tracks(sdp({"m=video 0 RTP/AVP 26", "a=control:one", "a=control:two"}));
    // at() throws if the parse gave no track, where operator[] would read past the end.
    EXPECT_EQ(first.at(0).control, "one");
}

// A lone E9 byte is not valid UTF-8 and becomes U+FFFD, whose UTF-8 form is the three bytes EF BF
// BD.
TEST(SdpTracks, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
    // The variable hides the helper of the same name inside this test, so the parser is called
    // directly. In the literal, the hex escape ends at "r" because that is no hex digit; a letter
    // from a to f there would be taken into the escape.
    const auto tracks = parse_sdp_tracks(
        sdp({"m=video 0 RTP/AVP 96", "a=rtpmap:96 H264/90000", "a=control:cam\xE9ra"}), kRequest,
        std::nullopt, std::nullopt);
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 1u);
    EXPECT_EQ((*tracks)[0].control, "cam\xEF\xBF\xBDra");
    // The URL form percent-encodes each of the three replacement bytes, while the control above
    // keeps them raw.
    EXPECT_EQ((*tracks)[0].resolved_control, "rtsp://192.0.2.10/cam%EF%BF%BDra");
}

TEST(SdpTracks, FailsOnlyOnUnreadableSdpOrBase) {
    // Neither the request URL nor the Content-Base parses here. The error describes the request
    // URL, the last one tried, and its detail is taken from url::parse so that the wording is not
    // fixed in this test.
    EXPECT_EQ(parse_sdp_tracks(sdp({"m=video 0 RTP/AVP 96"}), "not a url", "neither", std::nullopt)
                  .error(),
              "invalid SDP base URL: " + url::describe(url::parse("not a url").error()));
    auto html = parse_sdp_tracks("<html>401</html>", kRequest, std::nullopt, std::nullopt);
    ASSERT_FALSE(html);
    EXPECT_THAT(html.error(), ::testing::StartsWith("SDP parse failed: "));
    // A description without m= lines is a success with no tracks, not an error; bare LF line ends
    // are accepted too.
    auto no_media = parse_sdp_tracks("v=0\ns=x\n", kRequest, std::nullopt, std::nullopt);
    ASSERT_TRUE(no_media);
    EXPECT_TRUE(no_media->empty());
}

TEST(SdpDescription, ReadsMediaSections) {
    // Mixes what the parser has to tolerate: blank lines before and between sections, LF next to
    // CRLF, a port with a count, doubled spaces and an unknown line type.
    auto parsed = parse_sdp(
        "\r\nv=0\no=- 0 0 IN IP4 0.0.0.0\r\na=session:level\r\n\r\nm=video 5004/2  RTP/AVP  96 "
        "97\r\n"
        "a=rtpmap:96 H264/90000\na=recvonly\na=fmtp:96 a=b:c\r\nx=unknown line\r\n"
        "m=application 0 RTP/AVP\r\n");
    ASSERT_TRUE(parsed) << parsed.error();
    // The session attribute is not listed under a medium. Of the two spaces after RTP/AVP one is
    // the separator and the other stays in " 96 97". An attribute splits at its first colon, so
    // "fmtp:96 a=b:c" keeps the later one in its value, and a name without a colon has no value.
    SdpDescription expected;
    expected.media = {
        {"video",
         " 96 97",
         {{"rtpmap", "96 H264/90000"}, {"recvonly", std::nullopt}, {"fmtp", "96 a=b:c"}}},
        {"application", "", {}},
    };
    EXPECT_EQ(*parsed, expected);
}

TEST(SdpDescription, RefusesWhatIsNoSdp) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Line numbers in the messages count from 1. A text of blanks alone counts as empty, and a
    // digit is not accepted as a line type.
    const Case cases[] = {
        {"", "the description is empty"},
        {"\r\n \r\n", "the description is empty"},
        {"o=- 0 0 IN IP4 0.0.0.0\r\nv=0\r\n",
         "line 1 comes before the v= line that must open a description"},
        {"v=0\r\nhello\r\n", "line 2 is not a <type>=<value> line"},
        {"v=0\r\n1=x\r\n", "line 2 is not a <type>=<value> line"},
        {"v=0\r\nm=video 0\r\n", "line 2: m= line needs media, port and protocol"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_sdp(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

TEST(SdpFmtp, ParsesParameters) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* fmtp;
        Map expected;
    };
    // Parts split at ";" and then at the first "=", so "a=b=c" has the value "b=c" until "A=2"
    // replaces it: names are lower-cased and the last one wins. Values keep their case. "flag" has
    // no "=" and is dropped, while "=x" is kept under an empty name. Unicode blanks around a value
    // are trimmed like ASCII ones.
    const Case cases[] = {
        {"packetization-mode=1; profile-level-id=42E01F",
         {{"packetization-mode", "1"}, {"profile-level-id", "42E01F"}}},
        {" Sprop-Parameter-Sets = Z2Q=,aM4= ;;flag; =x; a=b=c ; A=2",
         {{"sprop-parameter-sets", "Z2Q=,aM4="}, {"", "x"}, {"a", "2"}}},
        {"", {}},
        {"key=\u00a0value\u2003", {{"key", "value"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_fmtp_params(c.fmtp), c.expected) << c.fmtp;
}

TEST(SdpTracks, EncoderDescriptions) {
    // Binary mode keeps the line ends as stored. A file that cannot be opened reads as an empty
    // string, which then fails the size check after tracks().
    auto read = [](const char* name) {
        std::ifstream in(std::string(ONDREL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto h264 = tracks(read("ffmpeg_h264.sdp"));
    ASSERT_EQ(h264.size(), 1u);
    EXPECT_EQ(h264[0].codec, "H264");
    EXPECT_EQ(h264[0].packetization_mode, "1");
    EXPECT_EQ(h264[0].profile_level_id, "64001E");
    // Optional fails on an absent value instead of dereferencing it; only the start is compared.
    EXPECT_THAT(h264[0].sps_b64, ::testing::Optional(::testing::StartsWith("Z2QAHq")));
    EXPECT_THAT(h264[0].pps_b64, ::testing::Optional(::testing::StartsWith("aO")));
    // The file has no control line for its track, which is a warning and does not stop the other
    // fields from being read.
    EXPECT_EQ(h264[0].warnings, std::vector<std::string>{"missing control attribute"});

    auto h265 = tracks(read("ffmpeg_h265.sdp"));
    ASSERT_EQ(h265.size(), 1u);
    EXPECT_EQ(h265[0].codec, "H265");
    EXPECT_THAT(h265[0].sps_b64, ::testing::Optional(::testing::StartsWith("QgEB")));
    EXPECT_EQ(h265[0].pps_b64, "RAHBcrRiQA==");
    EXPECT_EQ(h265[0].warnings, std::vector<std::string>{"missing control attribute"});
}

}  // namespace
}  // namespace ondrel::rtsp
