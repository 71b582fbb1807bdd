/*
 * Multicasts a probe over UDP and gathers the answering cameras until a deadline. One blocking
 * loop does the work: each pass checks the time, resends the probe if that is due, waits for a
 * datagram and hands its text and sender address to the parser. Cameras collect in a map keyed by
 * host, which drops repeats and puts the result in order. The socket that sends the probe also
 * receives the answers, so it is bound before anything is sent.
 */
#include "ondrel/discovery/onvif_discovery.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <utility>

#include <fmt/format.h>
#include <ondrel/platform/io_error.hpp>

#include "ondrel/discovery/probe_match.hpp"
#include "ondrel/text/utf8.hpp"
#include "probe_message.hpp"
#include "scan_window.hpp"

namespace ondrel::discovery {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kGroupAddress = "239.255.255.250";
constexpr std::uint16_t kGroupPort = 3702;
constexpr int kMulticastTtl = 2;
// Upper limit of a single wait. It brings the loop back at least this often to see whether the
// resend is due, even when nobody answers.
constexpr std::chrono::milliseconds kReceiveTimeout{180};
constexpr std::size_t kReceiveBufferBytes = 8192;

// Sole owner of a descriptor. Copying is deleted because two owners would close the same number
// twice, and the second close could hit a descriptor opened in between.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

std::string os_error_text(int error) {
    return platform::os_io_error(error).text;
}

// The descriptor is returned bare, so the caller must take ownership at once. On a failed bind it
// is closed here.
tl::expected<int, std::string> open_bound_socket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return tl::unexpected(os_error_text(errno));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick a free port.
    any.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return tl::unexpected(os_error_text(error));
    }
    return fd;
}

// Port and address are stored in network byte order. inet_pton needs a terminated string, which a
// string_view does not promise, hence the copy.
sockaddr_in group_endpoint() {
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(kGroupPort);
    ::inet_pton(AF_INET, std::string(kGroupAddress).c_str(), &group.sin_addr);
    return group;
}

void send_probe(const Socket& socket, std::string_view message, const sockaddr_in& group) {
    // A lost probe only means fewer answers, so a failed send is not an error.
    (void)::sendto(socket.fd(), message.data(), message.size(), 0,
                   reinterpret_cast<const sockaddr*>(&group), sizeof group);
}

struct Datagram {
    std::string text;
    std::string sender;
};

// One datagram received within `wait`, or none on timeout or error.
std::optional<Datagram> receive_one(const Socket& socket, std::chrono::milliseconds wait,
                                    std::array<char, kReceiveBufferBytes>& buffer) {
    pollfd ready{socket.fd(), POLLIN, 0};
    // 0 means timeout and -1 an error, which includes an interruption by a signal. Both give none,
    // and the caller's loop tries again while time is left.
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
    sockaddr_in from{};
    // recvfrom reads this as the room for the address and overwrites it with the length used.
    // MSG_DONTWAIT keeps the call from blocking if the datagram poll announced is gone by then.
    socklen_t from_size = sizeof from;
    // A longer datagram is cut at the buffer's end.
    const ssize_t got = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &from_size);
    if (got < 0 || from.sin_family != AF_INET) return std::nullopt;
    std::array<char, INET_ADDRSTRLEN> address{};
    if (::inet_ntop(AF_INET, &from.sin_addr, address.data(), address.size()) == nullptr)
        return std::nullopt;
    // Only the received bytes are decoded; the rest of the buffer may hold an earlier datagram.
    return Datagram{
        text::decode_utf8_lossy(std::string_view(buffer.data(), static_cast<std::size_t>(got))),
        std::string(address.data())};
}

}  // namespace

tl::expected<std::vector<DiscoveredCamera>, std::string> discover_onvif_cameras(
    std::uint64_t timeout_ms) {
    auto fd = open_bound_socket();
    if (!fd) return tl::unexpected(fmt::format("bind UDP discovery socket failed: {}", fd.error()));
    // From here on each return path closes the descriptor.
    const Socket socket(*fd);
    // A small TTL keeps the probe from travelling beyond the nearby routers.
    (void)::setsockopt(socket.fd(), IPPROTO_IP, IP_MULTICAST_TTL, &kMulticastTtl,
                       sizeof kMulticastTtl);

    // Built once, so the resent probe carries the same message ID as the first.
    const std::string message = build_probe_message(make_probe_message_id());
    const sockaddr_in group = group_endpoint();
    send_probe(socket, message, group);

    // A request of 3000 ms gives a 3000 ms window and a resend below 1500 ms. A request of 200 ms
    // gives 400 and 100, and one of 20000 ms gives 5000 and 10000, so the resend falls in the
    // first pass.
    const ScanWindow window = scan_window(timeout_ms);
    const Clock::time_point deadline = Clock::now() + window.window;
    bool resent = false;
    std::array<char, kReceiveBufferBytes> buffer;
    std::map<std::string, DiscoveredCamera> by_host;

    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = deadline - now;
        if (!resent && left < window.resend_below) {
            send_probe(socket, message, group);
            resent = true;
        }
        // Waiting no longer than the window has left keeps late answers out.
        const auto wait =
            std::min(kReceiveTimeout, std::chrono::ceil<std::chrono::milliseconds>(left));
        // The wait was rounded up: 0.4 ms left becomes 1 ms. Rounding down would hand poll a zero
        // wait and keep the loop spinning until the deadline.
        auto datagram = receive_one(socket, wait, buffer);
        if (!datagram) continue;
        auto camera = parse_probe_match(datagram->text, std::move(datagram->sender));
        if (!camera) continue;
        std::string host = camera->host;
        // try_emplace leaves an existing entry untouched, which is what makes the first answer
        // from a host win.
        by_host.try_emplace(std::move(host), std::move(*camera));
    }

    std::vector<DiscoveredCamera> cameras;
    cameras.reserve(by_host.size());
    // The map's order is that of text, not of numbers: a host ending in ".10" comes before one
    // ending in ".9".
    for (auto& [host, camera] : by_host) cameras.push_back(std::move(camera));
    return cameras;
}

}  // namespace ondrel::discovery
