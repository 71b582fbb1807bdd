// The scripted peer must notice a client that strays from the script;
// otherwise the client tests built on it would pass for nothing.
#include "ondrel/rtsp_testing/scripted_server.hpp"

#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <ondrel/rtsp/auth.hpp>

namespace ondrel::rtsp_testing {
namespace {

using asio::ip::tcp;

// A blocking client: sends each request and reads the header block of its answer.
std::vector<std::string> talk(const ScriptedServer& server,
                              const std::vector<std::string>& requests) {
    // Blocking calls without an error_code argument throw on failure, so a refused connection or a
    // peer that closes early fails the test with an exception. The socket closes when this
    // function returns, which ends the connection.
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), server.port()));
    std::vector<std::string> answers;
    // Lives outside the loop because read_until may take in bytes past the blank line; they must
    // stay buffered for the next answer.
    asio::streambuf in;
    for (const auto& request : requests) {
        asio::write(socket, asio::buffer(request));
        // The count runs through the end of the blank line, while the buffer may hold more, so
        // exactly n bytes are copied and then consumed.
        const std::size_t n = asio::read_until(socket, in, "\r\n\r\n");
        answers.emplace_back(asio::buffers_begin(in.data()),
                             asio::buffers_begin(in.data()) + static_cast<std::ptrdiff_t>(n));
        in.consume(n);
    }
    return answers;
}

// Answers a challenge made up here, as no server reply supplies one. The method is fixed to
// DESCRIBE and the user to "u", so the result suits only such requests; between the two calls
// below just the password differs.
std::string digest_answer(std::string_view password, std::string_view uri) {
    auto challenge = rtsp::parse_auth_challenge("Digest realm=\"cam\", nonce=\"n1\", qop=\"auth\"");
    return rtsp::build_authorization(*challenge, "DESCRIBE", uri, "u", password, 1).value();
}

// The script names no CSeq, so the 41 in the answer can only come from the request.
TEST(ScriptedServerTest, RepliesEchoTheRequestCSeq) {
    ScriptedServer server({Turn{expect("OPTIONS"), {reply().with_header("Public", "OPTIONS")}}});
    const auto answers = talk(server, {"OPTIONS * RTSP/1.0\r\nCSeq: 41\r\n\r\n"});
    EXPECT_EQ(answers,
              std::vector<std::string>{"RTSP/1.0 200 OK\r\nCSeq: 41\r\nPublic: OPTIONS\r\n\r\n"});
    EXPECT_EQ(server.problems(), std::vector<std::string>{});
}

// The first request breaks four rules of turn 1, the second carries a digest made with the wrong
// password, the third is right and adds nothing, and PLAY is not sent: 4 + 1 + 1 = 6 problems.
TEST(ScriptedServerTest, ReportsEveryStrayRequest) {
    const std::string uri = "rtsp://127.0.0.1/s";
    ScriptedServer server({
        Turn{expect("OPTIONS").with_cseq("1").with_header("User-Agent", "A").without("Session"),
             {reply()}},
        Turn{expect("DESCRIBE").authorized("u", "right"), {reply()}},
        Turn{expect("DESCRIBE").authorized("u", "right"), {reply()}},
        Turn{expect("PLAY"), {reply()}},
    });
    // A stray request must still be answered, since talk waits for a header block after each one.
    talk(server, {"DESCRIBE * RTSP/1.0\r\nCSeq: 2\r\nUser-Agent: B\r\nSession: 1\r\n\r\n",
                  "DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 3\r\nAuthorization: " +
                      digest_answer("wrong", uri) + "\r\n\r\n",
                  "DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 4\r\nAuthorization: " +
                      digest_answer("right", uri) + "\r\n\r\n"});
    const auto problems = server.problems();
    // Must be an ASSERT: with fewer entries the indexing below would run past the end.
    ASSERT_EQ(problems.size(), 6u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0], "connection 1 turn 1: method DESCRIBE, expected OPTIONS");
    EXPECT_EQ(problems[1], "connection 1 turn 1: CSeq 2, expected 1");
    EXPECT_EQ(problems[2], "connection 1 turn 1: User-Agent \"B\", expected \"A\"");
    EXPECT_EQ(problems[3], "connection 1 turn 1: unexpected Session header");
    EXPECT_TRUE(problems[4].starts_with("connection 1 turn 2: Digest response ")) << problems[4];
    EXPECT_EQ(problems[5], "connection 1: 3 of 4 expected requests arrived");
}

}  // namespace
}  // namespace ondrel::rtsp_testing
