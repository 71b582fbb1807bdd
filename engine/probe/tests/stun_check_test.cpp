// The STUN branch of the UDP set-up, with the server's loopback address taken
// as public and a STUN responder of our own on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <ondrel/network/stun_message.hpp>
#include <ondrel/rtsp_testing/scripted_server.hpp>

#include "probe_run_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;
using rtsp_testing::expect;
using rtsp_testing::reply;
using rtsp_testing::ScriptedServer;
using rtsp_testing::Turn;

enum class Answer { Same, OtherPort, Silent };

// Answers each Binding request with the sender's own address, the same with
// another port, or not at all; notes the ports the requests came from.
class StunResponder {
  public:
    // Binds to port 0 so that the kernel picks a free port, then reads it back with getsockname
    // for address(). The thread starts last, because serve() uses the socket at once.
    explicit StunResponder(Answer answer) : answer_(answer) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Receives give up after 50 ms, so the loop gets to look at stop_ even when no request
        // arrives.
        timeval tick{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends the loop within about one receive timeout, join waits for
    // that, and only then is the socket closed, so serve() never reads a closed descriptor.
    ~StunResponder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    // The running thread holds this object's address, and the destructor closes the socket, so
    // there must be just one owner.
    StunResponder(const StunResponder&) = delete;
    StunResponder& operator=(const StunResponder&) = delete;

    [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Returns a copy taken under the lock, since the serving thread may still be inserting.
    [[nodiscard]] std::set<std::uint16_t> sender_ports() const {
        std::lock_guard lock(mutex_);
        return senders_;
    }

  private:
    void serve() {
        std::array<std::uint8_t, 1500> buffer{};
        while (!stop_) {
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            const auto size = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&sender), &length);
            // A timeout also lands here as -1 and leads back to the check of stop_.
            if (size <= 0) continue;
            const auto request = network::decode_stun_message(
                std::span(buffer).first(static_cast<std::size_t>(size)));
            if (!request) continue;
            const std::uint16_t port = ntohs(sender.sin_port);
            {
                // The port is noted before any answer goes out. A silent responder therefore still
                // records the query, and a client that has its answer can rely on the port being
                // in the set.
                std::lock_guard lock(mutex_);
                senders_.insert(port);
            }
            if (answer_ == Answer::Silent) continue;
            // For OtherPort a sender on 40000 is told 41000, as if a NAT had rewritten it. The
            // cast wraps above 65535, so 65000 becomes 464.
            const network::StunAddress mapped{
                std::array<std::uint8_t, 4>{127, 0, 0, 1},
                static_cast<std::uint16_t>(answer_ == Answer::Same ? port : port + 1000)};
            // The reply repeats the request's transaction ID, by which a STUN client matches an
            // answer to its query.
            const auto bytes = network::encode_stun_message(
                {network::kStunBindingMethod,
                 network::StunClass::success_response,
                 request->transaction_id,
                 {{network::kStunAttrXorMappedAddress,
                   network::encode_xor_mapped_address(mapped, request->transaction_id)}}});
            ::sendto(fd_, bytes->data(), bytes->size(), 0, reinterpret_cast<sockaddr*>(&sender),
                     length);
        }
    }

    Answer answer_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::set<std::uint16_t> senders_;
    std::thread thread_;
};

// Two tracks, so that a query made per track instead of per session would show up.
const std::string kTwoTrackSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n"
    "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:track2\r\n";

// The turns are in the order the probe must send them, with one SETUP per track under the same
// session. TEARDOWN gets no reply.
std::vector<Turn> two_track_udp_script() {
    return {
        {expect("OPTIONS"), {reply()}},
        {expect("DESCRIBE"),
         {reply().with_header("Content-Type", "application/sdp").with_body(kTwoTrackSdp)}},
        {expect("SETUP"), {reply().with_header("Session", "s1")}},
        {expect("SETUP"), {reply().with_header("Session", "s1")}},
        {expect("PLAY"), {reply()}},
        {expect("TEARDOWN"), {}},
    };
}

// Clearing the fallback leaves the local responder as the only server to ask. The lambda captures
// the flag by value because it outlives this call.
StunCheck stun_via(const StunResponder& responder, bool server_is_public) {
    StunCheck stun;
    stun.query.servers = {responder.address()};
    stun.query.fallback_address.clear();
    stun.is_public = [server_is_public](const asio::ip::address&) { return server_is_public; };
    return stun;
}

// One query for the first track only; its answer is recorded, with "udp.nat"
// when the port seen differs; a silent responder leaves nothing and costs at
// most the time limit.
TEST(StunCheckTest, PublicServerGetsOneQueryBeforeTheFirstSetup) {
    struct Case {
        Answer answer;
        bool stun_recorded;
        bool nat;
    };
    for (const auto& c : {Case{Answer::Same, true, false}, Case{Answer::OtherPort, true, true},
                          Case{Answer::Silent, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        StunResponder responder(c.answer);
        ScriptedServer server(two_track_udp_script());
        const RunOutcome run = run_probe(config_for(server.url()), true, stun_via(responder, true));
        const auto& session = run.session();
        EXPECT_EQ(settled_problems(server), std::vector<std::string>{});
        const auto senders = responder.sender_ports();
        // The set merges repeats from one port, so this proves a single source port. It also
        // guards the dereferences of begin() below.
        ASSERT_EQ(senders.size(), 1u);
        const auto stun = session.metadata.find("udp.stun");
        // Fatal on a mismatch, because the next block reads through the iterator.
        ASSERT_EQ(stun != session.metadata.end(), c.stun_recorded);
        if (c.stun_recorded) {
            const std::uint16_t port = *senders.begin();
            // Narrowed to 16 bits just as in the responder, so both sides agree even when the sum
            // wraps.
            const std::uint16_t seen = c.nat ? port + 1000 : port;
            EXPECT_EQ(stun->second, "127.0.0.1:" + std::to_string(port) +
                                        " -> 127.0.0.1:" + std::to_string(seen));
        }
        EXPECT_EQ(session.metadata.contains("udp.nat"), c.nat);
        if (c.nat) {
            EXPECT_EQ(session.metadata.at("udp.nat"), "true");
        }
        // The first SETUP proposes the port the query went out from.
        const auto requests = server.requests();
        // Requests 0 and 1 are OPTIONS and DESCRIBE, which makes index 2 the first SETUP.
        ASSERT_GE(requests.size(), 3u);
        // The closing dash ends the number, so port 4000 cannot match a proposal of 40001.
        EXPECT_NE(requests[2].find("client_port=" + std::to_string(*senders.begin()) + "-"),
                  std::string::npos);
    }
}

// The responder would answer if asked, so an empty set shows that the address check alone held the
// query back.
TEST(StunCheckTest, PrivateServerIsNeverQueried) {
    StunResponder responder(Answer::Same);
    ScriptedServer server(two_track_udp_script());
    const RunOutcome run = run_probe(config_for(server.url()), true, stun_via(responder, false));
    EXPECT_TRUE(responder.sender_ports().empty());
    EXPECT_FALSE(run.session().metadata.contains("udp.stun"));
    // The real test of the address: loopback and private ranges are not public.
    EXPECT_FALSE(is_public_server(asio::ip::make_address("127.0.0.1")));
    EXPECT_FALSE(is_public_server(asio::ip::make_address("192.168.1.20")));
    EXPECT_FALSE(is_public_server(asio::ip::make_address("::1")));
    // This address lies just past a block reserved for documentation, so it counts as public.
    EXPECT_TRUE(is_public_server(asio::ip::make_address("203.0.114.1")));
}

}  // namespace
}  // namespace ondrel::probe
