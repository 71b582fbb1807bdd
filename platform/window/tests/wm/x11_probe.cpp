// Reads the screen of an X server for the window-manager test:
//   x11_probe pixel <x> <y>        the colour there as RRGGBB
//   x11_probe window-at <x> <y>    the top-level window there, 0 for the root
//   x11_probe paint-root <RRGGBB>  a solid background for the root window
//   x11_probe shot <x> <y> <w> <h> <png>  that part of the screen as a PNG
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: x11_probe pixel <x> <y> | window-at <x> <y> | paint-root <RRGGBB> | "
                 "shot <x> <y> <w> <h> <png>\n");
    return 2;
}

int shot(Display* display, Window root, int x, int y, int w, int h, const char* path) {
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            rgb.push_back(static_cast<std::uint8_t>(p >> 8));
            rgb.push_back(static_cast<std::uint8_t>(p));
        }
    }
    XDestroyImage(image);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(w);
    out.height = static_cast<png_uint_32>(h);
    out.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&out, path, 0, rgb.data(), 0, nullptr) != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 1;
    }
    const Window root = XDefaultRootWindow(display);
    const std::string_view command = argv[1];
    int status = 0;
    if (command == "paint-root") {
        XSetWindowBackground(display, root, std::strtoul(argv[2], nullptr, 16));
        XClearWindow(display, root);
        XSync(display, False);
    } else if (argc == 7 && command == "shot") {
        status = shot(display, root, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::atoi(argv[5]), argv[6]);
    } else if (argc == 4 && (command == "pixel" || command == "window-at")) {
        const int x = std::atoi(argv[2]);
        const int y = std::atoi(argv[3]);
        if (command == "pixel") {
            XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr) {
                std::fprintf(stderr, "x11_probe: cannot read %d,%d\n", x, y);
                status = 1;
            } else {
                std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFFUL);
                XDestroyImage(image);
            }
        } else {
            // The server's own answer, with window shapes taken into account.
            int wx = 0;
            int wy = 0;
            Window child = 0;
            XTranslateCoordinates(display, root, root, x, y, &wx, &wy, &child);
            std::printf("%lu\n", child);
        }
    } else {
        status = usage();
    }
    XCloseDisplay(display);
    return status;
}
