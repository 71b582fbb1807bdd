/*
 * Pins the session file format from both sides: the bytes the encoder writes, and what the decoder
 * accepts, repairs or refuses. Most tests go through encode() and decode(), which fix the clock
 * and the file name so that timestamps and error texts can be compared exactly. Where the encoder
 * would not write the input, envelope() wraps hand-written keys around a real idle session, so
 * just the keys under test differ. Reading bytes from disk is a separate step with its own errors,
 * tested on a temporary directory without decoding.
 */
#include "ondrel/model/session_file.hpp"
#include "ondrel/model/summaries.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ondrel::model {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 2025-03-14T09:26:53Z
constexpr std::chrono::sys_seconds kSavedAt{std::chrono::seconds{1741944413}};
// A whole second, so it prints without a fraction; tests that want milliseconds add them.
const auto kNow = std::chrono::system_clock::time_point{kSavedAt};

// Uses EXPECT because ASSERT needs a function returning void. A failed encode therefore yields ""
// and the calling test carries on to fail on its own checks.
std::string encode(const StreamSession& s, std::chrono::system_clock::time_point at = kNow) {
    auto bytes = encode_session_file(s, at);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or("");
}

// The file name and clock given here come back in the result of a legacy file, as its source and
// created_at; LegacyManifest compares both.
tl::expected<StreamSession, std::string> decode(std::string_view bytes) {
    return decode_session_file(bytes, "cam.odsession", kNow);
}

// An envelope around the idle session with the given extra keys spliced in.
std::string envelope(std::string_view head, std::string_view tail = "") {
    // The idle session has no video, so the session object is the last member and the text ends in
    // "}\n}". The slicing below depends on that.
    const std::string full = encode(StreamSession::empty());
    // The closing quote and colon keep this from matching "sessionId" or "session_id".
    const auto session_at = full.find("\"session\":");
    // The offset 11 skips the key, its colon and one space, landing on the opening brace. The
    // length drops 2 more characters at the end, the newline and the outer brace, hence 13. The
    // pieces are joined as they stand: a non-empty head must end with a comma and a tail must
    // begin with one.
    return fmt::format(
        "{{{}\"session\": {}{}}}", head,
        std::string_view(full).substr(session_at + 11, full.size() - session_at - 13), tail);
}

TEST(SessionFile, WritesTheEnvelopeKeysInOrder) {
    StreamSession s = StreamSession::empty();
    s.session_id = "s-1";
    // The 589 ms must show as .589 in createdAt, while the later encode at kNow shows no fraction
    // at all.
    const std::string text = encode(s, kNow + 589ms);
    EXPECT_THAT(text, StartsWith("{\n  \"version\": 2,\n  \"product\": \"ondrel\",\n"
                                 "  \"productVersion\": \"1.0.8\",\n"
                                 "  \"createdAt\": \"2025-03-14T09:26:53.589+00:00\",\n"
                                 "  \"sessionId\": \"s-1\",\n  \"session\": {\n"
                                 "    \"session_id\": \"s-1\",\n"));
    // Without video the member is left out rather than written as null or "".
    EXPECT_EQ(text.find("annexBB64"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
    EXPECT_THAT(encode(s), HasSubstr("\"createdAt\": \"2025-03-14T09:26:53+00:00\""));

    // Five bytes make one full base64 group and one short one: 00 00 00 gives AAAA, 01 67 gives
    // AWc=.
    s.annex_b = {0, 0, 0, 1, 0x67};
    const std::string with_video = encode(s);
    EXPECT_THAT(with_video, ::testing::EndsWith("  },\n  \"annexBB64\": \"AAAAAWc=\"\n}"));
}

TEST(SessionFile, RoundTripKeepsSessionAndVideoBytes) {
    StreamSession s = StreamSession::empty();
    s.session_id = "live-1";
    // Differs from the save time, so the comparison fails if the reader takes the envelope's
    // createdAt in place of the session's own value.
    s.created_at = "2026-01-02T03:04:05Z";
    s.transport_used = "RTP/AVP/TCP (interleaved)";
    s.metadata["remote"] = "10.0.0.1:554";
    // 7 is coprime to 256, so the wrapped products run through every byte value. 1000 leaves a
    // remainder of 1 when divided by 3, so the base64 text also ends in padding.
    for (int i = 0; i < 1000; ++i) s.annex_b.push_back(static_cast<std::uint8_t>(i * 7));
    const auto back = decode(encode(s));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, s);
}

// A stream's peak jitter is kept in the file; a file written before it was
// kept still opens, and its figure falls back to the last jitter and the
// telemetry.
TEST(SessionFile, PeakJitterIsKeptAndAnOlderFileFallsBack) {
    // The last jitter 2, peak 31 and telemetry 9 all differ, so the result tells which one was
    // used: 31 with the peak kept, 9 once it is removed.
    StreamSession s = StreamSession::empty();
    RtpStreamMetrics stream;
    stream.stream_id = "ssrc-00005eed";
    stream.jitter_ms = 2.0;
    stream.peak_jitter_ms = 31.0;
    s.rtp_metrics.push_back(stream);
    TelemetryPoint point;
    point.jitter_ms = 9.0;
    s.telemetry.push_back(point);

    const std::string text = encode(s);
    const auto back = decode(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, s);
    EXPECT_EQ(max_jitter_ms(*back), 31.0);

    // Taking the preceding comma along keeps the JSON valid after the cut. The text must match the
    // writer's indentation and number format exactly.
    const std::string key = ",\n        \"peak_jitter_ms\": 31.0";
    const std::size_t at = text.find(key);
    // Must be fatal: erase() at npos would throw std::out_of_range.
    ASSERT_NE(at, std::string::npos) << text;
    const auto older = decode(std::string(text).erase(at, key.size()));
    ASSERT_TRUE(older.has_value()) << older.error();
    ASSERT_EQ(older->rtp_metrics.size(), 1u);
    // A missing key reads as no value, not as 0, which is what lets max_jitter_ms() fall back.
    EXPECT_FALSE(older->rtp_metrics[0].peak_jitter_ms);
    EXPECT_EQ(max_jitter_ms(*older), 9.0);
}

// Bad base64 does not refuse the file: the session still opens, with no video bytes. Whitespace is
// tolerated around the text but not within it.
TEST(SessionFile, AnnexBTextForms) {
    struct Case {
        // Each non-empty member carries its own trailing comma, because it is spliced in just
        // before the session key.
        const char* member;  // the annexBB64 member, or "" for none
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<std::uint8_t> abc = {'a', 'b', 'c', 'd'};
    // YWJj is "abc" and ZA== is "d". In ZB== the B sets one of the four bits left over after the
    // last byte, so a lenient decoder would also give "d"; here it must give nothing. The doubled
    // backslashes leave JSON escapes, which become real whitespace once parsed.
    const Case cases[] = {
        {"", {}},
        {"\"annexBB64\": null, ", {}},
        {"\"annexBB64\": \"\", ", {}},
        {"\"annexBB64\": \"YWJjZA==\", ", abc},
        {"\"annexBB64\": \" \\n YWJjZA==\\r\\n\\t \", ", abc},
        {"\"annexBB64\": \"YWJjZA\", ", {}},       // padding left out
        {"\"annexBB64\": \"YWJj\\nZA==\", ", {}},  // line break inside
        {"\"annexBB64\": \"YWJjZB==\", ", {}},     // non-zero trailing bits
    };
    for (const auto& c : cases) {
        const auto s = decode(envelope(
            fmt::format("\"version\": 2, \"product\": \"ondrel\", \"productVersion\": \"x\", "
                        "\"createdAt\": \"t\", \"sessionId\": \"id\", {}",
                        c.member)));
        ASSERT_TRUE(s.has_value()) << c.member << s.error();
        EXPECT_EQ(s->annex_b, c.bytes) << c.member;
    }
}

TEST(SessionFile, ProductAndVersionChecks) {
    struct Case {
        const char* product;
        int version;
        const char* error;  // "" when it opens
    };
    // Versions 0 to 2 open. The product is compared exactly, including case and trailing space,
    // and is checked before the version: the last row breaks both rules and reports the product.
    const Case cases[] = {
        {"ondrel", 0, ""},
        {"ondrel", 1, ""},
        {"ondrel", 2, ""},
        {"ondrel", 3, "unsupported .odsession version 3"},
        {"Ondrel", 2, "unsupported .odsession product 'Ondrel'"},
        {"ondrel ", 9, "unsupported .odsession product 'ondrel '"},
    };
    for (const auto& c : cases) {
        // The keys come in another order than the writer's, and "extra" is an unknown nested
        // value; neither may stop the file from opening.
        const auto s = decode(envelope(
            fmt::format("\"sessionId\": \"x\", \"createdAt\": \"\", \"productVersion\": \"9\", "
                        "\"product\": \"{}\", \"version\": {}, \"extra\": {{\"a\": [1, {{}}]}}, ",
                        c.product, c.version)));
        if (*c.error == '\0') {
            EXPECT_TRUE(s.has_value()) << c.product << c.version;
            // "ready" is the idle session's own id, so the envelope's sessionId "x" does not
            // override it. value_or keeps a failed decode from being dereferenced.
            EXPECT_EQ(s.value_or(StreamSession{}).session_id, "ready");
        } else {
            ASSERT_FALSE(s.has_value());
            EXPECT_EQ(s.error(), c.error);
        }
    }
}

TEST(SessionFile, ErrorTextsQuoteOnlyAShortPrefix) {
    // One million characters, of which the message may repeat just the first 64, followed by an
    // ellipsis.
    const std::string product(1'000'000, 'p');
    const auto s = decode(envelope(
        fmt::format(R"("version": 2, "product": "{}", "productVersion": "", "createdAt": "", )"
                    R"("sessionId": "", )",
                    product)));
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error(), "unsupported .odsession product '" + std::string(64, 'p') + "\u2026'");
}

TEST(SessionFile, NotAnArchive) {
    const std::string not_archive = "file is not a valid Ondrel .odsession archive";
    // Valid JSON that is neither an envelope nor an object with an ondrel manifest.
    const char* texts[] = {
        R"({"manifest": {"product": "other", "sessionId": "a"}})",
        R"({"manifest": "ondrel"})",
        R"({"product": "ondrel"})",
        "[1, 2]",
        "\"ondrel\"",
        "42",
    };
    // Well-formed JSON envelopes that break the reading rules.
    const std::string keys =
        R"("product": "ondrel", "productVersion": "", "createdAt": "", "sessionId": "", )";
    // In turn: a repeated version, then a string, a negative and a fractional one, no version at
    // all, annexBB64 as a number, and a session lacking most of its fields. With no manifest to
    // fall back on, each ends in the same message. Note that -1 counts as a broken envelope,
    // whereas 3 is reported as an unsupported version.
    const std::string broken[] = {
        envelope("\"version\": 2, \"version\": 2, " + keys),
        envelope("\"version\": \"2\", " + keys),
        envelope("\"version\": -1, " + keys),
        envelope("\"version\": 2.0, " + keys),
        envelope(keys),
        envelope("\"version\": 2, " + keys, ", \"annexBB64\": 5"),
        R"({"version": 2, )" + keys + R"("session": {"session_id": "x"}})",
    };
    for (const std::string& text : broken) {
        const auto s = decode(text);
        ASSERT_FALSE(s.has_value()) << text;
        EXPECT_EQ(s.error(), not_archive) << text;
    }
    for (const char* text : texts) {
        const auto s = decode(text);
        ASSERT_FALSE(s.has_value()) << text;
        EXPECT_EQ(s.error(), not_archive) << text;
    }
    // Text that is not JSON gets a different message: a cut-off object, empty input, and
    // characters after a complete value.
    for (const char* bad : {"{\"version\": 2, ", "", "{\"a\": 1} x"}) {
        const auto s = decode(bad);
        ASSERT_FALSE(s.has_value());
        EXPECT_THAT(s.error(), StartsWith("malformed .odsession JSON: ")) << bad;
        // The fixed prefix is 27 characters long, so a longer text means the parser's detail
        // follows it.
        EXPECT_GT(s.error().size(), 27u);
    }
}

TEST(SessionFile, LegacyManifest) {
    struct Case {
        const char* manifest_extra;
        const char* id;
    };
    // A string sessionId is taken as it is, even when empty; a number or a missing key gives
    // "legacy-session".
    const Case cases[] = {
        {R"(, "sessionId": "old-7")", "old-7"},
        {R"(, "sessionId": "")", ""},
        {R"(, "sessionId": 7)", "legacy-session"},
        {"", "legacy-session"},
    };
    for (const auto& c : cases) {
        const auto s = decode(fmt::format(
            R"({{"files": [1], "manifest": {{"product": "ondrel"{}}}}})", c.manifest_extra));
        ASSERT_TRUE(s.has_value()) << s.error();
        // A legacy file yields the idle session with four fields replaced; created_at comes from
        // the clock passed to decode(), not from the file.
        StreamSession expected = StreamSession::empty();
        expected.session_id = c.id;
        expected.created_at = "2025-03-14T09:26:53+00:00";
        expected.source = ProbeSource::SessionFile{"cam.odsession"};
        expected.transport_used = "Legacy v1 .odsession";
        EXPECT_EQ(*s, expected);
    }
    // An envelope whose session does not read falls back to its manifest.
    const auto fallback = decode(envelope(
        "\"manifest\": {\"product\": \"ondrel\"}, \"version\": 2, \"product\": \"ondrel\", ", ""));
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->transport_used, "Legacy v1 .odsession");
}

// Gives each test its own directory. The process id and test name in the path keep parallel runs
// apart, and TearDown also runs when an ASSERT ends a test early.
class SessionFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               fmt::format("ondrel-session-file-{}-{}", ::getpid(),
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(SessionFileOnDisk, ReadErrorsNameThePath) {
    const auto missing = read_session_file_bytes(dir_ / "none.odsession");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), fmt::format("read .odsession {}: No such file or directory",
                                           (dir_ / "none.odsession").string()));

    const auto directory = read_session_file_bytes(dir_);
    ASSERT_FALSE(directory.has_value());
    EXPECT_THAT(directory.error(), HasSubstr("Is a directory"));

    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that simply opened it would hang the test.
    const auto fifo = dir_ / "pipe.odsession";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto from_pipe = read_session_file_bytes(fifo);
    ASSERT_FALSE(from_pipe.has_value());
    EXPECT_EQ(from_pipe.error(),
              fmt::format("read .odsession {}: not a regular file", fifo.string()));

    // A sparse file just over the limit is refused without being read.
    const auto huge = dir_ / "huge.odsession";
    const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate sets the size to one byte past the limit without writing any data, so the test
    // needs almost no disk space where sparse files are supported.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxSessionFileBytes + 1)), 0);
    ::close(fd);
    const auto refused = read_session_file_bytes(huge);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(
        refused.error(),
        fmt::format("read .odsession {}: file is larger than the 1024 MiB limit", huge.string()));

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir_ / "small.odsession") << "{}";
    const auto small = read_session_file_bytes(dir_ / "small.odsession");
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->text(), "{}");
}

// The name is kept as given, including the case of its extension. The fallback covers paths with
// no usable last component, the root and "..", and names that are not valid UTF-8.
TEST(SessionFileName, LastComponentOrFallback) {
    EXPECT_EQ(session_file_name("/data/cams/lobby.ODSESSION"), "lobby.ODSESSION");
    EXPECT_EQ(session_file_name("relative.odsession"), "relative.odsession");
    EXPECT_EQ(session_file_name("/"), "session.odsession");
    EXPECT_EQ(session_file_name("/data/.."), "session.odsession");
    EXPECT_EQ(session_file_name("/data/\xff\xfe.odsession"), "session.odsession");
}

}  // namespace
}  // namespace ondrel::model
