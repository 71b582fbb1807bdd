// Real packet loss: GStreamer's server in one network namespace, the probe in
// another, and between them a third that drops a share of the forwarded
// packets at random with nftables. Needs root; skips otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "probe_run_harness.hpp"

namespace ondrel::probe {
namespace {

using namespace probe_testing;

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Server (10.77.1.2) <-> router <-> client (10.77.2.2); the router drops
// `percent` of what it forwards towards the client. Every namespace is removed
// when this goes, also after a failed check.
class LossyPath {
  public:
    explicit LossyPath(int percent) {
        const int pid = static_cast<int>(getpid());
        server_ = fmt::format("ondrel-{}-srv", pid);
        router_ = fmt::format("ondrel-{}-rtr", pid);
        client_ = fmt::format("ondrel-{}-cli", pid);
        const std::string a = fmt::format("od{}a", pid);
        const std::string b = fmt::format("od{}b", pid);
        const std::string c = fmt::format("od{}c", pid);
        const std::string d = fmt::format("od{}d", pid);
        std::vector<std::string> commands = {
            "ip netns add " + server_,
            "ip netns add " + router_,
            "ip netns add " + client_,
            fmt::format("ip link add {} netns {} type veth peer name {} netns {}", a, server_, b,
                        router_),
            fmt::format("ip link add {} netns {} type veth peer name {} netns {}", c, client_, d,
                        router_),
        };
        struct Interface {
            const std::string& space;
            const std::string& device;
            const char* address;
        };
        for (const Interface& i :
             {Interface{server_, a, "10.77.1.2/24"}, Interface{router_, b, "10.77.1.1/24"},
              Interface{client_, c, "10.77.2.2/24"}, Interface{router_, d, "10.77.2.1/24"}}) {
            commands.push_back(
                fmt::format("ip -n {} addr add {} dev {}", i.space, i.address, i.device));
            commands.push_back(fmt::format("ip -n {} link set {} up", i.space, i.device));
        }
        for (const auto* space : {&server_, &router_, &client_}) {
            commands.push_back(fmt::format("ip -n {} link set lo up", *space));
        }
        for (const std::string& command : {
                 fmt::format("ip -n {} route add default via 10.77.1.1", server_),
                 fmt::format("ip -n {} route add default via 10.77.2.1", client_),
                 fmt::format("ip netns exec {} sysctl -w net.ipv4.ip_forward=1", router_),
                 fmt::format("ip netns exec {} nft add table inet loss", router_),
                 fmt::format("ip netns exec {} nft 'add chain inet loss forward {{ type filter "
                             "hook forward priority 0 ; }}'",
                             router_),
                 fmt::format("ip netns exec {} nft add rule inet loss forward ip daddr 10.77.2.2 "
                             "numgen random mod 100 '<' {} drop",
                             router_, percent),
             }) {
            commands.push_back(command);
        }
        for (const auto& command : commands) {
            if (!run(command)) {
                failure_ = command;
                return;
            }
        }
        ready_ = true;
    }
    ~LossyPath() {
        for (const auto* name : {&client_, &router_, &server_}) run("ip netns del " + *name);
    }
    LossyPath(const LossyPath&) = delete;
    LossyPath& operator=(const LossyPath&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] const std::string& failure() const { return failure_; }
    [[nodiscard]] const std::string& server_namespace() const { return server_; }
    [[nodiscard]] const std::string& client_namespace() const { return client_; }

  private:
    std::string server_, router_, client_;
    std::string failure_;
    bool ready_ = false;
};

// The probe on a thread of its own that has entered the client's namespace.
RunOutcome probe_from(const std::string& network_namespace, const ProbeConfig& config, bool udp) {
    RunOutcome outcome;
    std::thread thread([&] {
        const int fd = ::open(("/var/run/netns/" + network_namespace).c_str(), O_RDONLY);
        if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
        ::close(fd);
        outcome = run_probe(config, udp);
    });
    thread.join();
    return outcome;
}

TEST(PacketLossTest, UdpReportsLossWhereTcpRecovers) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (!std::filesystem::exists("/usr/sbin/nft")) GTEST_SKIP() << "nftables is not installed";
    LossyPath path(10);
    ASSERT_TRUE(path.ready()) << "could not build the namespaces: " << path.failure();
    rtsp_testing::GStreamerOptions options;
    options.codec = "h264";
    options.audio = "pcma";
    options.address = "10.77.1.2";
    options.command_prefix = "ip netns exec " + path.server_namespace();
    rtsp_testing::GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "the RTSP server did not start";

    ProbeConfig config = config_for(server.url(), 2);
    config.username = "user";
    config.password = "pa ss";

    const RunOutcome udp = probe_from(path.client_namespace(), config, true);
    const auto& lossy = udp.session();
    EXPECT_GT(model::total_rtp_packets(lossy), 50u);
    EXPECT_GT(model::total_lost_packets(lossy), 0u);
    EXPECT_TRUE(find_finding(lossy, diagnosis::kRuleRtpLossCascade));

    const RunOutcome tcp = probe_from(path.client_namespace(), config, false);
    const auto& recovered = tcp.session();
    EXPECT_GT(model::total_rtp_packets(recovered), 50u);
    EXPECT_EQ(model::total_lost_packets(recovered), 0u);
    EXPECT_FALSE(find_finding(recovered, diagnosis::kRuleRtpLossCascade));
}

}  // namespace
}  // namespace ondrel::probe
