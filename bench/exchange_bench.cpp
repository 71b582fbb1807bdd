// bench-links: engine-probe rtsp-testing
// One OPTIONS round trip against the scripted server on loopback: through the
// probe's exchange (recording, parsing, the handshake step) and as a raw
// write and read of the same bytes. The difference is what the exchange adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>

#include "ondrel/probe/exchange.hpp"

namespace {

using namespace ondrel;
using Clock = std::chrono::steady_clock;

// Both benchmarks are answered by this same script, so the server's share of a round trip is alike
// in the two and drops out of their difference.
rtsp_testing::ScriptedServer options_server() {
    rtsp_testing::Script script;
    script.connections = {
        {rtsp_testing::Turn{rtsp_testing::expect("OPTIONS"),
                            {rtsp_testing::reply().with_header(
                                "Public", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN")}}}};
    script.loop = true;
    return rtsp_testing::ScriptedServer(std::move(script));
}

void report_median(benchmark::State& state, std::vector<double>& round_trips_us) {
    // With no samples there is no element to index, so the counter is left out.
    if (round_trips_us.empty()) return;
    // Partial ordering is enough to put the middle sample in its place. It reorders the caller's
    // vector, and for an even count it yields the upper middle value: index 10000 of 20000.
    std::nth_element(round_trips_us.begin(), round_trips_us.begin() + round_trips_us.size() / 2,
                     round_trips_us.end());
    state.counters["median_us"] = round_trips_us[round_trips_us.size() / 2];
}

void BM_ProbeExchange(benchmark::State& state) {
    auto server = options_server();
    asio::io_context io;
    std::vector<double> round_trips_us;
    auto body = [&]() -> asio::awaitable<void> {
        asio::ip::tcp::socket socket(io);
        co_await socket.async_connect({asio::ip::address_v4::loopback(), server.port()},
                                      asio::use_awaitable);
        // Keeps Nagle's algorithm from holding back small writes, which would add waiting to the
        // measured times. It is set before the socket is moved into the client.
        socket.set_option(asio::ip::tcp::no_delay(true));
        probe::ProbeClient client(std::move(socket), url::parse(server.url()).value());
        client.user_agent = "Ondrel/2.0";
        client.response_timeout = std::chrono::seconds(5);
        const std::string url = server.url();
        // The loop runs inside the coroutine, so the exchanges follow one another on one
        // connection and connecting is not timed.
        for (auto _ : state) {
            const auto start = Clock::now();
            auto reply = co_await probe::rtsp_exchange(client, "OPTIONS", url, {}, false);
            round_trips_us.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (!reply) state.SkipWithError(reply.error().c_str());
            // Keeps the recorded history bounded over 20000 exchanges. The sample is already taken
            // here, so clearing does not touch the median, though the benchmark's own wall time
            // includes it.
            if (client.live.draft.messages.size() > 4096) {
                client.live.draft.messages.clear();
                client.live.draft.handshake.clear();
            }
        }
    };
    asio::co_spawn(io, body, asio::detached);
    // Blocks until the coroutine has finished, which keeps the locals it captured by reference
    // alive and the samples complete for the median.
    io.run();
    report_median(state, round_trips_us);
}
BENCHMARK(BM_ProbeExchange)->Iterations(20000)->UseRealTime();

void BM_RawRoundTrip(benchmark::State& state) {
    auto server = options_server();
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), server.port()});
    socket.set_option(asio::ip::tcp::no_delay(true));
    const std::string request =
        "OPTIONS " + server.url() + " RTSP/1.0\r\nCSeq: 1\r\nUser-Agent: Ondrel/2.0\r\n\r\n";
    asio::streambuf in;
    std::vector<double> round_trips_us;
    for (auto _ : state) {
        const auto start = Clock::now();
        asio::write(socket, asio::buffer(request));
        const std::size_t n = asio::read_until(socket, in, "\r\n\r\n");
        // Drops the response just read. Left in the buffer, its blank line would satisfy the next
        // read_until at once, without waiting for the server.
        in.consume(n);
        round_trips_us.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    report_median(state, round_trips_us);
}
BENCHMARK(BM_RawRoundTrip)->Iterations(20000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
