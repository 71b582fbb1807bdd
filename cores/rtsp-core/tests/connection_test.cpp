/*
 * Runs the asynchronous frame reader and message writer over real loopback sockets. A scripted
 * peer sends byte pieces with pauses and closes, while a client coroutine on the same io_context
 * works on the connection and stores what it got. The expectations are checked after the context
 * has stopped, so the shared locals need no locking. The stream constants are joined, cut and
 * shortened to place chunk borders and closes at chosen points inside an item.
 */
#include "ondrel/rtsp/connection.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <string>

namespace ondrel::rtsp {
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace

// Readable failure output for the stream items.
void PrintTo(const RtspStreamItem& item, std::ostream* os) {
    // PrintTo stands outside the unnamed namespace because argument-dependent lookup searches
    // ondrel::rtsp, where the item types live, but not an unnamed namespace within it. The bytes
    // go through a std::string so that they print as escaped text instead of a list of numbers.
    const auto text = [](const std::vector<std::uint8_t>& b) {
        return ::testing::PrintToString(std::string(b.begin(), b.end()));
    };
    if (const auto* m = std::get_if<RtspItemMessage>(&item)) *os << "Message " << text(m->bytes);
    // The conversion to int makes the channel print as a number; a byte-sized integer would be
    // streamed as a character.
    if (const auto* f = std::get_if<RtspItemInterleaved>(&item))
        *os << "Interleaved " << int{f->channel} << " " << text(f->payload);
    if (std::holds_alternative<RtspItemClosed>(item)) *os << "Closed";
    if (const auto* e = std::get_if<RtspItemFailed>(&item)) *os << "Failed " << e->error;
}

namespace {

// One step of the scripted peer: send these bytes, then wait.
struct Step {
    std::string bytes;
    // Zero means no timer at all, so the next step follows at once.
    std::chrono::milliseconds pause{0};
};

// Runs a loopback peer that plays `steps` and then closes, against `client`.
template <typename Client>
void run_against_peer(std::vector<Step> steps, Client client, std::string* received = nullptr) {
    asio::io_context io;
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. The acceptor
    // listens from here on, so the client may connect before the peer coroutine reaches its
    // accept.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const auto endpoint = acceptor.local_endpoint();
    bool client_done = false;
    // Both coroutines capture locals by reference. That holds because they run only inside run_for
    // below, while this frame is still alive.
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            tcp::socket peer = co_await acceptor.async_accept(asio::use_awaitable);
            // Without this, small writes could be held back and merged, and the chunk borders of
            // the script would blur.
            peer.set_option(tcp::no_delay(true));
            // When a request is wanted, the peer reads it before playing its steps. The client
            // must therefore send a blank line, or this read waits until the client closes or the
            // time runs out.
            if (received) {
                asio::streambuf in;
                co_await asio::async_read_until(peer, in, "\r\n\r\n", asio::use_awaitable);
                received->assign(asio::buffers_begin(in.data()), asio::buffers_end(in.data()));
            }
            for (const auto& step : steps) {
                if (!step.bytes.empty())
                    co_await asio::async_write(peer, asio::buffer(step.bytes), asio::use_awaitable);
                if (step.pause > 0ms) {
                    asio::steady_timer timer(io, step.pause);
                    co_await timer.async_wait(asio::use_awaitable);
                }
            }
            peer.close();
        },
        asio::detached);
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            tcp::socket socket(io);
            co_await socket.async_connect(endpoint, asio::use_awaitable);
            RtspConnection connection(std::move(socket));
            co_await client(connection);
            // Reached only when the client coroutine returns normally. The detached token drops an
            // exception, so this flag is what reveals one.
            client_done = true;
        },
        asio::detached);
    // Returns early once both coroutines are finished; the ten seconds only bound a hanging test,
    // which then fails on the flag.
    io.run_for(10s);
    EXPECT_TRUE(client_done);
}

// Every item up to and including the first Closed or Failed.
asio::awaitable<std::vector<RtspStreamItem>> read_all(RtspConnection& connection) {
    std::vector<RtspStreamItem> items;
    for (;;) {
        items.push_back(co_await read_rtsp_frame(connection));
        // Stopping at a failure is needed as well as at a close: a framing error is reported again
        // on the next read, so the loop would not end.
        if (std::holds_alternative<RtspItemClosed>(items.back()) ||
            std::holds_alternative<RtspItemFailed>(items.back())) {
            co_return items;
        }
    }
}

using namespace std::string_literals;

const std::string kOptions = "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: OPTIONS, DESCRIBE\r\n\r\n";
// The body "v=0\r\no=- 1" is 3 + 2 + 5 = 10 bytes, matching Content-Length.
const std::string kDescribe =
    "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 10\r\n\r\nv=0\r\no=- 1";
// "$", channel 0, length 0x0005 and five payload bytes. The s suffix keeps the zero bytes, at
// which a plain C string would end.
const std::string kFrame = "$\x00\x00\x05\x80\x60\x00\x01\x02"s;
const std::string kRtcpFrame = "$\x01\x00\x02\x81\xc8"s;

// Cuts a stream into steps of at most `chunk` bytes, each followed by a short pause so that the
// reader tends to see them separately. `chunk` must not be 0, or the loop would not advance.
std::vector<Step> cut(const std::string& stream, std::size_t chunk) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < stream.size(); i += chunk)
        steps.push_back({stream.substr(i, chunk), 2ms});
    return steps;
}

TEST(ReadFrameTest, ItemsSurviveAnyChunkingOfTheStream) {
    const std::string stream = kOptions + kDescribe + kFrame + kRtcpFrame + kFrame + kOptions;
    // Messages keep their header block and body, while interleaved items lose the 4-byte prefix,
    // hence substr(4).
    const std::vector<RtspStreamItem> expected = {
        RtspItemMessage{bytes_of(kOptions)},
        RtspItemMessage{bytes_of(kDescribe)},
        RtspItemInterleaved{0, bytes_of(kFrame.substr(4))},
        RtspItemInterleaved{1, bytes_of(kRtcpFrame.substr(4))},
        RtspItemInterleaved{0, bytes_of(kFrame.substr(4))},
        RtspItemMessage{bytes_of(kOptions)},
        RtspItemClosed{},
    };
    // One-byte chunks split line ends, prefixes and bodies at each possible place; the full size
    // puts several items into one write. The stream is 192 bytes long, so even the slowest round
    // pauses for only about 0.4 seconds.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        std::vector<RtspStreamItem> items;
        run_against_peer(cut(stream, chunk), [&](RtspConnection& c) -> asio::awaitable<void> {
            items = co_await read_all(c);
        });
        EXPECT_EQ(items, expected) << "chunk " << chunk;
    }
}

TEST(ReadFrameTest, CloseInsideAnItemFails) {
    const std::string failed = "TCP stream ended within an RTSP/interleaved frame";
    // The stream ends in turn inside a header block, one byte before the end of a body, inside the
    // 4-byte prefix, and after 2 of 5 payload bytes. Complete items ahead of the break are still
    // delivered. An end with nothing buffered is a plain close.
    const std::pair<std::string, std::vector<RtspStreamItem>> cases[] = {
        {kOptions + kDescribe.substr(0, 30),
         {RtspItemMessage{bytes_of(kOptions)}, RtspItemFailed{failed}}},
        {kDescribe.substr(0, kDescribe.size() - 1), {RtspItemFailed{failed}}},
        {kFrame.substr(0, 3), {RtspItemFailed{failed}}},
        {kFrame + kFrame.substr(0, 6),
         {RtspItemInterleaved{0, bytes_of(kFrame.substr(4))}, RtspItemFailed{failed}}},
        {"", {RtspItemClosed{}}},
    };
    for (const auto& [stream, expected] : cases) {
        std::vector<RtspStreamItem> items;
        run_against_peer({{stream}}, [&](RtspConnection& c) -> asio::awaitable<void> {
            items = co_await read_all(c);
        });
        EXPECT_EQ(items, expected) << stream.size();
    }
}

TEST(ReadFrameTest, FramingErrorIsReportedAndRepeats) {
    std::vector<RtspStreamItem> items;
    // The header alone decides the failure; no body is sent. The peer closes afterwards, yet the
    // second read must repeat the framing error and not report a close.
    run_against_peer({{"RTSP/1.0 200 OK\r\nContent-Length: 20000000\r\n\r\n"}},
                     [&](RtspConnection& c) -> asio::awaitable<void> {
                         items.push_back(co_await read_rtsp_frame(c));
                         items.push_back(co_await read_rtsp_frame(c));
                     });
    const RtspStreamItem failed =
        RtspItemFailed{"RTSP body length 20000000 exceeds configured limit 16777216"};
    EXPECT_EQ(items, (std::vector<RtspStreamItem>{failed, failed}));
}

TEST(ReadFrameTest, TimeoutInsideAMessageLosesNoByte) {
    // 58 / 2 = 29, which falls inside the Content-Length line, so the first read cannot even know
    // the message length.
    const std::size_t half = kDescribe.size() / 2;
    std::vector<std::optional<RtspStreamItem>> results;
    std::size_t buffered_after_timeout = 0;
    run_against_peer({{kDescribe.substr(0, half), 300ms}, {kDescribe.substr(half) + kFrame}},
                     [&](RtspConnection& c) -> asio::awaitable<void> {
                         // The 100 ms limit runs out within the peer's 300 ms pause. The 29 bytes
                         // received so far must remain in read_buffer, where the next call picks
                         // them up.
                         results.push_back(co_await read_rtsp_frame_for(c, 100ms));
                         buffered_after_timeout = c.read_buffer.size();
                         results.push_back(co_await read_rtsp_frame_for(c, 5s));
                         results.push_back(co_await read_rtsp_frame_for(c, 5s));
                         results.push_back(co_await read_rtsp_frame_for(c, 5s));
                     });
    // Must be an ASSERT, since the indexing below relies on four results.
    ASSERT_EQ(results.size(), 4U);
    EXPECT_EQ(results[0], std::nullopt);
    EXPECT_EQ(buffered_after_timeout, half);
    EXPECT_EQ(results[1], RtspStreamItem{RtspItemMessage{bytes_of(kDescribe)}});
    const RtspStreamItem frame = RtspItemInterleaved{0, bytes_of(kFrame.substr(4))};
    EXPECT_EQ(results[2], frame);
    EXPECT_EQ(results[3], RtspStreamItem{RtspItemClosed{}});
}

TEST(WriteMessageTest, WritesAllBytes) {
    // The blank line occurs only at the very end, so the peer's read covers the whole request. The
    // length of over 100000 bytes makes it likely that a single socket write does not take
    // everything.
    const std::string request =
        "OPTIONS rtsp://127.0.0.1/ RTSP/1.0\r\nCSeq: 1\r\n" + std::string(100000, 'x') + "\r\n\r\n";
    std::string received;
    bool ok = false;
    run_against_peer(
        {},
        [&](RtspConnection& c) -> asio::awaitable<void> {
            // The temporary from bytes_of lives until the end of the full expression, and so
            // through the co_await.
            ok = (co_await write_rtsp_message(c.stream, bytes_of(request))).has_value();
        },
        &received);
    EXPECT_TRUE(ok);
    EXPECT_EQ(received, request);
}

TEST(WriteMessageTest, ClosedSocketGivesError) {
    asio::io_context io;
    // The socket is not opened, so the write fails without any peer.
    tcp::socket socket(io);
    std::optional<tl::expected<void, std::string>> result;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            result = co_await write_rtsp_message(socket, bytes_of("x"));
        },
        asio::detached);
    io.run();
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    // Only the prefix is compared, because the text after it comes from the system and differs
    // between platforms.
    EXPECT_TRUE(result->error().starts_with("RTSP write failed: ")) << result->error();
}

}  // namespace
}  // namespace ondrel::rtsp
