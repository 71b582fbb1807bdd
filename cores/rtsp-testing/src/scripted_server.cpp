/*
 * Plays a script of expected requests and canned answers to a real TCP client and records where
 * the two differ. One thread runs the io_context, on which a coroutine accepts the scripted
 * connections in turn, reads each request, checks it against its turn and carries out the turn's
 * actions. The calling thread sees the results only through requests() and problems(), which share
 * the records with the server thread under a mutex. The script and the port do not change after
 * construction and are read without it.
 */
#include "ondrel/rtsp_testing/scripted_server.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <asio/buffer.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <ondrel/rtsp/auth.hpp>
#include <ondrel/rtsp/message.hpp>
#include <ondrel/text/ascii.hpp>

#include "authorization_check.hpp"

namespace ondrel::rtsp_testing {

namespace {

using asio::ip::tcp;
// Makes each awaited operation return its error code as the first tuple element, so that a client
// hanging up ends a coroutine through a plain check instead of an exception.
constexpr auto kNoThrow = asio::experimental::as_tuple(asio::use_awaitable);

// One request as the server read it.
struct Request {
    // Head and body exactly as received, for comparison with Expect::exact.
    std::string raw;
    std::string method;
    std::string url;
    rtsp::RtspHeaders headers;
};

Request parse_request(std::string raw) {
    Request request;
    std::size_t line_start = 0;
    bool first = true;
    while (line_start < raw.size()) {
        std::size_t line_end = raw.find("\r\n", line_start);
        if (line_end == std::string::npos) line_end = raw.size();
        const std::string_view line(raw.data() + line_start, line_end - line_start);
        // Skips the CRLF. After a last line without one this passes the end of the text, which
        // ends the loop.
        line_start = line_end + 2;
        // The empty line closes the head; going on would read body lines as headers.
        if (line.empty()) break;
        if (first) {
            first = false;
            const auto space = line.find(' ');
            request.method = std::string(line.substr(0, space));
            if (space != std::string_view::npos) {
                const auto rest = line.substr(space + 1);
                request.url = std::string(rest.substr(0, rest.find(' ')));
            }
        } else if (auto header = rtsp::parse_header_line(line)) {
            request.headers.push_back(std::move(*header));
        }
    }
    // Moved only now, because the line views in the loop point into this string.
    request.raw = std::move(raw);
    return request;
}

// Collects all mismatches instead of stopping at the first, so one run shows everything wrong with
// a request.
std::vector<std::string> check(const Expect& expect, const Request& request) {
    std::vector<std::string> found;
    if (expect.exact && request.raw != *expect.exact)
        found.push_back(fmt::format("request {:?}, expected {:?}", request.raw, *expect.exact));
    if (!expect.method.empty() && request.method != expect.method)
        found.push_back(fmt::format("method {}, expected {}", request.method, expect.method));
    if (!expect.url.empty() && request.url != expect.url)
        found.push_back(fmt::format("URI {}, expected {}", request.url, expect.url));
    if (expect.cseq) {
        const auto cseq = rtsp::find_header(request.headers, "CSeq");
        if (cseq != expect.cseq)
            found.push_back(
                fmt::format("CSeq {}, expected {}", cseq.value_or("(none)"), *expect.cseq));
    }
    for (const auto& [name, value] : expect.headers) {
        const auto actual = rtsp::find_header(request.headers, name);
        // An absent header is unequal to any expected value, including an empty one, and is
        // reported as "(none)".
        if (actual != value)
            found.push_back(
                fmt::format("{} {:?}, expected {:?}", name, actual.value_or("(none)"), value));
    }
    for (const auto& name : expect.absent) {
        if (rtsp::find_header(request.headers, name))
            found.push_back(fmt::format("unexpected {} header", name));
    }
    const auto authorization = rtsp::find_header(request.headers, "Authorization");
    if (expect.authorization) {
        if (auto problem = authorization_problem(authorization, request.method, request.url,
                                                 *expect.authorization))
            found.push_back(std::move(*problem));
    }
    if (expect.nonce_count) {
        // 7 is the length of "Digest ", the part before the parameters. A missing or shorter value
        // gives an empty map, so nc is reported as "(none)".
        const auto params = authorization && authorization->size() > 7
                                ? rtsp::parse_auth_params(authorization->substr(7))
                                : std::map<std::string, std::string>{};
        const auto nc = params.find("nc");
        const std::string actual = nc == params.end() ? "(none)" : nc->second;
        if (actual != *expect.nonce_count)
            found.push_back(fmt::format("nc {}, expected {}", actual, *expect.nonce_count));
    }
    return found;
}

// No header means no body, hence 0; a value with anything but digits is absent, which read_request
// tells apart from 0.
std::optional<std::size_t> content_length(const rtsp::RtspHeaders& headers) {
    const auto value = rtsp::find_header(headers, "Content-Length");
    if (!value) return 0;
    std::size_t length = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9') return std::nullopt;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    return length;
}

}  // namespace

Expect expect(std::string method) {
    Expect e;
    e.method = std::move(method);
    return e;
}

// This and the methods below work on a copy, so a common Expect can be kept and varied from turn
// to turn. Single values such as the URL replace an earlier one; headers and absent names add up.
Expect Expect::with_url(std::string value) const {
    Expect e = *this;
    e.url = std::move(value);
    return e;
}

Expect Expect::with_cseq(std::string value) const {
    Expect e = *this;
    e.cseq = std::move(value);
    return e;
}

Expect Expect::with_header(std::string name, std::string value) const {
    Expect e = *this;
    e.headers.emplace_back(std::move(name), std::move(value));
    return e;
}

Expect Expect::without(std::string name) const {
    Expect e = *this;
    e.absent.push_back(std::move(name));
    return e;
}

Expect Expect::authorized(std::string username, std::string password) const {
    Expect e = *this;
    e.authorization = Credentials{std::move(username), std::move(password)};
    return e;
}

Expect Expect::with_nonce_count(std::string value) const {
    Expect e = *this;
    e.nonce_count = std::move(value);
    return e;
}

// Covers the whole request including CSeq and body, and is checked in addition to the other
// fields.
Expect Expect::exactly(std::string request) const {
    Expect e = *this;
    e.exact = std::move(request);
    return e;
}

Reply reply(int status, std::string reason) {
    Reply r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

Reply Reply::with_header(std::string name, std::string value) const {
    Reply r = *this;
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
}

Reply Reply::with_body(std::string value) const {
    Reply r = *this;
    r.body = std::move(value);
    return r;
}

Reply Reply::with_cseq(std::string value) const {
    Reply r = *this;
    r.cseq = std::move(value);
    return r;
}

// Takes precedence over with_cseq, since render looks at omit_cseq first.
Reply Reply::without_cseq() const {
    Reply r = *this;
    r.omit_cseq = true;
    return r;
}

std::string render(const Reply& reply, std::string_view request_cseq) {
    std::string out = fmt::format("RTSP/1.0 {} {}\r\n", reply.status, reply.reason);
    if (!reply.omit_cseq)
        out += fmt::format("CSeq: {}\r\n", reply.cseq.value_or(std::string(request_cseq)));
    for (const auto& [name, value] : reply.headers) out += fmt::format("{}: {}\r\n", name, value);
    // Added whenever there is a body, so a script that also lists Content-Length in its headers
    // sends the line twice.
    if (!reply.body.empty()) out += fmt::format("Content-Length: {}\r\n", reply.body.size());
    out += "\r\n";
    out += reply.body;
    return out;
}

// A payload of 300 bytes, 0x012C, gets the length bytes 01 and 2C. Only the low 16 bits of the
// size are written, so the payload must not exceed 65535 bytes.
std::string interleaved(std::uint8_t channel, std::string_view payload) {
    std::string out = "$";
    out += static_cast<char>(channel);
    out += static_cast<char>((payload.size() >> 8) & 0xff);
    out += static_cast<char>(payload.size() & 0xff);
    out += payload;
    return out;
}

// Members initialize in the order declared, and that order matters: the acceptor needs io, port
// asks the acceptor, and turns_reached takes its size from script.
struct ScriptedServer::State {
    Script script;
    asio::io_context io;
    tcp::acceptor acceptor;
    std::uint16_t port = 0;  // read once: the acceptor belongs to the server thread
    std::thread thread;

    // Guards the three vectors below, which the server thread writes and the caller's thread
    // reads.
    mutable std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<std::string> mismatches;
    // For each connection, the highest turn number reached, counted from 1; 0 means no request
    // came.
    std::vector<std::size_t> turns_reached;

    // Port 0 lets the system choose. The acceptor already listens when this returns, so a client
    // may connect before the server thread runs.
    explicit State(Script s)
        : script(std::move(s)),
          acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
          port(acceptor.local_endpoint().port()),
          turns_reached(script.connections.size(), 0) {}

    void note(std::string request, std::size_t connection, std::size_t turn,
              std::vector<std::string> found) {
        const std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
        // A looping script starts counting turns again, and the maximum keeps the number from
        // falling back.
        turns_reached[connection] = std::max(turns_reached[connection], turn);
        for (auto& text : found)
            mismatches.push_back(
                fmt::format("connection {} turn {}: {}", connection + 1, turn, text));
    }

    // The next whole request, or absent once the client has gone.
    asio::awaitable<std::optional<Request>> read_request(tcp::socket& socket, std::string& buffer) {
        std::array<char, 4096> chunk{};
        for (;;) {
            // TCP may deliver a request in pieces or several at once, so the buffer outlives this
            // call and is searched before more is read.
            const auto end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                Request head = parse_request(buffer.substr(0, end + 4));
                const auto body = content_length(head.headers);
                // With the body still incomplete, control falls through to the next read. An
                // unreadable Content-Length does the same, so such a request is not delivered and
                // reading goes on until the client closes.
                if (body && buffer.size() >= end + 4 + *body) {
                    Request request = parse_request(buffer.substr(0, end + 4 + *body));
                    // Bytes of a following request stay for the next call.
                    buffer.erase(0, end + 4 + *body);
                    co_return request;
                }
            }
            const auto [error, got] =
                co_await socket.async_read_some(asio::buffer(chunk), kNoThrow);
            // The end of the stream arrives here as an error too; a half-received request is
            // dropped.
            if (error) co_return std::nullopt;
            buffer.append(chunk.data(), got);
        }
    }

    // Plays one turn's actions; false once the connection is over.
    asio::awaitable<bool> act(tcp::socket& socket, const Turn& turn, const Request& request) {
        // A request without CSeq is answered with an empty value unless the reply sets its own or
        // omits it.
        const std::string cseq = rtsp::find_header(request.headers, "CSeq").value_or("");
        for (const auto& action : turn.actions) {
            std::string bytes;
            if (const auto* reply = std::get_if<Reply>(&action)) bytes = render(*reply, cseq);
            if (const auto* send = std::get_if<Send>(&action)) bytes = send->bytes;
            if (const auto* pause = std::get_if<Pause>(&action)) {
                asio::steady_timer timer(io, pause->duration);
                co_await timer.async_wait(kNoThrow);
            }
            // Ends the turn at once: actions listed after a Close are not carried out.
            if (std::holds_alternative<Close>(action)) {
                std::error_code ignored;
                socket.shutdown(tcp::socket::shutdown_both, ignored);
                socket.close(ignored);
                co_return false;
            }
            // A pause leaves nothing to write, and neither does a Send without bytes.
            if (!bytes.empty()) {
                const auto [error, written] =
                    co_await asio::async_write(socket, asio::buffer(bytes), kNoThrow);
                if (error) co_return false;
            }
        }
        co_return true;
    }

    asio::awaitable<void> play(tcp::socket socket, std::size_t connection) {
        const auto& turns = script.connections[connection];
        std::string buffer;
        std::size_t next = 0;
        for (;;) {
            auto request = co_await read_request(socket, buffer);
            if (!request) co_return;
            // The wrap comes before the end test on purpose: with an empty list of turns, next is
            // still equal to the size afterwards, and the request is reported instead of indexing
            // past the list.
            if (next == turns.size() && script.loop) next = 0;
            if (next == turns.size()) {
                note(request->raw, connection, next,
                     {fmt::format("request after the script's end: {:?}", request->raw)});
                continue;
            }
            // The increment here makes the number passed to note() count from 1.
            const Turn& turn = turns[next++];
            // Recorded before any answer goes out, so a client that has its reply can already find
            // the request in requests() and its mismatches in problems().
            note(request->raw, connection, next, check(turn.expect, *request));
            if (!co_await act(socket, turn, *request)) co_return;
        }
    }

    // Each connection is played to its end before the next is accepted; a second client meanwhile
    // waits in the listen queue.
    asio::awaitable<void> serve() {
        for (std::size_t connection = 0; connection < script.connections.size(); ++connection) {
            auto [error, socket] = co_await acceptor.async_accept(kNoThrow);
            if (error) co_return;
            // Small writes go out at once instead of being held back to be merged, which keeps the
            // timing between Send and Pause actions close to the script.
            socket.set_option(tcp::no_delay(true));
            co_await play(std::move(socket), connection);
        }
    }
};

// The coroutine is queued before the thread starts, because run() returns immediately when there
// is no work. The thread may hold a bare pointer to the state since the destructor joins it first.
ScriptedServer::ScriptedServer(Script script) : state_(std::make_unique<State>(std::move(script))) {
    asio::co_spawn(state_->io, state_->serve(), asio::detached);
    state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

ScriptedServer::ScriptedServer(std::vector<Turn> turns)
    : ScriptedServer(Script{{std::move(turns)}, false}) {}

ScriptedServer::~ScriptedServer() {
    // Makes run() return without waiting for open connections or a running pause; the join then
    // has to finish before the state is destroyed.
    state_->io.stop();
    state_->thread.join();
}

std::uint16_t ScriptedServer::port() const {
    return state_->port;
}

std::string ScriptedServer::url(std::string_view path) const {
    return fmt::format("rtsp://127.0.0.1:{}{}", port(), path);
}

std::vector<std::string> ScriptedServer::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

// Meaningful once the client is done: before that, turns still to come count as missing. With
// three turns and one request, the text is "connection 1: 1 of 3 expected requests arrived".
std::vector<std::string> ScriptedServer::problems() const {
    const std::lock_guard lock(state_->mutex);
    std::vector<std::string> found = state_->mismatches;
    // A looping script has no last turn, so only mismatches count.
    if (state_->script.loop) return found;
    for (std::size_t c = 0; c < state_->script.connections.size(); ++c) {
        const std::size_t expected = state_->script.connections[c].size();
        if (state_->turns_reached[c] < expected)
            found.push_back(fmt::format("connection {}: {} of {} expected requests arrived", c + 1,
                                        state_->turns_reached[c], expected));
    }
    return found;
}

}  // namespace ondrel::rtsp_testing
