#pragma once

// The cameras' side of a WS-Discovery scan, for tests that run inside a
// private network (isolated_network.hpp): a socket joined to the group on lo
// that answers the first probe with scripted datagrams.

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace ondrel::discovery::testing {

using ResponderClock = std::chrono::steady_clock;

// One ProbeMatch answer with these scopes and, when not empty, XAddrs.
inline std::string answer(std::string_view scopes, std::string_view xaddrs) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
        "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Body>"
        "<d:ProbeMatches><d:ProbeMatch><d:Types>dn:NetworkVideoTransmitter</d:Types>";
    text += fmt::format("<d:Scopes>{}</d:Scopes>", scopes);
    if (!xaddrs.empty()) text += fmt::format("<d:XAddrs>{}</d:XAddrs>", xaddrs);
    return text + "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
}

struct SeenProbe {
    std::string text;
    timeval arrival{};  // the kernel's receive stamp, free of scheduling delays
};

// What the camera side sends: `prompt` right after the first probe arrives,
// `late` once `late_after` has passed since then; it listens for further
// probes until `listen_for` has passed.
struct Script {
    std::vector<std::string> prompt;
    std::string late;
    std::chrono::milliseconds late_after{0};
    std::chrono::milliseconds listen_for{0};
};

struct ResponderLog {
    std::vector<SeenProbe> probes;
    std::string error;
};

// Cameras' side of the discovery: joined to the WS-Discovery group on lo.
class Responder {
  public:
    Responder() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) {
            fail("socket");
            return;
        }
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(3702);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
            fail("bind 3702");
            return;
        }
        ip_mreq join{};
        ::inet_pton(AF_INET, "239.255.255.250", &join.imr_multiaddr);
        join.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
            fail("join group");
            return;
        }
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder() {
        if (fd_ >= 0) ::close(fd_);
    }

    const std::string& error() const { return log_.error; }

    ResponderLog run(const Script& script) {
        if (!log_.error.empty()) return log_;
        sockaddr_in scanner{};
        if (!receive_probe(std::chrono::seconds(3), &scanner)) {
            log_.error = "no probe arrived";
            return log_;
        }
        const auto first = ResponderClock::now();
        for (const auto& text : script.prompt) send(text, scanner);
        bool late_sent = false;
        for (auto now = ResponderClock::now(); now < first + script.listen_for;
             now = ResponderClock::now()) {
            if (!late_sent && now >= first + script.late_after) {
                if (!script.late.empty()) send(script.late, scanner);
                late_sent = true;
            }
            const auto until = late_sent ? first + script.listen_for : first + script.late_after;
            receive_probe(std::chrono::ceil<std::chrono::milliseconds>(until - now), nullptr);
        }
        return log_;
    }

  private:
    void fail(std::string_view what) { log_.error = fmt::format("{}: {}", what, strerror(errno)); }

    bool receive_probe(std::chrono::milliseconds wait, sockaddr_in* from) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return false;
        char buffer[16384];
        sockaddr_in sender{};
        socklen_t size = sizeof sender;
        const ssize_t got =
            ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
        if (got < 0) return false;
        SeenProbe seen{std::string(buffer, static_cast<std::size_t>(got)), {}};
        ::ioctl(fd_, SIOCGSTAMP, &seen.arrival);
        log_.probes.push_back(std::move(seen));
        if (from) *from = sender;
        return true;
    }

    void send(std::string_view text, const sockaddr_in& to) {
        ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }

    int fd_;
    ResponderLog log_;
};

}  // namespace ondrel::discovery::testing
