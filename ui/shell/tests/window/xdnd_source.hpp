#pragma once

// A drag source as a file manager is one, on a connection of its own to the
// test's X server: it finds the window that takes drops, sends it the XDND
// messages of a drag, hands over its file list when asked (or holds the
// request until told to answer) and notes the target's answers. It can also
// vanish, as a source that crashes does, and go on naming its window.
// Single-threaded: the test calls pump() between frames.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace ondrel::shell::testing {

class XdndSource {
  public:
    explicit XdndSource(std::string uri_list) : list_(std::move(uri_list)) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return;
        const Window root = XDefaultRootWindow(display_);
        window_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, atom("XdndSelection"), window_, CurrentTime);
        XFlush(display_);
    }
    ~XdndSource() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    [[nodiscard]] bool connected() const { return display_ != nullptr; }

    // The top-level window that says it takes drops, as a source looks for
    // it under the pointer.
    [[nodiscard]] std::optional<Window> find_target() {
        Window root_back = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        if (XQueryTree(display_, XDefaultRootWindow(display_), &root_back, &parent, &children,
                       &count) == 0) {
            return found;
        }
        for (unsigned int i = 0; i < count && !found; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], atom("XdndAware"), 0, 1, False,
                                   AnyPropertyType, &type, &format, &items, &after,
                                   &data) == Success &&
                items > 0) {
                found = children[i];
            }
            if (data != nullptr) XFree(data);
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // Version 5; the types fit into the message.
    void enter(Window target) {
        send(target, "XdndEnter",
             {static_cast<long>(window_), 5L << 24, static_cast<long>(atom("text/uri-list")),
              static_cast<long>(atom("text/plain")), 0});
    }
    // Version 5 with more types than the message holds, in a file manager's
    // order: they are in the window's XdndTypeList (gone with a window that
    // is), and the message says to read them there.
    void enter_with_type_list(Window target) {
        const std::vector<Atom> types{atom("x-special/gnome-icon-list"), atom("text/uri-list"),
                                      atom("UTF8_STRING"), atom("text/plain")};
        if (!gone_) {
            XChangeProperty(display_, window_, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()),
                            static_cast<int>(types.size()));
        }
        send(target, "XdndEnter", {static_cast<long>(window_), (5L << 24) | 1L, 0, 0, 0});
    }
    // The pointer at (x, y) on the root window, asking for a copy.
    void position(Window target, int x, int y) {
        send(target, "XdndPosition",
             {static_cast<long>(window_), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
              static_cast<long>(atom("XdndActionCopy"))});
    }
    void leave(Window target) {
        send(target, "XdndLeave", {static_cast<long>(window_), 0, 0, 0, 0});
    }
    void drop(Window target) {
        send(target, "XdndDrop", {static_cast<long>(window_), 0, CurrentTime, 0, 0});
    }

    // Destroys the source's window, as a crash would; the messages sent after
    // it still name it, as a message already under way does.
    void vanish() {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        gone_ = true;
    }

    // Answers the target's requests for the list (unless they are held) and
    // notes its messages.
    void pump() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == SelectionRequest) {
                if (hold_requests) {
                    held_.push_back(event.xselectionrequest);
                } else {
                    answer(event.xselectionrequest);
                }
            }
            if (event.type != ClientMessage) continue;
            if (event.xclient.message_type == atom("XdndStatus")) {
                ++statuses;
                accepted = (event.xclient.data.l[1] & 1) != 0;
            } else if (event.xclient.message_type == atom("XdndFinished")) {
                finished = true;
            }
        }
    }

    // Answers the requests held so far, late.
    void answer_held() {
        for (const XSelectionRequestEvent& request : held_) answer(request);
        held_.clear();
        XSync(display_, False);
    }
    [[nodiscard]] std::size_t held() const { return held_.size(); }

    bool hold_requests = false;  // keep the target's requests for answer_held()
    int statuses = 0;            // XdndStatus answers to positions
    bool accepted = false;       // the last status accepted the drop
    bool finished = false;       // XdndFinished after the drop
    int list_requests = 0;       // times the target asked for the file list

  private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    void send(Window target, const char* type, std::vector<long> data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
        XSendEvent(display_, target, False, NoEventMask, &event);
        XFlush(display_);
    }

    void answer(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.target == atom("text/uri-list")) {
            ++list_requests;
            XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(list_.data()),
                            static_cast<int>(list_.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
    }

    std::string list_;
    std::vector<XSelectionRequestEvent> held_;
    bool gone_ = false;
    Display* display_ = nullptr;
    Window window_ = 0;
};

}  // namespace ondrel::shell::testing
