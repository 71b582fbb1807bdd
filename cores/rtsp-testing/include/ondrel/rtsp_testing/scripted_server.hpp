#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::rtsp_testing {

using Header = std::pair<std::string, std::string>;

// Who may answer a challenge: a request must carry a valid Basic or Digest
// answer for them.
struct Credentials {
    std::string username;
    std::string password;
};

// What one request must look like. Fields left empty are not checked.
struct Expect {
    std::string method;
    std::string url;                  // the Request-URI
    std::optional<std::string> cseq;  // the CSeq value
    std::vector<Header> headers;      // present with exactly these values (name case-blind)
    std::vector<std::string> absent;  // names that must not be present
    std::optional<Credentials> authorization;
    std::optional<std::string> nonce_count;  // the nc of a Digest answer, "00000001"
    std::optional<std::string> exact;        // the whole request, byte for byte

    // Copies with one more check, for building a script in one expression.
    [[nodiscard]] Expect with_url(std::string value) const;
    [[nodiscard]] Expect with_cseq(std::string value) const;
    [[nodiscard]] Expect with_header(std::string name, std::string value) const;
    [[nodiscard]] Expect without(std::string name) const;
    [[nodiscard]] Expect authorized(std::string username, std::string password) const;
    [[nodiscard]] Expect with_nonce_count(std::string value) const;
    [[nodiscard]] Expect exactly(std::string request) const;
};

// Any request, or one of this method.
[[nodiscard]] Expect expect(std::string method = {});

// A scripted response. The CSeq line comes first: the request's own value
// unless `cseq` names another one or `omit_cseq` drops it. A body gets a
// Content-Length line after the given headers.
struct Reply {
    int status = 200;
    std::string reason = "OK";
    std::vector<Header> headers;
    std::string body;
    std::optional<std::string> cseq;
    bool omit_cseq = false;

    [[nodiscard]] Reply with_header(std::string name, std::string value) const;
    [[nodiscard]] Reply with_body(std::string value) const;
    [[nodiscard]] Reply with_cseq(std::string value) const;
    [[nodiscard]] Reply without_cseq() const;
};

[[nodiscard]] Reply reply(int status = 200, std::string reason = "OK");

struct Send {
    std::string bytes;  // written as they are
};
struct Pause {
    std::chrono::milliseconds duration{0};
};
struct Close {};

using Action = std::variant<Reply, Send, Pause, Close>;

// One request and what the server does about it. No actions: the server stays
// silent and waits for the next request.
struct Turn {
    Expect expect;
    std::vector<Action> actions;
};

// Connections are accepted one after the other, each playing its own turns.
// After the last turn a connection stays open, reporting any further request,
// until the client closes it. With `loop`, the turns start over instead.
struct Script {
    std::vector<std::vector<Turn>> connections;
    bool loop = false;
};

// The bytes of a reply to a request with the given CSeq value.
[[nodiscard]] std::string render(const Reply& reply, std::string_view request_cseq);

// An interleaved frame: "$", channel, 16-bit big-endian length, payload.
[[nodiscard]] std::string interleaved(std::uint8_t channel, std::string_view payload);

// Plays a script on 127.0.0.1, on an ephemeral port, from its own thread, so
// that the client under test may run any event loop of its own.
class ScriptedServer {
  public:
    explicit ScriptedServer(Script script);
    explicit ScriptedServer(std::vector<Turn> turns);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    [[nodiscard]] std::uint16_t port() const;
    // "rtsp://127.0.0.1:{port}{path}"
    [[nodiscard]] std::string url(std::string_view path = "/stream") const;

    // Every request received, whole, in arrival order.
    [[nodiscard]] std::vector<std::string> requests() const;
    // Mismatches against the script and turns never reached; empty when the
    // client did exactly what the script expects.
    [[nodiscard]] std::vector<std::string> problems() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ondrel::rtsp_testing
