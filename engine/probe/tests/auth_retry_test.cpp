/*
 * Checks how a request answers a 401: which challenge is picked, when the request is sent again,
 * and what the recorded session shows afterwards. The first test calls pick_auth_challenge
 * directly with a table of offers. The others run requests against a ScriptedServer, whose turns
 * state what each request must look like and what is sent back. A mismatch shows up in
 * server.problems(), so the tests compare that list with an empty one before they trust the
 * results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;
using rtsp_testing::Close;
using rtsp_testing::expect;
using rtsp_testing::reply;
using rtsp_testing::ScriptedServer;
using rtsp_testing::Turn;

// The expected value of server.problems(). Comparing with an empty list makes a failing test print
// the problems themselves.
const std::vector<std::string> kNone;

// The chosen challenge, in a form a table can hold: the scheme and the
// parameters that tell the offers apart.
std::string describe(const std::optional<rtsp::AuthChallenge>& challenge) {
    // A missing parameter shows as "-", so a Digest offer that names no algorithm can be told from
    // one that names MD5.
    if (!challenge) return "none";
    if (const auto* basic = std::get_if<rtsp::BasicChallenge>(&*challenge))
        return "Basic " + basic->realm.value_or("");
    const auto& params = std::get<rtsp::DigestChallenge>(*challenge).params;
    const auto value = [&](const char* name) {
        const auto found = params.find(name);
        return found == params.end() ? std::string("-") : found->second;
    };
    return "Digest " + value("realm") + " " + value("algorithm");
}

// The table fixes the order of preference: SHA-256 in its spellings and its session form, then
// other Digest offers, then Basic. Within a rank the first offer wins. SHA-512 ranks no higher
// than MD5, so whichever of the two comes first is chosen. An unknown scheme such as Bearer is
// passed over, and with nothing else on offer there is no choice.
TEST(PickAuthChallengeTest, StrongestFirstOffer) {
    const std::string basic = "Basic realm=\"b\"";
    const std::string md5 = "Digest realm=\"m\", nonce=\"1\"";
    const std::string md5_named = "Digest realm=\"m2\", nonce=\"1\", algorithm=MD5";
    const std::string sha = "Digest realm=\"s\", nonce=\"2\", algorithm=SHA-256";
    const std::string sha_again = "Digest realm=\"s2\", nonce=\"3\", algorithm=SHA-256";
    const std::string sha_lower = "Digest realm=\"l\", nonce=\"4\", algorithm=sha256";
    const std::string sha_sess = "Digest realm=\"x\", nonce=\"5\", algorithm=SHA-256-sess";
    const std::string sha512 = "Digest realm=\"f\", nonce=\"6\", algorithm=SHA-512";
    const std::string bearer = "Bearer realm=\"t\"";
    const struct {
        std::vector<std::string> offers;
        std::string chosen;
    } cases[] = {
        {{basic, md5, sha}, "Digest s SHA-256"},
        {{md5, basic}, "Digest m -"},
        {{sha, sha_again}, "Digest s SHA-256"},
        {{md5, sha_lower}, "Digest l sha256"},
        {{md5, sha_sess}, "Digest x SHA-256-sess"},
        {{md5, sha512}, "Digest m -"},
        {{sha512, md5_named}, "Digest f SHA-512"},
        {{basic, "Basic realm=\"b2\""}, "Basic b"},
        {{bearer, basic}, "Basic b"},
        {{bearer}, "none"},
        {{}, "none"},
    };
    for (const auto& c : cases) {
        // The views point into the strings of `c`, which outlive the call.
        std::vector<std::string_view> views(c.offers.begin(), c.offers.end());
        EXPECT_EQ(describe(pick_auth_challenge(views)), c.chosen)
            << ::testing::PrintToString(c.offers);
    }
}

const char* const kUser = "viewer";
// The colon is allowed here: Basic joins user and password with a colon and splits at the first
// one, so only a user name must not contain it.
const char* const kPassword = "pa:ss word";

// The password stays set even when a test passes an empty user name.
ClientSetup with_credentials(std::string username = kUser) {
    ClientSetup setup;
    setup.username = std::move(username);
    setup.password = kPassword;
    return setup;
}

// Builds a 401 with one WWW-Authenticate header per offer, in the order given. An empty list gives
// a 401 that names no scheme at all.
rtsp_testing::Reply challenge(std::vector<std::string> offers) {
    auto answer = reply(401, "Unauthorized");
    for (auto& offer : offers) answer = answer.with_header("WWW-Authenticate", std::move(offer));
    return answer;
}

// The answers the retry sends are checked by the server against the
// credentials, with its own Digest arithmetic.
TEST(SendWithAuthTest, AnswersTheStrongestChallengeOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> offers;
        std::string scheme;
    };
    const Case cases[] = {
        {"basic", {"Basic realm=\"cam\""}, "Basic "},
        {"digest md5 with qop and opaque",
         {"Basic realm=\"cam\"",
          "Digest realm=\"cam\", nonce=\"dcd98b7102dd2f0e\", qop=\"auth\", opaque=\"5ccc069c\""},
         "Digest "},
        {"digest without qop", {"Digest realm=\"cam\", nonce=\"abc\""}, "Digest "},
        {"sha-256 among others",
         {"Digest realm=\"cam\", nonce=\"n1\", qop=\"auth\"", "Basic realm=\"cam\"",
          "Digest realm=\"cam\", nonce=\"n2\", qop=\"auth,auth-int\", algorithm=SHA-256"},
         "Digest "},
        {"md5-sess",
         {"Digest realm=\"cam\", nonce=\"n3\", qop=\"auth\", algorithm=MD5-sess"},
         "Digest "},
        {"sha-256-sess",
         {"Digest realm=\"cam\", nonce=\"n4\", qop=\"auth\", algorithm=SHA-256-sess"},
         "Digest "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second turn expects the same method with the next CSeq, the caller's own Accept
        // header and a valid answer. A resend that lost the header or reused the number would be
        // reported as a problem.
        ScriptedServer server({
            Turn{expect("DESCRIBE").with_cseq("1").without("Authorization"), {challenge(c.offers)}},
            Turn{expect("DESCRIBE")
                     .with_cseq("2")
                     .with_header("Accept", "application/sdp")
                     .authorized(kUser, kPassword),
                 {reply().with_header("Content-Type", "application/sdp").with_body("v=0\r\n")}},
        });
        const Outcome run = run_calls(server, with_credentials(),
                                      {with_auth("DESCRIBE").header("Accept", "application/sdp")});
        // Has to be a fatal check, because the lines below index into the results.
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(server.problems(), kNone);
        ASSERT_TRUE(run.results[0]) << run.results[0].error();
        EXPECT_EQ(run.results[0]->status_code, 200);
        ASSERT_EQ(server.requests().size(), 2u);
        // Confirms the scheme as well, since several cases offer Basic next to Digest and the
        // password would satisfy either.
        EXPECT_NE(server.requests()[1].find("Authorization: " + c.scheme), std::string::npos);

        EXPECT_TRUE(run.draft.auth_challenged);
        EXPECT_TRUE(run.challenge);
        // One answer was sent under this challenge, so the count stands at 1, also for Basic,
        // which has no nonce.
        EXPECT_EQ(run.nonce_count, 1u);
        // Two requests and two replies.
        EXPECT_EQ(run.draft.messages.size(), 4u);
        // One step is in the draft before the first call, so the two exchanges sit at index 1 and
        // 2. The 401 is marked Info and not Error, as a challenge is a normal part of the
        // exchange, and the resend has its own label.
        ASSERT_EQ(run.draft.handshake.size(), 3u);
        EXPECT_EQ(run.draft.handshake[1].stage_label, "DESCRIBE");
        EXPECT_EQ(run.draft.handshake[1].status_code, 401);
        EXPECT_EQ(run.draft.handshake[1].severity, model::Severity::Info);
        EXPECT_EQ(run.draft.handshake[2].stage_label, "DESCRIBE (Auth)");
        EXPECT_EQ(run.draft.handshake[2].status_code, 200);
    }
}

// In these cases there is nothing to answer with, so the 401 itself is the result. The single
// scripted turn and the request count show that no second request went out, and no challenge is
// held afterwards.
TEST(SendWithAuthTest, NoResendWithoutAUserNameOrAKnownScheme) {
    struct Case {
        const char* name;
        std::string username;
        std::vector<std::string> offers;
    };
    const Case cases[] = {
        {"no user name, password known", "", {"Basic realm=\"cam\""}},
        {"only another scheme", kUser, {"Bearer realm=\"cam\""}},
        {"no challenge at all", kUser, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({Turn{expect("OPTIONS"), {challenge(c.offers)}}});
        const Outcome run = run_calls(server, with_credentials(c.username), {with_auth("OPTIONS")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(server.problems(), kNone);
        EXPECT_EQ(status_of(run.results[0]), 401);
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(run.challenge);
        EXPECT_EQ(run.draft.handshake.size(), 2u);
    }
}

// The server refuses correct-looking answers with the same offer. The request is sent again once
// and no more, so the caller gets the second 401 and a server that keeps refusing cannot cause a
// loop.
TEST(SendWithAuthTest, ASecondRejectionIsTheReply) {
    const std::string offer = "Digest realm=\"cam\", nonce=\"n1\", qop=\"auth\"";
    ScriptedServer server({
        Turn{expect("OPTIONS"), {challenge({offer})}},
        Turn{expect("OPTIONS").authorized(kUser, kPassword), {challenge({offer})}},
    });
    const Outcome run = run_calls(server, with_credentials(), {with_auth("OPTIONS")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(server.problems(), kNone);
    EXPECT_EQ(status_of(run.results[0]), 401);
    EXPECT_EQ(server.requests().size(), 2u);
    // The refused challenge is still held after the call.
    EXPECT_TRUE(run.challenge);
    ASSERT_EQ(run.draft.handshake.size(), 3u);
    EXPECT_EQ(run.draft.handshake[2].stage_label, "OPTIONS (Auth)");
    EXPECT_EQ(run.draft.handshake[2].severity, model::Severity::Info);
}

// Once a challenge is held, later requests carry their answer from the first
// attempt; a new challenge restarts the nonce count.
TEST(SendWithAuthTest, HeldChallengeAnswersLaterRequestsAtOnce) {
    const std::string first = "Digest realm=\"cam\", nonce=\"n1\", qop=\"auth\"";
    const std::string second = "Digest realm=\"cam\", nonce=\"n2\", qop=\"auth\", stale=TRUE";
    // The count runs across methods while nonce n1 is held: OPTIONS uses 1, DESCRIBE 2 and SETUP
    // 3. The reply to SETUP brings nonce n2, so its resend starts at 1 again. The server expects
    // the count as eight hex digits.
    ScriptedServer server({
        Turn{expect("OPTIONS").without("Authorization"), {challenge({first})}},
        Turn{expect("OPTIONS").authorized(kUser, kPassword).with_nonce_count("00000001"),
             {reply()}},
        Turn{expect("DESCRIBE").authorized(kUser, kPassword).with_nonce_count("00000002"),
             {reply()}},
        Turn{expect("SETUP").with_nonce_count("00000003"), {challenge({second})}},
        Turn{expect("SETUP").authorized(kUser, kPassword).with_nonce_count("00000001"), {reply()}},
    });
    const Outcome run =
        run_calls(server, with_credentials(),
                  {with_auth("OPTIONS"), with_auth("DESCRIBE"), with_auth("SETUP")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(server.problems(), kNone);
    for (const auto& result : run.results) EXPECT_EQ(status_of(result), 200);
    // Five requests used the numbers 1 to 5, which leaves 6 as the next one.
    EXPECT_EQ(run.cseq, 6u);
    // Five requests with a reply each.
    EXPECT_EQ(run.draft.messages.size(), 10u);
}

// A connection closed without a reply comes back as an error text naming the method. There is no
// status to react to, so the request is not repeated.
TEST(SendWithAuthTest, ErrorsPassThroughWithoutAResend) {
    ScriptedServer server({Turn{expect("OPTIONS"), {Close{}}}});
    const Outcome run = run_calls(server, with_credentials(), {with_auth("OPTIONS")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(error_of(run.results[0]), "EOF waiting for OPTIONS response");
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace ondrel::probe
