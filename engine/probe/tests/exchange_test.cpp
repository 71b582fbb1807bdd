/*
 * Checks one request and its answer at a time against a server that follows a script of turns,
 * each an expected request and the actions that reply to it. The tests look at the same run from
 * several sides: the bytes the server received, the reply or error text returned, and the messages
 * and handshake steps left in the draft. The counters tie these together, since CSeq moves per
 * request sent while message ids count requests and answers alike. Timing tests use short client
 * timeouts against longer scripted pauses, so changing one number means checking the other.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include <fmt/format.h>
#include <ondrel/text/readable_number.hpp>

#include "exchange_harness.hpp"
#include "exchange_parts.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;
using rtsp_testing::Close;
using rtsp_testing::expect;
using rtsp_testing::Expect;
using rtsp_testing::interleaved;
using rtsp_testing::Pause;
using rtsp_testing::reply;
using rtsp_testing::ScriptedServer;
using rtsp_testing::Send;
using rtsp_testing::Turn;

const std::string kSdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
// The empty list that server.problems() and a message's warnings are compared with when nothing
// went wrong.
const std::vector<std::string> kNone;

// Follows two exchanges end to end: wire bytes, replies, counters, message records and steps.
TEST(ExchangeTest, FirstTwoExchangesOfAConnection) {
    ScriptedServer server({
        Turn{expect("OPTIONS"), {reply().with_header("Public", "OPTIONS, DESCRIBE, SETUP, PLAY")}},
        Turn{expect("DESCRIBE").with_cseq("2").with_header("Accept", "application/sdp"),
             {reply().with_header("Content-Type", "application/sdp").with_body(kSdp)}},
    });
    const Outcome run =
        run_calls(server, {},
                  {exchange("OPTIONS"), exchange("DESCRIBE").header("Accept", "application/sdp")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(server.problems(), kNone);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Compares the whole request text, so a changed header order, an extra header or a missing
    // blank line fails here.
    EXPECT_EQ(requests[0],
              "OPTIONS " + server.url() + " RTSP/1.0\r\nCSeq: 1\r\nUser-Agent: Ondrel/2.0\r\n\r\n");
    EXPECT_EQ(requests[1], "DESCRIBE " + server.url() +
                               " RTSP/1.0\r\nCSeq: 2\r\nUser-Agent: Ondrel/2.0\r\nAccept: "
                               "application/sdp\r\n\r\n");

    ASSERT_EQ(run.results.size(), 2u);
    ASSERT_TRUE(run.results[0]);
    EXPECT_EQ(run.results[0]->status_code, 200);
    EXPECT_EQ(rtsp::find_header(run.results[0]->headers, "Public"),
              "OPTIONS, DESCRIBE, SETUP, PLAY");
    EXPECT_TRUE(run.results[0]->body.empty());
    ASSERT_TRUE(run.results[1]);
    EXPECT_EQ(std::string(run.results[1]->body.begin(), run.results[1]->body.end()), kSdp);
    // The client holds the number for the next request: 1 and 2 were used, so 3 remains. Messages
    // count both directions, two requests and two answers making 4.
    EXPECT_EQ(run.cseq, 3u);
    EXPECT_EQ(run.message_count, 4u);

    const auto& messages = run.draft.messages;
    ASSERT_EQ(messages.size(), 4u);
    const std::vector<std::tuple<std::string, std::string, std::string>> expected_records = {
        {"rtsp-1", "client -> server", "OPTIONS"},
        {"rtsp-2", "server -> client", "200 OK"},
        {"rtsp-3", "client -> server", "DESCRIBE"},
        {"rtsp-4", "server -> client", "200 OK"},
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].id, std::get<0>(expected_records[i]));
        EXPECT_EQ(messages[i].direction, std::get<1>(expected_records[i]));
        EXPECT_EQ(messages[i].method_or_status, std::get<2>(expected_records[i]));
        EXPECT_EQ(messages[i].warnings, kNone);
        // Offsets may be equal but must not go back, because records are added in the order things
        // happened.
        if (i > 0) {
            EXPECT_LE(messages[i - 1].offset_ms, messages[i].offset_ms);
        }
    }
    EXPECT_EQ(messages[0].related_method, "OPTIONS");
    EXPECT_EQ(messages[1].related_method, "OPTIONS");

    const auto& steps = run.draft.handshake;
    // The connect step from the harness plus one step per exchange. A step describes the answer,
    // so its message_id names the answer's record, rtsp-2 here, and not the request's rtsp-1.
    ASSERT_EQ(steps.size(), 3u);
    const auto& options = steps[1];
    EXPECT_EQ(options.id, "hs-2");
    EXPECT_EQ(options.stage_label, "OPTIONS");
    EXPECT_EQ(options.direction, "server -> client");
    EXPECT_EQ(options.summary, "200 OK");
    EXPECT_EQ(options.status_code, 200);
    EXPECT_EQ(options.severity, model::Severity::Ok);
    EXPECT_EQ(options.message_id, "rtsp-2");
    EXPECT_EQ(options.offset_ms, messages[1].offset_ms);
    ASSERT_TRUE(options.rtt_ms);
    EXPECT_GT(*options.rtt_ms, 0.0);
    // From the send to the answer: the gap between the two records' offsets.
    EXPECT_NEAR(*options.rtt_ms, options.offset_ms - messages[0].offset_ms, 1e-6);
    // The OPTIONS detail shows the request's CSeq and the round trip with no decimals, while the
    // DESCRIBE step below shows the answer's content type instead.
    EXPECT_EQ(options.detail,
              fmt::format("CSeq 1 \u00b7 {} ms RTT", text::format_fixed(*options.rtt_ms, 0)));

    EXPECT_EQ(steps[2].id, "hs-3");
    EXPECT_EQ(steps[2].stage_label, "DESCRIBE");
    EXPECT_EQ(steps[2].detail, "application/sdp");
    EXPECT_EQ(steps[2].message_id, "rtsp-4");
}

TEST(ExchangeTest, HeaderOrderIsCSeqUserAgentExtrasAuthorization) {
    ScriptedServer server({Turn{expect("SETUP"), {reply()}}});
    ClientSetup setup;
    setup.username = "admin";
    setup.password = "secret";
    setup.user_agent = "go2rtc/1.9.8";
    // With the challenge already held, even a plain exchange sends Authorization on its first
    // request, so one scripted turn is enough.
    setup.challenge = rtsp::BasicChallenge{"cam"};
    const Outcome run = run_calls(server, setup,
                                  {exchange("SETUP")
                                       .header("Transport", "RTP/AVP/TCP;unicast;interleaved=0-1")
                                       .header("Session", "abc")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "SETUP " + server.url() +
                  " RTSP/1.0\r\nCSeq: 1\r\nUser-Agent: go2rtc/1.9.8\r\nTransport: "
                  "RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: abc\r\nAuthorization: Basic "
                  "YWRtaW46c2VjcmV0\r\n\r\n");
    // The transcript keeps the request with its credentials redacted.
    ASSERT_FALSE(run.draft.messages.empty());
    // Searches for the encoded credential the server did receive above, so the check covers the
    // same value that went over the wire.
    EXPECT_EQ(run.draft.messages[0].raw_redacted.find("YWRtaW46c2VjcmV0"), std::string::npos);
}

// The nonce count moves before every Authorization is built, whether or not a
// value results, and never wraps.
TEST(ExchangeTest, NonceCountAndAuthorizationOfAHeldChallenge) {
    // Both requests of a case must meet the same expectation. The count before and after shows two
    // steps, such as 7 to 9, even where no header is sent.
    struct Case {
        const char* name;
        rtsp::AuthChallenge challenge;
        std::string username;
        std::uint32_t nonce_count_before;
        std::uint32_t nonce_count_after;
        Expect expected;
    };
    // The largest 32-bit count, which is ffffffff in the eight hex digits of the header. One more
    // step would wrap to 0, so before and after are both kMax.
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    rtsp::DigestChallenge digest;
    digest.params = {{"realm", "cam"}, {"nonce", "n1"}, {"qop", "auth"}};
    digest.cnonce = "0a4f113b";
    // Lacks the nonce that a digest is computed from, so no Authorization can be built, yet the
    // count still goes from 0 to 2.
    rtsp::DigestChallenge no_nonce;
    no_nonce.params = {{"realm", "cam"}};
    const Case cases[] = {
        {"basic on every request", rtsp::BasicChallenge{}, "u", 7, 9,
         expect().authorized("u", "p")},
        {"no user name, no header", rtsp::BasicChallenge{}, "", 0, 2,
         expect().without("Authorization")},
        {"digest without nonce, no header", no_nonce, "u", 0, 2, expect().without("Authorization")},
        {"digest counts up", digest, "u", 0, 2, expect().authorized("u", "p")},
        {"saturated count stays", digest, "u", kMax, kMax,
         expect().authorized("u", "p").with_nonce_count("ffffffff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same expectation is scripted twice, which shows that the second request is
        // authorized, or left bare, just like the first.
        ScriptedServer server({Turn{c.expected, {reply()}}, Turn{c.expected, {reply()}}});
        ClientSetup setup;
        setup.username = c.username;
        setup.password = "p";
        setup.challenge = c.challenge;
        setup.nonce_count = c.nonce_count_before;
        const Outcome run = run_calls(server, setup, {exchange("OPTIONS"), exchange("OPTIONS")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(server.problems(), kNone);
        EXPECT_EQ(run.nonce_count, c.nonce_count_after);
    }
}

TEST(ExchangeTest, StepSeverityByStatus) {
    // The values sit at the edges of the rule: 200 to 299 are Ok, and of the codes outside that
    // range 301, 302 and 401 are Info. The neighbours 100, 303 and 403 are errors, so a check on
    // the 3xx or 4xx class as a whole would fail.
    const std::pair<std::uint16_t, model::Severity> cases[] = {
        {200, model::Severity::Ok},    {204, model::Severity::Ok},    {299, model::Severity::Ok},
        {301, model::Severity::Info},  {302, model::Severity::Info},  {401, model::Severity::Info},
        {100, model::Severity::Error}, {303, model::Severity::Error}, {403, model::Severity::Error},
        {404, model::Severity::Error}, {454, model::Severity::Error}, {461, model::Severity::Error},
        {500, model::Severity::Error},
    };
    for (const auto& [status, severity] : cases)
        EXPECT_EQ(detail::step_severity(status), severity) << status;
}

// An error status is still an answer: the exchange succeeds and returns the reply, and the failure
// shows in the step's severity and in a finding. The retry mark adds the (Auth) suffix to the
// label.
TEST(ExchangeTest, StepOfAnAuthenticatedRetryWithAnErrorStatus) {
    ScriptedServer server({Turn{expect(), {reply(454, "Session Not Found")}}});
    const Outcome run = run_calls(server, {}, {exchange("PLAY").marked_as_retry()});
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.results[0]);
    EXPECT_EQ(run.results[0]->status_code, 454);
    ASSERT_EQ(run.draft.handshake.size(), 2u);
    const auto& step = run.draft.handshake[1];
    EXPECT_EQ(step.stage_label, "PLAY (Auth)");
    EXPECT_EQ(step.summary, "454 Session Not Found");
    EXPECT_EQ(step.severity, model::Severity::Error);
    // The draft derives its control finding from the recorded answer.
    ASSERT_EQ(run.draft.findings.size(), 1u);
    // The id joins the status and the id of the answer's message; rtsp-1 is the request, so the
    // answer is rtsp-2.
    EXPECT_EQ(run.draft.findings[0].id, "rtsp-err-454-rtsp-2");
}

TEST(ExchangeTest, InterleavedFramesBeforeTheAnswerAreDropped) {
    // Two small frames on different channels and one with a 3000-byte payload come first, so the
    // reader must step over whole frames by their length to find the answer.
    ScriptedServer server(
        {Turn{expect(),
              {Send{interleaved(0, "\x80\x60rtp")}, Send{interleaved(1, "\x81\xc8rtcp")},
               Send{interleaved(0, std::string(3000, 'x'))}, reply()}}});
    const Outcome run = run_calls(server, {}, {exchange("OPTIONS")});
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.results[0]) << run.results[0].error();
    EXPECT_EQ(run.results[0]->status_code, 200);
    // The request and its answer; the three skipped frames leave no message record and no packet.
    EXPECT_EQ(run.draft.messages.size(), 2u);
    EXPECT_TRUE(run.draft.rtp_packets.empty());
    EXPECT_TRUE(run.draft.rtcp_packets.empty());
}

// CSeq is compared after the answer is accepted, so a mismatch costs a warning and not the
// exchange. A missing header gives two warnings, the absence itself and then the failed
// comparison.
TEST(ExchangeTest, AnswerWithAnotherOrNoCSeqIsTakenWithAWarning) {
    const std::pair<rtsp_testing::Reply, std::vector<std::string>> cases[] = {
        {reply().with_cseq("7"), {"CSeq mismatch: expected 1, got 7"}},
        {reply().without_cseq(), {"missing CSeq header", "CSeq mismatch: expected 1, got missing"}},
    };
    for (const auto& [answer, warnings] : cases) {
        ScriptedServer server({Turn{expect(), {answer}}});
        const Outcome run = run_calls(server, {}, {exchange("OPTIONS")});
        ASSERT_TRUE(run.finished);
        ASSERT_TRUE(run.results[0]);
        ASSERT_EQ(run.draft.messages.size(), 2u);
        EXPECT_EQ(run.draft.messages[1].warnings, warnings);
        // The connect step and the exchange's own step, which is added despite the warnings.
        EXPECT_EQ(run.draft.handshake.size(), 2u);
    }
}

// Every failure leaves the request record in the draft and adds no step.
TEST(ExchangeTest, FailuresAndTheirTexts) {
    // The 70000 padding bytes alone pass the limit of 65536, so the block is refused whatever the
    // other lines add.
    const std::string huge_header =
        "RTSP/1.0 200 OK\r\nCSeq: 1\r\nX-Pad: " + std::string(70000, 'a') + "\r\n\r\n";
    struct Case {
        const char* name;
        std::vector<rtsp_testing::Action> actions;
        std::string error;
    };
    // Where the stream ends decides the text: a close before any byte is an EOF for the method,
    // while a close inside a header or body is a broken frame. For the oversized body just the
    // header is sent, one byte over the limit, so the refusal must come from the declared length
    // and not from reading the body.
    const Case cases[] = {
        {"silence", {}, "OPTIONS timed out"},
        {"close", {Close{}}, "EOF waiting for OPTIONS response"},
        {"cut in the header",
         {Send{"RTSP/1.0 200 OK\r\nCSe"}, Close{}},
         "TCP stream ended within an RTSP/interleaved frame"},
        {"cut in the body",
         {Send{"RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 10\r\n\r\nv=0"}, Close{}},
         "TCP stream ended within an RTSP/interleaved frame"},
        {"header block over 64 KiB", {Send{huge_header}}, "RTSP header exceeded 64KiB"},
        {"body over the limit",
         {Send{"RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 16777217\r\n\r\n"}},
         "RTSP body length 16777217 exceeds configured limit 16777216"},
        {"bad status line",
         {Send{"RTSP/1.0 abc OK\r\nCSeq: 1\r\n\r\n"}},
         "invalid RTSP status line: RTSP/1.0 abc OK"},
        {"a request from the server",
         {Send{"OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n"}},
         "expected RTSP response"},
        {"frames then silence", {Send{interleaved(0, "\x80\x60")}}, "OPTIONS timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({Turn{expect("OPTIONS"), c.actions}});
        ClientSetup setup;
        // The silent cases have to wait this out in full, so it is kept well below the default of
        // 3000 ms.
        setup.response_timeout = 300ms;
        const Outcome run = run_calls(server, setup, {exchange("OPTIONS")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(error_of(run.results[0]), c.error);
        ASSERT_EQ(run.draft.messages.size(), 1u);
        EXPECT_EQ(run.draft.messages[0].id, "rtsp-1");
        EXPECT_EQ(run.draft.handshake.size(), 1u);
        // The number was spent although no answer came: CSeq 1 went out, so the next request takes
        // 2 and cannot be confused with the failed one.
        EXPECT_EQ(run.cseq, 2u);
        EXPECT_EQ(server.problems(), kNone);
    }
}

// The timeout covers the whole exchange. Frames arrive about every 20 ms, far inside the 200 ms
// timeout, so a timer restarted by each frame would not run out until the media stopped.
TEST(ExchangeTest, MediaDoesNotStretchTheWait) {
    std::vector<rtsp_testing::Action> chatter;
    for (int i = 0; i < 200; ++i) {
        chatter.push_back(Send{interleaved(0, "\x80\x60media")});
        chatter.push_back(Pause{20ms});
    }
    ScriptedServer server({Turn{expect(), chatter}});
    ClientSetup setup;
    setup.response_timeout = 200ms;
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = run_calls(server, setup, {exchange("OPTIONS")});
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(error_of(run.results[0]), "OPTIONS timed out");
    // The media goes on for four seconds; the wait ends long before.
    EXPECT_LT(waited, 2s);
}

TEST(ExchangeTest, FailedWriteKeepsTheRequestRecord) {
    // An empty script, since no request is meant to arrive.
    ScriptedServer server(std::vector<Turn>{});
    const Outcome run = run_calls(server, {}, {exchange("OPTIONS").closed_first()});
    ASSERT_TRUE(run.finished);
    // Just the prefix is compared, because the rest is the system's own error text and differs
    // between platforms.
    EXPECT_TRUE(error_of(run.results[0]).starts_with("RTSP write failed: "))
        << error_of(run.results[0]);
    // The request is recorded before the write is tried, so the record exists even though nothing
    // was sent.
    ASSERT_EQ(run.draft.messages.size(), 1u);
    EXPECT_EQ(run.draft.messages[0].method_or_status, "OPTIONS");
}

// Cancellation is seen before a CSeq is taken or a record made, unlike a failed write. All the
// counts below are therefore those of the OPTIONS exchange alone: two messages, two steps with the
// connect step, and CSeq 2 still unused.
TEST(ExchangeTest, CancelBeforeARequestSendsAndRecordsNothing) {
    ScriptedServer server({Turn{expect("OPTIONS"), {reply()}}});
    const Outcome run =
        run_calls(server, {}, {exchange("OPTIONS"), exchange("DESCRIBE").cancelled_first()});
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.results[0]);
    EXPECT_EQ(error_of(run.results[1]), "cancelled");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(run.draft.messages.size(), 2u);
    EXPECT_EQ(run.draft.handshake.size(), 2u);
    EXPECT_EQ(run.cseq, 2u);
    EXPECT_EQ(run.message_count, 2u);
}

// Half an answer read before a wait ends stays buffered: it is not lost, and
// the next exchange takes the whole answer.
TEST(ExchangeTest, AnswerArrivingAfterTheTimeoutIsReadByTheNextExchange) {
    const std::string late = rtsp_testing::render(reply(), "1");
    ScriptedServer server({
        Turn{expect("OPTIONS"), {Send{late.substr(0, 20)}, Pause{1000ms}, Send{late.substr(20)}}},
        Turn{expect("DESCRIBE"), {reply(404, "Not Found")}},
    });
    ClientSetup setup;
    setup.response_timeout = 250ms;
    const Outcome run =
        run_calls(server, setup, {exchange("OPTIONS"), exchange("DESCRIBE").timeout(3000ms)});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(error_of(run.results[0]), "OPTIONS timed out");
    ASSERT_TRUE(run.results[1]) << run.results[1].error();
    // This is the late OPTIONS answer, not the 404 scripted for DESCRIBE: an exchange takes the
    // next answer on the stream, whatever its CSeq.
    EXPECT_EQ(run.results[1]->status_code, 200);
    // Two requests and one answer. The timed-out exchange left its request alone, so the answer is
    // the third record, index 2.
    ASSERT_EQ(run.draft.messages.size(), 3u);
    EXPECT_EQ(run.draft.messages[2].warnings,
              std::vector<std::string>{"CSeq mismatch: expected 2, got 1"});
}

}  // namespace
}  // namespace ondrel::probe
