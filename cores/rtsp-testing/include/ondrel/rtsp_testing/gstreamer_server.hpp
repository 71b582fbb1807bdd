#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ondrel::rtsp_testing {

// What the server streams and how it lets clients in.
struct GStreamerOptions {
    std::string codec = "jpeg";   // "jpeg", "h264" or "h265"
    std::string audio = "none";   // "none", "pcmu" or "pcma"
    std::string auth = "digest";  // "digest" or "basic"
    bool tcp_only = false;        // UDP SETUP answered 461
    std::string address = "127.0.0.1";
    // Put in front of the command, e.g. "ip netns exec ns" to run it elsewhere.
    std::string command_prefix;
};

// GStreamer's RTSP server, run from a Python script on 127.0.0.1 for the life
// of this object. Its mount "/live" streams JPEG over RTP and accepts only
// Digest credentials: user "user", password "pa ss"; options pick other
// streams, Basic credentials or TCP only. The constructor returns once the
// stream flows: a client of the server's own has received every track and
// stays connected, so the pipeline runs like a camera's encoder and no test
// waits for it to start, however busy the machine. port() is 0 when the
// server could not start (no python3-gi, say); tests then skip.
class GStreamerServer {
  public:
    GStreamerServer();
    explicit GStreamerServer(const GStreamerOptions& options);
    ~GStreamerServer();
    GStreamerServer(const GStreamerServer&) = delete;
    GStreamerServer& operator=(const GStreamerServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "rtsp://{address}:{port}/live"
    [[nodiscard]] std::string url() const;

  private:
    std::string address_;
    FILE* pipe_ = nullptr;
    std::uint16_t port_ = 0;
    int pid_ = 0;
};

}  // namespace ondrel::rtsp_testing
