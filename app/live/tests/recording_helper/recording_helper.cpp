// Watches and records one camera through the monitor, says so on standard
// output and then waits to be killed: the recording must survive that.
//
//   app-live-recording-helper <rtsp url> <output.mp4>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ondrel/live/monitor.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: app-live-recording-helper <rtsp url> <output.mp4>\n", stderr);
        return 2;
    }
    const std::string url = argv[1];
    ondrel::live::LiveVideoMonitor monitor([] {});
    monitor.start_watching("cam", url, ondrel::model::Transport::Tcp);
    auto started = monitor.start_recording("cam", url, ondrel::model::Transport::Tcp, argv[2]);
    if (!started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        return 1;
    }
    std::puts("recording");
    std::fflush(stdout);
    for (;;) ::pause();
}
