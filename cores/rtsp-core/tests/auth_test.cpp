/*
 * Checks how authentication challenges are parsed and how the Authorization value is computed from
 * them. The parsing tests feed header text to the parsers and inspect the variant or map that
 * comes back. The answer tests mostly build their challenge through a helper that swaps the random
 * client nonce for a fixed one, then compare the complete output with known strings. The hash
 * function is also tested on its own, around its block boundaries.
 */
#include "ondrel/rtsp/auth.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::rtsp {
namespace {

constexpr const char* kNonce7616 = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
constexpr const char* kCnonce7616 = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";

// Parses a Digest header and overwrites the client nonce. The parser draws a fresh nonce for each
// challenge, so without the overwrite the expected responses could not be written down as
// constants.
DigestChallenge digest(std::string header, std::string cnonce) {
    auto parsed = parse_auth_challenge(header);
    // EXPECT is used because ASSERT can only return from a void function. The value_or below keeps
    // the helper going with an empty challenge when nothing was parsed, while a Basic result would
    // make std::get throw.
    EXPECT_TRUE(parsed && std::holds_alternative<DigestChallenge>(*parsed)) << header;
    auto challenge = std::get<DigestChallenge>(parsed.value_or(DigestChallenge{}));
    challenge.cnonce = std::move(cnonce);
    return challenge;
}

// The header has spaces at both ends and an upper-case key, which is found again as "realm". The
// value MD5 keeps its letters as sent.
TEST(AuthChallengeTest, ParsesDigestParametersWithQuotedCommas) {
    const auto parsed = parse_auth_challenge(
        R"(  Digest REALM="cam", nonce="abc", qop="auth,auth-int", algorithm=MD5 )");
    ASSERT_TRUE(parsed);
    const auto& params = std::get<DigestChallenge>(*parsed).params;
    EXPECT_EQ(params.at("realm"), "cam");
    EXPECT_EQ(params.at("nonce"), "abc");
    EXPECT_EQ(params.at("qop"), "auth,auth-int");
    EXPECT_EQ(params.at("algorithm"), "MD5");
    // The count shows that the comma inside the quoted qop did not start a fifth parameter.
    EXPECT_EQ(params.size(), 4U);
}

TEST(AuthChallengeTest, SchemesAndBasicRealm) {
    struct Case {
        const char* value;
        bool present;
        bool basic;
        std::optional<std::string> realm;
    };
    // A missing realm is told apart from a present one, quoted or not. Unknown schemes and blank
    // input give no challenge, but a bare "digest" gives one, so its missing parameters show up
    // only when an answer is built.
    const Case cases[] = {
        {R"(Basic realm="x")", true, true, "x"},
        {"Basic", true, true, std::nullopt},
        {"BASIC realm=y, charset=\"UTF-8\"", true, true, "y"},
        {"Basicfoo, realm=z", true, true, "z"},  // recognised by its first letters
        {"Bearer realm=\"x\"", false, false, std::nullopt},
        {"NTLM", false, false, std::nullopt},
        {"", false, false, std::nullopt},
        {" \t ", false, false, std::nullopt},
        {"digest", true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_auth_challenge(c.value);
        // This and the next ASSERT guard the accesses below: the first keeps an empty optional
        // from being dereferenced, the second keeps std::get from throwing on the wrong
        // alternative.
        ASSERT_EQ(parsed.has_value(), c.present) << c.value;
        if (!parsed) continue;
        ASSERT_EQ(std::holds_alternative<BasicChallenge>(*parsed), c.basic) << c.value;
        if (c.basic) {
            EXPECT_EQ(std::get<BasicChallenge>(*parsed).realm, c.realm) << c.value;
        }
    }
}

TEST(AuthChallengeTest, ParamsSplitOnlyOutsideQuotesAndLaterKeysWin) {
    // The quoted comma keeps "1,2" in one piece, and the later a=3 then replaces it. " B " is
    // trimmed and lowered to "b", the piece without "=" is dropped, and the doubled quotes around
    // q are all stripped.
    const auto params = parse_auth_params(R"( a="1,2" , novalue, B = "x" , a=3, c=""q"" )");
    EXPECT_EQ(params.at("a"), "3");
    EXPECT_EQ(params.at("b"), "x");
    EXPECT_EQ(params.at("c"), "q");
    EXPECT_EQ(params.count("novalue"), 0U);
}

// Two parses of the same header must differ in the client nonce. With 32 hex digits, or 128 bits,
// an accidental match is not a practical concern.
TEST(AuthChallengeTest, ClientNonceIsRandomLowerHexPerChallenge) {
    const auto a =
        std::get<DigestChallenge>(*parse_auth_challenge(R"(Digest realm="r", nonce="n")"));
    const auto b =
        std::get<DigestChallenge>(*parse_auth_challenge(R"(Digest realm="r", nonce="n")"));
    EXPECT_EQ(a.cnonce.size(), 32U);
    EXPECT_EQ(a.cnonce.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a.cnonce, b.cnonce);
}

TEST(AuthorizationTest, DigestVectors) {
    struct Case {
        const char* name;
        DigestChallenge challenge;
        const char* password;
        std::uint32_t nc;
        const char* expected;
    };
    // Common front part of several cases. It ends after the opaque parameter, so that each case
    // can append its own ", algorithm=...".
    const std::string rfc7616 =
        std::string(R"(Digest realm="http-auth@example.org", qop="auth, auth-int", nonce=")") +
        kNonce7616 + R"(", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")";
    // Each expected string pins the order and quoting of the parameters as well as the hash. The
    // algorithm is echoed in the spelling of the challenge and left out when the challenge had
    // none. The count is written as eight hex digits, so 26 becomes 0000001a. Without a usable
    // "auth" in qop, the qop, nc and cnonce parameters are all left out. The first password
    // differs from the others in its capital "Of", which changes the hash.
    const Case cases[] = {
        {"rfc2617 md5 qop auth",
         digest(
             R"(Digest realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
             R"(opaque="5ccc069c403ebaf9f0171e9517f40e41")",
             "0a4f113b"),
         "Circle Of Life", 1,
         R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
         R"(uri="/dir/index.html", response="6629fae49393a05397450978507c4ef1", qop=auth, nc=00000001, )"
         R"(cnonce="0a4f113b", opaque="5ccc069c403ebaf9f0171e9517f40e41")"},
        {"rfc7616 md5 qop auth", digest(rfc7616 + ", algorithm=MD5", kCnonce7616), "Circle of Life",
         1,
         R"(Digest username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
         R"(uri="/dir/index.html", response="8ca523f5e9506fed4657c9700eebdbec", algorithm=MD5, qop=auth, nc=00000001, )"
         R"(cnonce="f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"},
        {"rfc7616 sha-256 qop auth, count 0 sent as 1",
         digest(rfc7616 + ", algorithm=SHA-256", kCnonce7616), "Circle of Life", 0,
         R"(Digest username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
         R"(uri="/dir/index.html", response="753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1", )"
         R"(algorithm=SHA-256, qop=auth, nc=00000001, cnonce="f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", )"
         R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"},
        {"md5-sess", digest(rfc7616 + ", algorithm=MD5-sess", kCnonce7616), "Circle of Life", 1,
         R"(Digest username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
         R"(uri="/dir/index.html", response="e783283f46242139c486a698fec7211d", algorithm=MD5-sess, qop=auth, )"
         R"(nc=00000001, cnonce="f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")"},
        {"sha256-sess without hyphen, small letters, nc 26",
         digest(std::string(R"(Digest realm="http-auth@example.org", qop="auth", nonce=")") +
                    kNonce7616 + R"(", algorithm=sha256-sess)",
                kCnonce7616),
         "Circle of Life", 26,
         R"(Digest username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
         R"(uri="/dir/index.html", response="e1cbdcf64ca22975c3b651f276f1b6ecb84eb0baf77faa228889c48763f6ea17", )"
         R"(algorithm=sha256-sess, qop=auth, nc=0000001a, cnonce="f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ")"},
        {"no qop, no algorithm: md5 over ha1:nonce:ha2",
         digest(std::string(R"(Digest realm="http-auth@example.org", nonce=")") + kNonce7616 + "\"",
                kCnonce7616),
         "Circle of Life", 1,
         R"(Digest username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
         R"(uri="/dir/index.html", response="7b2cc3b30e75b4777ea31027084363fd")"},
        {"auth-int only is answered without qop, sha-256 echoed in small letters",
         digest(
             std::string(
                 R"(Digest realm="http-auth@example.org", qop="auth-int", algorithm=sha-256, nonce=")") +
                 kNonce7616 + "\"",
             kCnonce7616),
         "Circle of Life", 1,
         R"(Digest username="Mufasa", realm="http-auth@example.org", nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
         R"(uri="/dir/index.html", response="a1306b0595a6c7fe96c448631fb5cfbd5107bd1fe1da729d978dd7446b812363", )"
         R"(algorithm=sha-256)"},
    };
    // User, method and path are the same for all cases; only the challenge, the password and the
    // count vary.
    for (const auto& c : cases) {
        EXPECT_EQ(
            build_authorization(c.challenge, "GET", "/dir/index.html", "Mufasa", c.password, c.nc),
            c.expected)
            << c.name;
    }
}

// A digest answer needs a realm, a nonce and a user name. The last expectation is the control: the
// same challenge with a user name gives a value, so the refusal of `ok` before it comes from the
// empty name.
TEST(AuthorizationTest, UnanswerableChallengesGiveNoValue) {
    const AuthChallenge no_nonce = digest(R"(Digest realm="r")", "c");
    const AuthChallenge no_realm = digest(R"(Digest nonce="n")", "c");
    const AuthChallenge ok = digest(R"(Digest realm="r", nonce="n")", "c");
    EXPECT_FALSE(build_authorization(no_nonce, "DESCRIBE", "rtsp://h/", "u", "p", 1));
    EXPECT_FALSE(build_authorization(no_realm, "DESCRIBE", "rtsp://h/", "u", "p", 1));
    EXPECT_FALSE(build_authorization(ok, "DESCRIBE", "rtsp://h/", "", "p", 1));
    EXPECT_FALSE(build_authorization(BasicChallenge{}, "DESCRIBE", "rtsp://h/", "", "p", 1));
    EXPECT_TRUE(build_authorization(ok, "DESCRIBE", "rtsp://h/", "u", "p", 1));
}

// The encoded text is "Aladdin:open sesame", 19 bytes, hence the "==" padding. With an empty
// password the colon stays: "admin:" is 6 bytes and needs no padding. The realm does not enter the
// result.
TEST(AuthorizationTest, BasicEncodesUserColonPassword) {
    const AuthChallenge basic = BasicChallenge{"ignored"};
    EXPECT_EQ(build_authorization(basic, "OPTIONS", "rtsp://h/", "Aladdin", "open sesame", 1),
              "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(build_authorization(basic, "OPTIONS", "rtsp://h/", "admin", "", 1), "Basic YWRtaW46");
}

TEST(Sha256Test, StandardDigests) {
    // SHA-256 works on 64-byte blocks and appends one marker byte and an 8-byte length. 55 bytes
    // just fit, as 55 + 1 + 8 = 64; 56 bytes spill into a second block; 64 bytes fill one block
    // and leave the padding to another.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& [input, digest_text] : cases)
        EXPECT_EQ(sha256_hex(input), digest_text) << input.size();
}

}  // namespace
}  // namespace ondrel::rtsp
