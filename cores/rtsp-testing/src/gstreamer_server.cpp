#include "ondrel/rtsp_testing/gstreamer_server.hpp"

#include <signal.h>
#include <sys/types.h>

#include <filesystem>

#include <fmt/format.h>

namespace ondrel::rtsp_testing {

GStreamerServer::GStreamerServer() {
    if (!std::filesystem::exists("/usr/bin/python3")) return;
    const std::string command =
        fmt::format("/usr/bin/python3 {}/rtsp_server.py 2>/dev/null", ONDREL_RTSP_TESTING_DATA_DIR);
    pipe_ = popen(command.c_str(), "r");
    unsigned port = 0;
    if (pipe_ && std::fscanf(pipe_, "%u %d", &port, &pid_) == 2 && port <= 65535)
        port_ = static_cast<std::uint16_t>(port);
}

GStreamerServer::~GStreamerServer() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (pipe_) pclose(pipe_);
}

std::string GStreamerServer::url() const {
    return fmt::format("rtsp://127.0.0.1:{}/live", port_);
}

}  // namespace ondrel::rtsp_testing
