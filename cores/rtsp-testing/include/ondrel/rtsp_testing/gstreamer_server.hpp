#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ondrel::rtsp_testing {

// GStreamer's RTSP server, run from a Python script on 127.0.0.1 for the life
// of this object. Its mount "/live" streams JPEG over RTP and accepts only
// Digest credentials: user "user", password "pa ss". port() is 0 when the
// server could not start (no python3-gi, say); tests then skip.
class GStreamerServer {
  public:
    GStreamerServer();
    ~GStreamerServer();
    GStreamerServer(const GStreamerServer&) = delete;
    GStreamerServer& operator=(const GStreamerServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "rtsp://127.0.0.1:{port}/live"
    [[nodiscard]] std::string url() const;

  private:
    FILE* pipe_ = nullptr;
    std::uint16_t port_ = 0;
    int pid_ = 0;
};

}  // namespace ondrel::rtsp_testing
