#pragma once

// Runs test code inside a network namespace of its own, so that multicast
// traffic never reaches the machine's real interfaces. The namespace belongs
// to one thread (and the threads it starts) and vanishes with its last thread
// and socket, also when the test fails.

#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace ondrel::discovery::testing {

struct IsolationResult {
    enum class Outcome { ran, not_permitted, setup_failed };
    Outcome outcome = Outcome::ran;
    std::string detail;  // why the body did not run
};

namespace detail {

inline std::string errno_text(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

inline sockaddr_in ipv4(std::uint32_t host_order) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(host_order);
    return a;
}

// Loopback up with multicast, and the multicast range routed to it.
inline std::string prepare_loopback() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno_text("socket");
    std::string error;
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &lo) != 0) {
        error = errno_text("read lo flags");
    } else {
        lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP | IFF_MULTICAST);
        if (::ioctl(fd, SIOCSIFFLAGS, &lo) != 0) error = errno_text("bring lo up");
    }
    if (error.empty()) {
        rtentry route{};
        char device[] = "lo";
        const sockaddr_in dst = ipv4(0xE0000000);   // 224.0.0.0
        const sockaddr_in mask = ipv4(0xF0000000);  // /4
        std::memcpy(&route.rt_dst, &dst, sizeof dst);
        std::memcpy(&route.rt_genmask, &mask, sizeof mask);
        route.rt_flags = RTF_UP;
        route.rt_dev = device;
        if (::ioctl(fd, SIOCADDRT, &route) != 0) error = errno_text("add multicast route");
    }
    ::close(fd);
    return error;
}

}  // namespace detail

// Calls `body` on a new thread inside a fresh network namespace. Does not call
// it when the process may not create one (not root, or a sandbox forbids it).
inline IsolationResult run_in_private_network(const std::function<void()>& body) {
    using Outcome = IsolationResult::Outcome;
    if (::geteuid() != 0)
        return {Outcome::not_permitted, "creating a network namespace needs root"};
    IsolationResult result;
    std::thread isolated([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            result = {Outcome::not_permitted, detail::errno_text("unshare(CLONE_NEWNET)")};
            return;
        }
        if (std::string error = detail::prepare_loopback(); !error.empty()) {
            result = {Outcome::setup_failed, error};
            return;
        }
        body();
    });
    isolated.join();
    return result;
}

}  // namespace ondrel::discovery::testing
