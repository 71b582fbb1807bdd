/*
 * Exercises query_stun_mapped_address and detail::wait_at_most over real loopback sockets and
 * timers. run_query starts one serve coroutine per fake server and then the query, all on one
 * io_context run by the test's own thread, so the state they share needs no lock. A server's
 * script turns a decoded request into replies, and the transaction ids it has seen stay in the
 * FakeServer for the test to read after the run.
 */
#include "ondrel/network/stun_client.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <functional>

#include "limited_wait.hpp"
#include "ondrel/network/stun_message.hpp"

namespace ondrel::network {
namespace {

using namespace std::chrono_literals;
using asio::ip::udp;

const StunAddress kMapped{std::array<std::uint8_t, 4>{203, 0, 113, 9}, 40000};
// Goes only into replies the client must ignore; if it comes out as a result, a wrong reply was
// accepted.
const StunAddress kDecoy{std::array<std::uint8_t, 4>{198, 51, 100, 1}, 1};
const udp::endpoint kMappedEndpoint(asio::ip::make_address("203.0.113.9"), 40000);

struct Reply {
    bool from_other_port = false;
    std::vector<std::uint8_t> datagram;
    // serve waits this long before it sends the reply, which also holds back the replies after it
    // in the list.
    std::chrono::milliseconds delay{0};
};
// What a fake server sends back for one request.
using Script = std::function<std::vector<Reply>(const StunMessage& request)>;

// The transaction id is copied from the request, so a script that wants a mismatch passes in a
// changed request.
std::vector<std::uint8_t> answer(const StunMessage& request, StunClass cls,
                                 std::vector<StunAttribute> attributes) {
    return encode_stun_message(
               {kStunBindingMethod, cls, request.transaction_id, std::move(attributes)})
        .value();
}
// One request supplies the id for both the header and the XOR encoding, so the two cannot
// disagree.
std::vector<std::uint8_t> xor_answer(const StunMessage& request, const StunAddress& address) {
    return answer(
        request, StunClass::success_response,
        {{kStunAttrXorMappedAddress, encode_xor_mapped_address(address, request.transaction_id)}});
}

// A STUN server on 127.0.0.1 played by a script; `other` sends the replies
// that must come from a foreign port.
struct FakeServer {
    udp::socket socket;
    // Has a port of its own, so what it sends reaches the client from an endpoint the client never
    // wrote to.
    udp::socket other;
    Script script;
    // One entry for each request that decoded, in order of arrival, whether or not the script
    // replies to it.
    std::vector<StunTransactionId> seen;

    FakeServer(asio::io_context& io, Script s)
        : socket(io, udp::endpoint(asio::ip::address_v4::loopback(), 0)),
          other(io, udp::endpoint(asio::ip::address_v4::loopback(), 0)),
          script(std::move(s)) {}

    std::string address() const {
        // The sockets are bound to port 0, which lets the system pick a free port; the real number
        // has to be read back.
        return "127.0.0.1:" + std::to_string(socket.local_endpoint().port());
    }
};

// g++ 12 reports a mismatched operator delete for this coroutine frame; the
// frame's own operator new and delete do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Has no normal end: it stops when a socket operation throws or when its frame is destroyed. The
// server is held by reference and must outlive the run. Replies go out one after another, and the
// next request is received only once the last of them is sent.
asio::awaitable<void> serve(FakeServer& server) {
    std::array<std::uint8_t, 1500> buffer{};
    for (;;) {
        udp::endpoint client;
        const std::size_t size = co_await server.socket.async_receive_from(
            asio::buffer(buffer), client, asio::use_awaitable);
        const auto request = decode_stun_message(std::span(buffer).first(size));
        if (!request) continue;
        server.seen.push_back(request->transaction_id);
        for (const auto& reply : server.script(*request)) {
            if (reply.delay > 0ms) {
                asio::steady_timer timer(server.socket.get_executor(), reply.delay);
                co_await timer.async_wait(asio::use_awaitable);
            }
            auto& from = reply.from_other_port ? server.other : server.socket;
            co_await from.async_send_to(asio::buffer(reply.datagram), client, asio::use_awaitable);
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Runs the query against the given servers; each entry of `servers` may name
// a fake server by index ("#0") or be literal text.
std::optional<udp::endpoint> run_query(std::vector<FakeServer*> fakes,
                                       std::vector<std::string> servers, std::string fallback,
                                       asio::io_context& io,
                                       std::chrono::milliseconds timeout = 200ms) {
    // The fakes' sockets are bound already, so a request that arrives before serve first receives
    // waits in the socket's buffer.
    for (auto* fake : fakes) asio::co_spawn(io, serve(*fake), asio::detached);
    for (auto& server : servers) {
        // Only the one character after '#' is read, so an index has a single digit; at() throws
        // when there is no such fake.
        if (server.starts_with('#'))
            server = fakes.at(static_cast<std::size_t>(server[1] - '0'))->address();
    }
    if (fallback.starts_with('#'))
        fallback = fakes.at(static_cast<std::size_t>(fallback[1] - '0'))->address();
    udp::socket client(io, udp::endpoint(asio::ip::address_v4::loopback(), 0));
    std::optional<udp::endpoint> result;
    // Tells a query that ended without an address from one that did not end, since the result is
    // empty in both cases.
    bool done = false;
    StunQueryOptions options{std::move(servers), std::move(fallback), timeout};
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            result = co_await query_stun_mapped_address(client, options);
            done = true;
            // A serve loop waits for the next request without end, so with a fake running the
            // context would otherwise stay busy for the full 10 seconds.
            io.stop();
        },
        asio::detached);
    io.run_for(10s);
    EXPECT_TRUE(done);
    return result;
}

TEST(StunClientTest, RepliesFromOneServer) {
    struct Case {
        const char* name;
        Script script;
        std::optional<udp::endpoint> expected;
    };
    const Case cases[] = {
        {"xor-mapped answer",
         [](const StunMessage& r) {
             return std::vector<Reply>{{false, xor_answer(r, kMapped)}};
         },
         kMappedEndpoint},
        {"foreign port ignored, later right reply used",
         [](const StunMessage& r) {
             return std::vector<Reply>{{true, xor_answer(r, kDecoy)},
                                       {false, xor_answer(r, kMapped), 20ms}};
         },
         kMappedEndpoint},
        {"other transaction ignored",
         [](const StunMessage& r) {
             StunMessage foreign = r;
             // Flipping all bits of one byte is sure to give a different id. The reply is well
             // formed, and only its id tells the client to drop it.
             foreign.transaction_id[0] ^= 0xFF;
             return std::vector<Reply>{{false, xor_answer(foreign, kDecoy)},
                                       {false, xor_answer(r, kMapped), 20ms}};
         },
         kMappedEndpoint},
        {"error response ignored, receiving goes on",
         [](const StunMessage& r) {
             // An error response and then two bytes that are no STUN message come before the right
             // reply; neither may end the wait.
             return std::vector<Reply>{{false, answer(r, StunClass::error_response, {})},
                                       {false, {0xde, 0xad}},
                                       {false, xor_answer(r, kMapped), 20ms}};
         },
         kMappedEndpoint},
        {"mapped-address only",
         [](const StunMessage& r) {
             return std::vector<Reply>{
                 {false, answer(r, StunClass::success_response,
                                {{kStunAttrMappedAddress, encode_mapped_address(kMapped)}})}};
         },
         kMappedEndpoint},
        {"error only: none",
         [](const StunMessage& r) {
             return std::vector<Reply>{{false, answer(r, StunClass::error_response, {})}};
         },
         std::nullopt},
        {"silence: none", [](const StunMessage&) { return std::vector<Reply>{}; }, std::nullopt},
    };
    for (const auto& c : cases) {
        asio::io_context io;
        FakeServer server(io, c.script);
        // Cases that expect an answer get a wait that a loaded machine cannot outlast;
        // the others need a short one, since they wait it out.
        EXPECT_EQ(run_query({&server}, {"#0"}, "", io, c.expected ? 3000ms : 200ms), c.expected)
            << c.name;
        // A count of one shows that the client goes on listening after a reply it ignores, and
        // does not ask again.
        EXPECT_EQ(server.seen.size(), 1U) << c.name;
    }
}

TEST(StunClientTest, SilentFirstCandidateThenSecondWithNewTransaction) {
    asio::io_context io;
    FakeServer silent(io, [](const StunMessage&) { return std::vector<Reply>{}; });
    FakeServer good(io, [](const StunMessage& r) {
        return std::vector<Reply>{{false, xor_answer(r, kMapped)}};
    });
    // The fallback names the silent server as well, so asking the fallback would show up as a
    // second entry in silent.seen.
    EXPECT_EQ(run_query({&silent, &good}, {"#0", "#1"}, "#0", io, 1000ms), kMappedEndpoint);
    ASSERT_EQ(silent.seen.size(), 1U);
    ASSERT_EQ(good.seen.size(), 1U);
    EXPECT_NE(silent.seen[0], good.seen[0]);
}

TEST(StunClientTest, FallbackOnlyWhenNoServerResolves) {
    asio::io_context io;
    FakeServer fallback(io, [](const StunMessage& r) {
        return std::vector<Reply>{{false, xor_answer(r, kMapped)}};
    });
    // Entries without a port never reach name resolution.
    EXPECT_EQ(run_query({&fallback}, {"no-port", "", "trailing-colon:"}, "#0", io, 3000ms),
              kMappedEndpoint);
    EXPECT_EQ(fallback.seen.size(), 1U);

    asio::io_context io2;
    // 70000 is above 65535, the highest port there is, and the last text has no port at all.
    for (const char* bad_fallback : {"", "not-an-address:3478", "127.0.0.1:70000", "127.0.0.1"}) {
        EXPECT_EQ(run_query({}, {}, bad_fallback, io2), std::nullopt) << bad_fallback;
        // run_query has stopped io2, and a stopped context returns from run_for at once until it
        // is restarted.
        io2.restart();
    }
}

// Name resolution does not stop when cancelled; the limit must still hold.
TEST(StunClientTest, WaitAtMostLeavesAnOperationThatIgnoresCancellation) {
    struct Case {
        const char* name;
        bool answer_at_once;
        std::chrono::milliseconds answer_after;  // 0: never during the run
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"answers at once", true, 0ms, 7},
        {"answers in time", false, 10ms, 7},
        {"answers far too late", false, 60s, std::nullopt},
        {"never answers", false, 0ms, std::nullopt},
    };
    for (const auto& c : cases) {
        asio::io_context io;
        // A timer whose handler ignores cancellation stands in for the resolver.
        asio::steady_timer slow(io);
        // Keeps the completion function after the starting function has returned, so that the
        // timer can call it later.
        std::function<void(int)> answer;
        // The outer optional tells whether wait_at_most returned, the inner one what it returned:
        // a timeout is a filled outer with an empty inner.
        std::optional<std::optional<int>> got;
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                got = co_await detail::wait_at_most<int>(
                    [&](auto done) {
                        answer = done;
                        // Here the answer comes before the starting function has returned, so
                        // wait_at_most must cope with a completion that early.
                        if (c.answer_at_once) done(7);
                        if (c.answer_after > 0ms) {
                            slow.expires_after(c.answer_after);
                            // The error code is dropped, so even a cancelled wait would call
                            // answer.
                            slow.async_wait([&answer](std::error_code) { answer(7); });
                        }
                    },
                    50ms);
                // In the 60 s case the timer is still pending, and without the stop the run would
                // go on to its 10 s cap.
                io.stop();
            },
            asio::detached);
        io.run_for(10s);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, c.expected) << c.name;
    }
}

TEST(StunClientTest, BuiltInListHasFourServersAndLiteralFallback) {
    EXPECT_EQ(stun_servers().size(), 4U);
    const auto defaults = StunQueryOptions::defaults();
    EXPECT_EQ(defaults.servers.size(), 4U);
    EXPECT_EQ(defaults.step_timeout, 300ms);
    std::error_code error;
    const std::string fallback(stun_fallback_address());
    // make_address_v4 takes only dotted numbers, so success shows that the fallback needs no name
    // lookup. The text from the last colon on, the port, is cut off first.
    asio::ip::make_address_v4(fallback.substr(0, fallback.rfind(':')), error);
    EXPECT_FALSE(error) << fallback;
}

}  // namespace
}  // namespace ondrel::network
