/*
 * Sends X requests for an SDL window that SDL itself does not make: begin_move hands a drag of the
 * window to the window manager, and set_shape changes its outline. X11Window::of supplies the
 * display, the window id and whether the Shape extension is there. Both methods flush at the end,
 * because Xlib would otherwise hold the requests in its buffer.
 */
#include "x11_window.hpp"

#include <vector>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "x11_wm_info.hpp"

namespace ondrel::window {

namespace {

// The _NET_WM_MOVERESIZE directions of the EWMH window manager hints.
constexpr long kMoveResizeMove = 8;
// The source indication of a request from an ordinary application.
constexpr long kSourceApplication = 1;

Display* display_of(void* d) {
    return static_cast<Display*>(d);
}

}  // namespace

std::optional<X11Window> X11Window::of(SDL_Window* window) {
    const auto info = x11_wm_info(window);
    if (!info) return std::nullopt;
    Display* display = info->info.x11.display;
    int event_base = 0;
    int error_base = 0;
    // The two bases are required outputs and are not used further; only the extension's presence
    // matters.
    const bool shape = XShapeQueryExtension(display, &event_base, &error_base) != 0;
    return X11Window(display, info->info.x11.window, shape);
}

void X11Window::begin_move(SDL_Point press, SDL_Point origin) const {
    Display* display = display_of(display_);
    const Window root = XDefaultRootWindow(display);
    // A press at (20, 10) in a window at (100, 200) is at (120, 210) on the root.
    const int root_x = origin.x + press.x;
    const int root_y = origin.y + press.y;
    // The press grabbed the pointer for this window (and SDL may hold a grab
    // of its own); the window manager's grab needs it free.
    XUngrabPointer(display, CurrentTime);

    // The server handles one client's requests in order, so the pointer is already free when this
    // message goes out.
    XEvent move{};
    move.xclient.type = ClientMessage;
    move.xclient.window = window_;
    move.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    move.xclient.format = 32;
    move.xclient.data.l[0] = root_x;
    move.xclient.data.l[1] = root_y;
    move.xclient.data.l[2] = kMoveResizeMove;
    move.xclient.data.l[3] = Button1;
    move.xclient.data.l[4] = kSourceApplication;
    // It goes to the root window with these masks because that is where a window manager listens;
    // xclient.window names the window to move.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &move);

    // Sent to this window's own client only (empty event mask).
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = display;
    release.xbutton.window = window_;
    release.xbutton.root = root;
    release.xbutton.subwindow = None;
    release.xbutton.time = CurrentTime;
    release.xbutton.x = press.x;
    release.xbutton.y = press.y;
    release.xbutton.x_root = root_x;
    release.xbutton.y_root = root_y;
    // The state of a button event is the one just before it, so button 1 still counts as held.
    release.xbutton.state = Button1Mask;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    XSendEvent(display, window_, False, NoEventMask, &release);
    XFlush(display);
}

void X11Window::set_shape(std::span<const PixelRect> rects) const {
    if (!shape_) return;
    Display* display = display_of(display_);
    // A mask of None removes the shape. Passing zero rectangles on instead would set an empty
    // region and leave nothing of the window visible.
    if (rects.empty()) {
        XShapeCombineMask(display, window_, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> xr;
        xr.reserve(rects.size());
        // XRectangle has 16-bit fields, so positions must fit -32768 to 32767 and sizes 0 to
        // 65535; the casts would wrap anything larger.
        for (const PixelRect& r : rects) {
            xr.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                          static_cast<unsigned short>(r.width),
                          static_cast<unsigned short>(r.height)});
        }
        // Unsorted promises nothing about the order, so callers may list the rectangles in any
        // order.
        XShapeCombineRectangles(display, window_, ShapeBounding, 0, 0, xr.data(),
                                static_cast<int>(xr.size()), ShapeSet, Unsorted);
    }
    XFlush(display);
}

}  // namespace ondrel::window
