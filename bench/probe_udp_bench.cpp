// bench-links: engine-probe engine-capture rtsp-testing test-capture-writer
//
// A UDP probe against a local sender that pushes RTP far faster than a
// camera: 20,000 packets/s of 1,400 bytes for 3 s to the ports the probe's
// SETUP offered. Reports packets sent and received, the probe thread's CPU
// time per packet and the process's peak memory; then imports a capture of
// the very same stream and reports its CPU time per packet for comparison.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/probe/probe_job.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>
#include <ondrel/test_support/capture_writer.hpp>

namespace {

using namespace ondrel;
using rtsp_testing::expect;
using rtsp_testing::reply;

// Keep this a multiple of 1000: send_stream divides it by 1000 in integers to get the packets per
// millisecond, and a remainder would be dropped.
constexpr int kPacketsPerSecond = 20000;
constexpr int kSendSeconds = 3;
// Size of the whole RTP packet, so 12 bytes of header leave 1388 for the payload.
constexpr int kPacketBytes = 1400;
constexpr int kPacketsPerFrame = 20;

// Served by the scripted server and also embedded in the capture, so both benchmarks describe the
// same track. Payload type 96 has to match the one rtp_packet writes.
const std::string kSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

// Packet i of the stream: frames of 20 packets, each packet one non-IDR
// slice, the last of a frame marked.
std::vector<std::uint8_t> rtp_packet(std::uint32_t i) {
    std::vector<std::uint8_t> packet(kPacketBytes, 0x5a);
    // The low 16 bits of i. The 60,000 packets of one run stay below 65,536, so the sequence
    // number does not wrap; a longer or faster stream would wrap to 0.
    const std::uint16_t sequence = static_cast<std::uint16_t>(i);
    // Integer division gives all packets of a frame the same timestamp. Packet 259 belongs to
    // frame 12, so it carries 36000, and as 259 % 20 is 19 it also gets the marker bit.
    const std::uint32_t timestamp = (i / kPacketsPerFrame) * 3000;
    // RTP version 2 without padding, extension or contributing sources, which fixes the header at
    // 12 bytes and puts the payload at index 12.
    packet[0] = 0x80;
    packet[1] =
        static_cast<std::uint8_t>(((i % kPacketsPerFrame) == kPacketsPerFrame - 1 ? 0x80 : 0) | 96);
    // Multi-byte header fields go out most significant byte first: sequence 259 becomes 0x01,
    // 0x03.
    packet[2] = static_cast<std::uint8_t>(sequence >> 8);
    packet[3] = static_cast<std::uint8_t>(sequence);
    for (int b = 0; b < 4; ++b)
        packet[4 + b] = static_cast<std::uint8_t>(timestamp >> (24 - 8 * b));
    // The SSRC is the same in every packet, so they all belong to one stream.
    for (int b = 0; b < 4; ++b)
        packet[8 + b] = static_cast<std::uint8_t>(0x11223344U >> (24 - 8 * b));
    packet[12] = 0x41;
    return packet;
}

// User plus system time of the calling thread only. The sender thread's work therefore stays out
// of a difference taken around the probe call.
double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is a high-water mark for the
// whole process, so it includes the server and the sender and does not fall between measurements.
double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The client port the probe's SETUP offered, once PLAY has been asked for.
std::uint16_t wait_for_play(const rtsp_testing::ScriptedServer& server) {
    // Polls every 5 ms, 1000 times at most, so after about 5 s without a PLAY the caller gets 0
    // and the sender thread can end.
    for (int tries = 0; tries < 1000; ++tries) {
        const auto requests = server.requests();
        std::uint16_t port = 0;
        bool playing = false;
        for (const auto& request : requests) {
            const auto at = request.find("client_port=");
            if (request.starts_with("SETUP") && at != std::string::npos) {
                // Skips the 12 characters of "client_port="; stoi then stops at the first
                // non-digit, so "40000-40001" yields 40000, the first port of the pair.
                port = static_cast<std::uint16_t>(std::stoi(request.substr(at + 12)));
            }
            playing = playing || request.starts_with("PLAY");
        }
        // Both are needed: the port comes from SETUP, but sending before PLAY would start the
        // stream too early.
        if (playing && port != 0) return port;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// Paced in 1 ms slices of 20 packets.
int send_stream(std::uint16_t port) {
    asio::io_context io;
    asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    const asio::ip::udp::endpoint target(asio::ip::address_v4::loopback(), port);
    const int total = kPacketsPerSecond * kSendSeconds;
    const int per_slice = kPacketsPerSecond / 1000;
    auto next = std::chrono::steady_clock::now();
    int sent = 0;
    while (sent < total) {
        for (int i = 0; i < per_slice && sent < total; ++i, ++sent) {
            const auto packet = rtp_packet(static_cast<std::uint32_t>(sent));
            // Passing an error code keeps a failed send from throwing, which on this thread would
            // end the process.
            std::error_code ignored;
            socket.send_to(asio::buffer(packet), target, 0, ignored);
        }
        // The deadline advances from the previous deadline, not from the current time, so a slice
        // that runs late is followed by shorter waits until the average rate is met again.
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
    return sent;
}

void BM_UdpProbeAtHighRate(benchmark::State& state) {
    for (auto _ : state) {
        rtsp_testing::ScriptedServer server(std::vector<rtsp_testing::Turn>{
            {expect("OPTIONS"), {reply()}},
            {expect("DESCRIBE"),
             {reply().with_header("Content-Type", "application/sdp").with_body(kSdp)}},
            {expect("SETUP"), {reply().with_header("Session", "bench")}},
            {expect("PLAY"), {reply()}},
            {expect("TEARDOWN"), {}},
        });
        std::atomic<int> sent{0};
        // The sender captures the server and the counter by reference, so it must be joined before
        // either goes out of scope.
        std::thread sender([&] {
            const std::uint16_t port = wait_for_play(server);
            if (port != 0) sent = send_stream(port);
        });
        probe::ProbeConfig config;
        config.url = server.url();
        config.connect_timeout_ms = 3000;
        // One second longer than the stream, which leaves room for the delay between PLAY and the
        // first packet.
        config.probe_duration_secs = kSendSeconds + 1;
        config.transport = model::Transport::Udp;
        const double cpu_before = thread_cpu_seconds();
        const auto result = probe::run_probe_job_blocking(config, probe::CancelToken(), {});
        const double cpu = thread_cpu_seconds() - cpu_before;
        // Joined before the result is checked, because the error path returns and destroying a
        // joinable thread would terminate the program. It also makes the value of sent final.
        sender.join();
        if (!result) {
            state.SkipWithError(result.error().c_str());
            return;
        }
        const auto received = model::total_rtp_packets(result->session);
        state.counters["sent"] = sent.load();
        state.counters["received"] = static_cast<double>(received);
        // CPU seconds become microseconds per received packet: 0.12 s for 60,000 packets gives 2.
        // With nothing received the counter is 0 instead of a division by zero.
        state.counters["cpu_us_per_pkt"] = received ? cpu * 1e6 / static_cast<double>(received) : 0;
        state.counters["peak_rss_mb"] = peak_rss_mb();
    }
}

// The same stream, as a capture of the same handshake and datagrams.
std::vector<std::uint8_t> capture_of_stream() {
    test_support::CaptureWriter writer;
    const test_support::Endpoint client{{10, 0, 0, 2}, 50000};
    const test_support::Endpoint server{{10, 0, 0, 1}, 554};
    // These ports repeat the server_port and client_port of the SETUP exchange below, which ties
    // the datagrams to the negotiated track.
    const test_support::Endpoint server_rtp{{10, 0, 0, 1}, 6000};
    const test_support::Endpoint client_rtp{{10, 0, 0, 2}, 40000};
    const std::string url = "rtsp://10.0.0.1:554/stream";
    writer.tcp(client, server, "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 1\r\n\r\n", 0.0);
    writer.tcp(server, client,
               "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Type: application/sdp\r\nContent-Base: " +
                   url + "/\r\nContent-Length: " + std::to_string(kSdp.size()) + "\r\n\r\n" + kSdp,
               1.0);
    writer.tcp(client, server,
               "SETUP " + url +
                   "/track1 RTSP/1.0\r\nCSeq: 2\r\nTransport: "
                   "RTP/AVP;unicast;client_port=40000-40001\r\n\r\n",
               2.0);
    writer.tcp(server, client,
               "RTSP/1.0 200 OK\r\nCSeq: 2\r\nSession: bench\r\nTransport: "
               "RTP/AVP;unicast;client_port=40000-40001;server_port=6000-6001\r\n\r\n",
               3.0);
    writer.tcp(client, server, "PLAY " + url + " RTSP/1.0\r\nCSeq: 3\r\nSession: bench\r\n\r\n",
               4.0);
    writer.tcp(server, client, "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: bench\r\n\r\n", 5.0);
    const int total = kPacketsPerSecond * kSendSeconds;
    // Datagrams start at 6.0, after the PLAY reply at 5.0, and follow in steps of 0.05, so packet
    // 59,999 lies at 3005.95.
    for (int i = 0; i < total; ++i) {
        writer.udp(server_rtp, client_rtp, rtp_packet(static_cast<std::uint32_t>(i)),
                   6.0 + i * 1000.0 / kPacketsPerSecond);
    }
    return writer.bytes();
}

void BM_CaptureImportOfTheSameStream(benchmark::State& state) {
    // Built once, outside the loop, so that writing the capture does not count as import time.
    const auto bytes = capture_of_stream();
    for (auto _ : state) {
        const double cpu_before = thread_cpu_seconds();
        auto session = capture::build_capture_session("bench.pcap", bytes);
        const double cpu = thread_cpu_seconds() - cpu_before;
        if (!session) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        const auto packets = model::total_rtp_packets(*session);
        state.counters["packets"] = static_cast<double>(packets);
        state.counters["cpu_us_per_pkt"] = packets ? cpu * 1e6 / static_cast<double>(packets) : 0;
    }
}

}  // namespace

// A run lasts seconds and mostly waits on the network and other threads, so it is done once and
// timed by the wall clock.
BENCHMARK(BM_UdpProbeAtHighRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureImportOfTheSameStream)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
