// X errors another client's window causes (it was destroyed while this
// program read it or sent it an event) end nothing; every other error still
// reaches the handler that was installed before.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x11_errors.hpp"
#include "xvfb.hpp"
// Last: Xlib's macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace ondrel::window {
namespace {

TEST(XErrors, OnlyAnotherClientsVanishedWindowIsItsOwnFault) {
    const ResourceRange own{0x0400000UL, 0x01FFFFFUL};
    const unsigned long mine = 0x0400012UL;
    const unsigned long theirs = 0x0600007UL;
    const struct {
        XErrorFacts error;
        bool dropped;
    } cases[] = {
        // Reading a drag source's type list, answering it, converting for it.
        {{BadWindow, X_GetProperty, theirs}, true},
        {{BadWindow, X_SendEvent, theirs}, true},
        {{BadWindow, X_ConvertSelection, theirs}, true},
        // Writing a pasted text into the requestor's property.
        {{BadWindow, X_ChangeProperty, theirs}, true},
        {{BadWindow, X_TranslateCoords, theirs}, true},
        // The window named is one of ours: a fault here.
        {{BadWindow, X_GetProperty, mine}, false},
        {{BadWindow, X_SendEvent, mine}, false},
        // Another error, or a request that makes something of the window.
        {{BadAtom, X_GetAtomName, theirs}, false},
        {{BadMatch, X_GetProperty, theirs}, false},
        {{BadWindow, X_CreateWindow, theirs}, false},
        {{BadWindow, X_MapWindow, theirs}, false},
        {{BadDrawable, X_CopyArea, theirs}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "error " << c.error.error_code << " of request "
                                          << c.error.request_code << " on " << c.error.resource);
        EXPECT_EQ(caused_by_other_client(c.error, own), c.dropped);
    }
}

// The handler the tests put in place first, as SDL's would be: it notes each
// error it is given.
std::vector<XErrorEvent>& passed_on() {
    static std::vector<XErrorEvent> errors;
    return errors;
}
int note_error(Display*, XErrorEvent* error) {
    passed_on().push_back(*error);
    return 0;
}

TEST(XErrors, AnotherClientsVanishedWindowEndsNothingAndTheRestIsPassedOn) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    const testing::Xvfb server;
    ASSERT_TRUE(server.running());
    Display* ours = XOpenDisplay(nullptr);
    Display* theirs = XOpenDisplay(nullptr);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    const XErrorHandler original = XSetErrorHandler(note_error);
    tolerate_other_clients_x_errors();
    tolerate_other_clients_x_errors();  // once more: still one handler in the chain
    passed_on().clear();

    const auto gone_window = [](Display* display) {
        const Window w =
            XCreateSimpleWindow(display, XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, w);
        XSync(display, False);
        return w;
    };
    const auto read_property = [&](Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(ours, w, XA_WM_NAME, 0, 16, False, AnyPropertyType,
                                              &type, &format, &count, &after, &data);
        if (data != nullptr) XFree(data);
        return status;
    };

    // Their window, gone: read, and sent an event.
    const Window their_gone = gone_window(theirs);
    EXPECT_NE(read_property(their_gone), Success);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = their_gone;
    message.xclient.message_type = XA_WM_NAME;
    message.xclient.format = 32;
    XSendEvent(ours, their_gone, False, NoEventMask, &message);
    XSync(ours, False);
    EXPECT_TRUE(passed_on().empty());

    // Our own window, gone; an atom that does not exist.
    const Window our_gone = gone_window(ours);
    EXPECT_NE(read_property(our_gone), Success);
    char* name = XGetAtomName(ours, static_cast<Atom>(0x7FFFFFF0UL));
    if (name != nullptr) XFree(name);
    XSync(ours, False);
    ASSERT_EQ(passed_on().size(), 2U);
    EXPECT_EQ(passed_on()[0].error_code, BadWindow);
    EXPECT_EQ(passed_on()[0].request_code, X_GetProperty);
    EXPECT_EQ(passed_on()[0].resourceid, our_gone);
    EXPECT_EQ(passed_on()[1].error_code, BadAtom);
    EXPECT_EQ(passed_on()[1].request_code, X_GetAtomName);

    XSetErrorHandler(original);
    XCloseDisplay(theirs);
    XCloseDisplay(ours);
}

}  // namespace
}  // namespace ondrel::window
