#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "ondrel/gui/input.hpp"

namespace ondrel::window {

// The entries of a text/uri-list, each named by its URI as sent, with the
// local path (bytes) when it is a file URI. Comment lines ("#") and blank
// lines are skipped.
[[nodiscard]] std::vector<gui::DroppedFile> files_from_uri_list(std::string_view list);

// Follows a drag over an SDL window on X11. SDL 2 answers the XDND messages
// itself but reports the drop only; this reads the same messages as
// system-window events and, while the drag hovers, asks its source for the
// file list on a window of its own (SDL would take a reply on its window for
// the drop and end the drag). That window is made for the one drag, so an
// answer meant for an earlier drag never names the files of a later one.
class X11DragWatcher {
  public:
    // None off X11. Turns SDL's system-window events on.
    [[nodiscard]] static std::unique_ptr<X11DragWatcher> start(SDL_Window* window);
    // Before SDL closes its display.
    ~X11DragWatcher();
    X11DragWatcher(const X11DragWatcher&) = delete;
    X11DragWatcher& operator=(const X11DragWatcher&) = delete;

    // One of SDL's system-window events; true when the hovering files changed.
    bool observe(const SDL_SysWMmsg& message);

    // The files of the drag over the window, empty when none hovers or its
    // list is not known yet.
    [[nodiscard]] const std::vector<gui::DroppedFile>& hovered() const { return files_; }

  private:
    struct Atoms {
        unsigned long enter = 0;
        unsigned long position = 0;
        unsigned long leave = 0;
        unsigned long drop = 0;
        unsigned long selection = 0;
        unsigned long type_list = 0;
        unsigned long uri_list = 0;
        unsigned long property = 0;
    };
    // The current drag's request for the file list: the window its answer
    // comes to and the time it names.
    struct Request {
        unsigned long requestor = 0;  // None: not asked in this drag
        unsigned long time = 0;
    };
    X11DragWatcher(void* display, unsigned long window, Atoms atoms)
        : display_(display), window_(window), atoms_(atoms) {}

    [[nodiscard]] bool source_offers_uris(const long* data) const;
    void request_list(unsigned long time);
    bool end_drag();

    void* display_;
    unsigned long window_;
    Atoms atoms_;
    unsigned long source_ = 0;  // None: no drag over the window
    int version_ = 0;
    bool offers_uris_ = false;
    Request request_;
    std::vector<gui::DroppedFile> files_;
};

}  // namespace ondrel::window
