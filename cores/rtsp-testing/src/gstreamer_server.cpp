/*
 * Runs the RTSP server script through a shell pipe, learns its port and process id from what it
 * prints, and ends it with the object.
 */
#include "ondrel/rtsp_testing/gstreamer_server.hpp"

#include <signal.h>
#include <sys/types.h>

#include <filesystem>

#include <fmt/format.h>

namespace ondrel::rtsp_testing {

GStreamerServer::GStreamerServer() : GStreamerServer(GStreamerOptions{}) {}

GStreamerServer::GStreamerServer(const GStreamerOptions& options) : address_(options.address) {
    if (!std::filesystem::exists("/usr/bin/python3")) return;
    const std::string command = fmt::format(
        "{} /usr/bin/python3 {}/rtsp_server.py --codec {} --audio {} --auth {} --address {}{} "
        "2>/dev/null",
        options.command_prefix, ONDREL_RTSP_TESTING_DATA_DIR, options.codec, options.audio,
        options.auth, options.address, options.tcp_only ? " --tcp-only" : "");
    pipe_ = popen(command.c_str(), "r");
    unsigned port = 0;
    // The read blocks until the script prints both numbers or exits; on failure port_ stays 0.
    if (pipe_ && std::fscanf(pipe_, "%u %d", &port, &pid_) == 2 && port <= 65535)
        port_ = static_cast<std::uint16_t>(port);
}

GStreamerServer::~GStreamerServer() {
    // The signal goes first because pclose waits for the command to end.
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (pipe_) pclose(pipe_);
}

std::string GStreamerServer::url() const {
    return fmt::format("rtsp://{}:{}/live", address_, port_);
}

}  // namespace ondrel::rtsp_testing
