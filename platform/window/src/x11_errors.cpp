#include "x11_errors.hpp"

#include <atomic>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <xcb/xcb.h>

namespace ondrel::window {

namespace {

// The handler that was in place before ours; Xlib keeps one per process, so
// this is the one place it can be kept.
std::atomic<XErrorHandler> g_next_handler{nullptr};

// Only what the connection already knows: no request may be made here.
ResourceRange own_range(Display* display) {
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(display));
    if (setup == nullptr) return {};
    return {setup->resource_id_base, setup->resource_id_mask};
}

int on_x_error(Display* display, XErrorEvent* error) {
    const XErrorFacts facts{error->error_code, error->request_code, error->resourceid};
    if (caused_by_other_client(facts, own_range(display))) return 0;
    const XErrorHandler next = g_next_handler.load();
    return next != nullptr ? next(display, error) : 0;
}

}  // namespace

bool caused_by_other_client(const XErrorFacts& error, ResourceRange own) {
    // Not a bad atom either, though a drag source can name one: SDL 2 asks
    // for its name and would go on with none, into a crash.
    if (error.error_code != BadWindow || own.holds(error.resource)) return false;
    switch (error.request_code) {
        case X_GetProperty:
        case X_ChangeProperty:
        case X_DeleteProperty:
        case X_ConvertSelection:
        case X_SendEvent:
        case X_GetWindowAttributes:
        case X_GetGeometry:
        case X_QueryTree:
        case X_TranslateCoords:
            return true;
        default:
            return false;
    }
}

void tolerate_other_clients_x_errors() {
    const XErrorHandler before = XSetErrorHandler(on_x_error);
    // Installed already: keep what ours passes errors on to.
    if (before != on_x_error) g_next_handler.store(before);
}

}  // namespace ondrel::window
