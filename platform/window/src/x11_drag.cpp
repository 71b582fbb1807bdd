/*
 * Follows the XDND messages of a drag and keeps the list of files hovering over the window. In
 * observe, an enter message resets the state and records the source and whether it offers URIs; a
 * position message then has request_list ask for the list, and the SelectionNotify answer is
 * parsed by files_from_uri_list into files_. A leave or drop clears everything through end_drag.
 * The messages must be passed in the order they arrive, since each step relies on what the one
 * before it stored.
 */
#include "x11_drag.hpp"

#include <algorithm>
#include <span>
#include <string>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "ondrel/platform/portal_chooser.hpp"
#include "x11_wm_info.hpp"

namespace ondrel::window {

namespace {

// A list longer than this (in 32-bit units) is not read: the overlay needs
// only its first file.
constexpr long kMaxListUnits = 64 * 1024;

Display* display_of(void* d) {
    return static_cast<Display*>(d);
}

// Hands a window property's items to `use` (format, data, count); nothing
// when the window has no such property, or is gone (its error is dropped).
template <typename Use>
void with_property(Display* display, Window window, Atom property, Atom type, bool remove,
                   const Use& use) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, kMaxListUnits, remove ? True : False, type,
                           &actual, &format, &count, &after, &raw) == Success &&
        raw != nullptr) {
        use(format, raw, count);
    }
    // The buffer is gone after this, so `use` has to copy whatever it wants to keep.
    if (raw != nullptr) XFree(raw);
}

}  // namespace

std::vector<gui::DroppedFile> files_from_uri_list(std::string_view list) {
    std::vector<gui::DroppedFile> files;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        files.push_back({platform::file_uri_to_path(line), std::string(line)});
    }
    return files;
}

std::unique_ptr<X11DragWatcher> X11DragWatcher::start(SDL_Window* window) {
    const auto info = x11_wm_info(window);
    if (!info) return nullptr;
    Display* display = info->info.x11.display;
    const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    // The initialisers follow the field order of Atoms. All the fields have one type, so a swapped
    // pair would still compile and the wrong messages would match.
    const Atoms atoms{atom("XdndEnter"),     atom("XdndPosition"),        atom("XdndLeave"),
                      atom("XdndDrop"),      atom("XdndSelection"),       atom("XdndTypeList"),
                      atom("text/uri-list"), atom("ONDREL_DRAGGED_FILES")};
    // SDL leaves these events off by default, and without them there would be nothing to pass to
    // observe.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::unique_ptr<X11DragWatcher>(
        new X11DragWatcher(display, info->info.x11.window, atoms));
}

X11DragWatcher::~X11DragWatcher() {
    (void)end_drag();
    XFlush(display_of(display_));
}

// `data` is the enter message's five longs: bit 0 of data[1] says that there are more than three
// types, and data[2] to data[4] hold the first three. The long form reads from source_, so that
// must be set before the call.
bool X11DragWatcher::source_offers_uris(const long* data) const {
    // Up to three types come with the message; more are on the source.
    if ((data[1] & 1) == 0) {
        return std::find(data + 2, data + 5, static_cast<long>(atoms_.uri_list)) != data + 5;
    }
    bool found = false;
    with_property(display_of(display_), source_, atoms_.type_list, XA_ATOM, false,
                  [&](int format, const unsigned char* raw, unsigned long count) {
                      if (format != 32) return;
                      // Xlib hands 32-bit items over as longs.
                      const std::span<const unsigned long> atoms(
                          reinterpret_cast<const unsigned long*>(raw), count);
                      found = std::find(atoms.begin(), atoms.end(), atoms_.uri_list) != atoms.end();
                  });
    return found;
}

void X11DragWatcher::request_list(unsigned long time) {
    Display* display = display_of(display_);
    // Never mapped: it only receives the answer.
    request_.requestor =
        XCreateSimpleWindow(display, XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Kept so that observe can match the answer's time against it.
    request_.time = time;
    XConvertSelection(display, atoms_.selection, atoms_.uri_list, atoms_.property,
                      request_.requestor, time);
    // Nothing here waits for a reply, so the queued requests are pushed out now.
    XFlush(display);
}

// Returns whether files were showing, that is, whether hovered() has changed. With no drag in
// progress it has nothing to undo and returns false.
bool X11DragWatcher::end_drag() {
    source_ = None;
    if (request_.requestor != None) {
        // An answer still under way finds no window to land on.
        XDestroyWindow(display_of(display_), request_.requestor);
        request_ = {};
    }
    if (files_.empty()) return false;
    files_.clear();
    return true;
}

bool X11DragWatcher::observe(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = message.msg.x11.event;
    Display* display = display_of(display_);
    if (event.type == ClientMessage && event.xclient.window == window_) {
        const XClientMessageEvent& m = event.xclient;
        const auto from = static_cast<unsigned long>(m.data.l[0]);
        if (m.message_type == atoms_.enter) {
            // A source that vanished without a leave message may have left files and a request
            // behind, so a new drag starts by clearing them.
            const bool changed = end_drag();
            source_ = from;
            // The version is the top byte: 0x05000001 gives 5, and its lowest bit sends
            // source_offers_uris to the type list.
            version_ = static_cast<int>(static_cast<unsigned long>(m.data.l[1]) >> 24U);
            offers_uris_ = source_offers_uris(m.data.l);
            return changed;
        }
        // Messages from any window but the one that entered are ignored. The None test is needed
        // because source_ is None between drags and would otherwise match.
        if (from == None || from != source_) return false;
        if (m.message_type == atoms_.position) {
            // The requestor stays set after the answer until end_drag, so the many position
            // messages of one drag lead to a single request.
            if (offers_uris_ && request_.requestor == None) {
                // The position's time stamp names the drag's selection (version 1 on).
                request_list(version_ >= 1 ? static_cast<Time>(m.data.l[3]) : CurrentTime);
            }
            return false;
        }
        if (m.message_type == atoms_.leave || m.message_type == atoms_.drop) return end_drag();
        return false;
    }
    if (event.type != SelectionNotify) return false;
    // Only the answer to this drag's request; None: the source has no list.
    const XSelectionEvent& answer = event.xselection;
    if (request_.requestor == None || answer.requestor != request_.requestor ||
        answer.selection != atoms_.selection || answer.target != atoms_.uri_list ||
        answer.time != request_.time || answer.property != atoms_.property) {
        return false;
    }
    std::vector<gui::DroppedFile> files;
    // The property is taken whatever its type and deleted once read, but only 8-bit data is
    // parsed. A source that announces an incremental transfer does so in format 32, which gives no
    // files.
    with_property(display, request_.requestor, atoms_.property, AnyPropertyType, true,
                  [&](int format, const unsigned char* raw, unsigned long count) {
                      if (format == 8) {
                          files = files_from_uri_list({reinterpret_cast<const char*>(raw), count});
                      }
                  });
    if (files.empty()) return false;
    files_ = std::move(files);
    return true;
}

}  // namespace ondrel::window
