// Times what a person sees: waits until a point of the X screen shows a
// colour (each channel within a tolerance), then prints the moment as
// "ondrel-start <seconds since the epoch> screen-shows", the form of the
// program's own start trace, so that programs without one (a video player)
// are timed the same way. Looks every millisecond.
//   screen_watch <x> <y> <RRGGBB> <tolerance> <timeout in ms>
// Exit status 0 when seen, 1 at the timeout, 2 on bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int channel_gap(unsigned long a, unsigned long b, unsigned shift) {
    return std::abs(static_cast<int>((a >> shift) & 0xFFU) -
                    static_cast<int>((b >> shift) & 0xFFU));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: screen_watch <x> <y> <RRGGBB> <tolerance> <timeout ms>\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const unsigned long want = std::strtoul(argv[3], nullptr, 16);
    const int tolerance = std::atoi(argv[4]);
    const auto timeout = std::chrono::milliseconds(std::atoi(argv[5]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    const Window root = XDefaultRootWindow(display);
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 1;
    while (std::chrono::steady_clock::now() < end) {
        if (XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap)) {
            const unsigned long p = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (channel_gap(p, want, 16) <= tolerance && channel_gap(p, want, 8) <= tolerance &&
                channel_gap(p, want, 0) <= tolerance) {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                std::printf("ondrel-start %lld.%09ld screen-shows\n",
                            static_cast<long long>(now.tv_sec), now.tv_nsec);
                status = 0;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
    return status;
}
