/*
 * Runs one SDL window with an OpenGL context and draws a gui::Context into it through the ImGui
 * OpenGL 3 backend. Opening builds the parts in a fixed order into one state object, whose
 * destructor takes them down again, also when opening fails halfway. A step collects SDL events in
 * a queue, sleeps until there is input or a repaint falls due, builds a frame from that queue,
 * carries out what the frame asked of the desktop and shows it. Requests from other threads reach
 * the sleeping loop as a registered SDL event. State and geometry are saved once the loop ends.
 */
#include "ondrel/window/native_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include <SDL.h>
#include <SDL_opengl.h>
#include <fmt/format.h>
#include <imgui_impl_opengl3.h>

#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/platform/desktop_theme.hpp"
#include "ondrel/platform/start_trace.hpp"
#include "rounded_outline.hpp"
#include "sdl_input.hpp"
#include "x11_drag.hpp"
#include "x11_errors.hpp"
#include "x11_key_times.hpp"
#include "x11_window.hpp"

namespace ondrel::window {

namespace {

// The cursor cache is indexed by the icon's value, so this size holds only while Grabbing is the
// last enumerator.
constexpr int cursor_count = static_cast<int>(gui::CursorIcon::Grabbing) + 1;

// The alpha of c is ignored and the window cleared opaque; a channel of 51 becomes 0.2.
void paint_background(gui::Color32 c) {
    glClearColor(static_cast<float>(c.r) / 255.0F, static_cast<float>(c.g) / 255.0F,
                 static_cast<float>(c.b) / 255.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Texture swizzles came with OpenGL 3.3.
bool has_texture_swizzle() {
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 3 || (major == 3 && minor >= 3);
}

// The font atlas is coverage alone: uploaded as one channel that the
// renderer's shader reads as white with that alpha, it takes a quarter of
// the RGBA texture the ImGui backend makes, and skips the RGBA copy the
// backend would keep beside the atlas. Returns the texture, `texture` itself
// when it existed.
GLuint upload_font_atlas(ImFontAtlas& atlas, GLuint texture) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    // An existing texture is filled again under its old name, so a later font change leaves none
    // behind.
    if (texture == 0) glGenTextures(1, &texture);
    // The previous binding is put back after the upload, so the caller's GL state stays as it was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with none uploaded the texture would count as
    // incomplete and the text would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A coverage byte of 255 sits in the red channel and samples as (1, 1, 1, 1), a byte of 0 as
    // (1, 1, 1, 0).
    const std::array<GLint, 4> swizzle = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
    // Rows are packed without padding at one byte a pixel. Under the default alignment of 4, a
    // width such as 510 would be read as 512 and the glyphs would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)));
    return texture;
}

SDL_SystemCursor sdl_cursor(gui::CursorIcon c) {
    switch (c) {
        case gui::CursorIcon::PointingHand:
            return SDL_SYSTEM_CURSOR_HAND;
        case gui::CursorIcon::Text:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case gui::CursorIcon::ResizeHorizontal:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case gui::CursorIcon::ResizeVertical:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case gui::CursorIcon::ResizeNwSe:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case gui::CursorIcon::ResizeNeSw:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case gui::CursorIcon::Move:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case gui::CursorIcon::NotAllowed:
            return SDL_SYSTEM_CURSOR_NO;
        // SDL 2 has no open or closed hand among its system cursors, so both share the pointing
        // hand.
        case gui::CursorIcon::Grab:
        case gui::CursorIcon::Grabbing:
            return SDL_SYSTEM_CURSOR_HAND;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The default keeps ordinary content as normal, so presses there reach the program as input.
SDL_HitTestResult sdl_hit(HitResult r) {
    switch (r) {
        case HitResult::Draggable:
            return SDL_HITTEST_DRAGGABLE;
        case HitResult::ResizeTopLeft:
            return SDL_HITTEST_RESIZE_TOPLEFT;
        case HitResult::ResizeTop:
            return SDL_HITTEST_RESIZE_TOP;
        case HitResult::ResizeTopRight:
            return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HitResult::ResizeRight:
            return SDL_HITTEST_RESIZE_RIGHT;
        case HitResult::ResizeBottomRight:
            return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case HitResult::ResizeBottom:
            return SDL_HITTEST_RESIZE_BOTTOM;
        case HitResult::ResizeBottomLeft:
            return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HitResult::ResizeLeft:
            return SDL_HITTEST_RESIZE_LEFT;
        default:
            return SDL_HITTEST_NORMAL;
    }
}

// Only web pages leave the program through the desktop's browser.
bool is_web_url(std::string_view url) {
    // A case-sensitive prefix test: file: and mailto: addresses fail it, and so does a scheme
    // written in capitals.
    return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace

struct NativeWindow::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<gui::Context> ctx;
    // Zero until open() registers a number; handle() drops events of this type.
    Uint32 wake_event = 0;
    // Ends run() and also stops step() from sleeping.
    bool close = false;
    // Makes the first step() draw at once, with no input and no repaint request.
    bool first_frame = true;
    std::uint64_t frames_traced = 0;
    bool dirty = true;
    // Tells the destructor whether there is a backend to shut down, as open() can fail before it
    // starts.
    bool backend_ready = false;
    // The font atlas as one channel; none where the context lacks swizzles
    // and the backend uploads it as RGBA.
    bool alpha_atlas = false;
    // Owned here and not by the backend, so the destructor deletes it itself; 0 until the first
    // upload.
    GLuint font_texture = 0;
    bool hit_test_installed = false;
    // On X11 the program starts moves itself (StartWindowDrag), so presses on
    // the title bar reach the toolkit and a double click can be seen.
    std::optional<X11Window> x11;
    // The files dragged over the window, where the platform tells them.
    std::unique_ptr<X11DragWatcher> drag;
    std::optional<X11KeyTimes> key_times;
    SDL_Point press{};         // the last primary press, window coordinates
    SDL_Point press_origin{};  // the window's position at that press
    // While the window manager moves the window, the pointer's motion goes
    // to it, and SDL keeps the position where it took over until the pointer
    // next moves over the window: a click without moving would land there.
    bool pointer_stale = false;
    struct ShapeKey {
        int width = 0;
        int height = 0;
        bool rounded = false;
        bool operator==(const ShapeKey&) const = default;
    };
    // The outline last sent to X11; empty at first, so the first comparison always differs.
    std::optional<ShapeKey> shape;
    // Input since the last frame in order of arrival, moved out by run_frame().
    std::vector<gui::Event> events;
    std::vector<gui::DroppedFile> dropped;
    // Guards drag_areas between apply() and hit(); mutable because hit() is const.
    mutable std::mutex regions_mutex;
    std::vector<gui::Rect> drag_areas;
    // Where the window sits when it is not maximized, kept through maximizing so that it can be
    // saved.
    WindowGeometry normal;
    std::optional<std::filesystem::path> state_path;
    // Trouble with the saved state lands here and does not stop the window; a later error replaces
    // an earlier one.
    std::optional<std::string> state_error;
    // Filled only with capture_frames on, as RGBA with the top row first.
    RgbaImage last;
    std::array<SDL_Cursor*, cursor_count> cursors{};
    gui::CursorIcon current_cursor = gui::CursorIcon::Default;
    Uint64 start_ticks = SDL_GetPerformanceCounter();
    std::unique_ptr<platform::DesktopThemeWatcher> theme_watcher;

    ~Impl() {
        // Its thread wakes the loop through SDL; it stops before SDL does.
        theme_watcher.reset();
        drag.reset();
        if (ctx && backend_ready) {
            // The backend finds its data through the current ImGui context and deletes GL objects,
            // so this has to run before either context goes.
            gui::ImGuiScope scope(ctx->imgui());
            if (font_texture != 0) glDeleteTextures(1, &font_texture);
            ImGui_ImplOpenGL3_Shutdown();
        }
        ctx.reset();
        for (auto* c : cursors) {
            if (c != nullptr) SDL_FreeCursor(c);
        }
        if (gl != nullptr) SDL_GL_DeleteContext(gl);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Full screen counts as maximized here, while run_frame() reports the two apart: in both
    // states the present size is not the one to return to.
    [[nodiscard]] bool maximized() const {
        const auto flags = SDL_GetWindowFlags(window);
        return (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN |
                         SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    }

    void remember_normal_geometry() {
        if (maximized()) return;
        SDL_GetWindowPosition(window, &normal.x, &normal.y);
        SDL_GetWindowSize(window, &normal.width, &normal.height);
    }

    [[nodiscard]] HitResult hit(gui::Vec2 p) const {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        // Held until the test returns, because the span views drag_areas in place and apply()
        // replaces them. On X11 the span is empty, so a press on the title bar comes back as
        // Normal unless it is on a resize edge.
        std::lock_guard lock(regions_mutex);
        // Resize edges stay with the window manager everywhere.
        const std::span<const gui::Rect> areas =
            x11 ? std::span<const gui::Rect>{} : std::span<const gui::Rect>{drag_areas};
        return hit_test(p, {static_cast<float>(w), static_cast<float>(h)},
                        HitRegions{options.resizable, maximized(), areas});
    }

    // Rounded while the window is neither maximized nor full screen; a
    // compositor is not needed, the pixels outside simply do not exist.
    void update_shape() {
        if (!x11 || !options.borderless || options.corner_radius <= 0.0F) return;
        ShapeKey key;
        SDL_GetWindowSize(window, &key.width, &key.height);
        key.rounded = !maximized();
        // This is called for every frame, but only a change of size or of rounding goes to X11. A
        // window that stays at 800 by 600 is cut once and then left alone.
        if (shape == key) return;
        shape = key;
        if (key.rounded) {
            // The outline works in whole pixels: a radius of 8.6 becomes 9, and one of 0.4 becomes
            // 0, which gives the full rectangle.
            x11->set_shape(rounded_outline(key.width, key.height,
                                           static_cast<int>(std::lround(options.corner_radius))));
        } else {
            x11->set_shape({});
        }
    }

    // Where the pointer really is, in window coordinates.
    [[nodiscard]] SDL_Point pointer_now() const {
        // Asks the desktop and not SDL's last motion event. A pointer at (510, 320) over a window
        // at (400, 300) gives (110, 20).
        SDL_Point global{};
        SDL_Point origin{};
        SDL_GetGlobalMouseState(&global.x, &global.y);
        SDL_GetWindowPosition(window, &origin.x, &origin.y);
        return {global.x - origin.x, global.y - origin.y};
    }

    void handle(const SDL_Event& original) {
        if (original.type == wake_event) return;
        // A copy, because the button position and the repeat flag may be rewritten before
        // event_from_sdl() reads them at the end.
        SDL_Event e = original;
        if (e.type == SDL_MOUSEMOTION) pointer_stale = false;
        if (pointer_stale && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)) {
            // The move is queued ahead of the button, so the gui sees the pointer arrive before it
            // presses. The flag is left set, so a release that follows without motion is corrected
            // too.
            const SDL_Point p = pointer_now();
            e.button.x = p.x;
            e.button.y = p.y;
            events.emplace_back(gui::PointerMovedEvent{
                gui::Vec2{static_cast<float>(p.x), static_cast<float>(p.y)}});
        }
        switch (e.type) {
            case SDL_QUIT:
                close = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // Taken after the correction above, since a later StartWindowDrag begins the
                    // move from this point. The window's position is stored with it to match the
                    // same moment.
                    press = {e.button.x, e.button.y};
                    SDL_GetWindowPosition(window, &press_origin.x, &press_origin.y);
                }
                break;
            case SDL_DROPFILE:
                // SDL hands the string over to the receiver, so it is copied first and then freed
                // here.
                if (e.drop.file != nullptr) {
                    dropped.push_back({std::string(e.drop.file), std::string(e.drop.file)});
                    SDL_free(e.drop.file);
                }
                dirty = true;
                break;
            case SDL_SYSWMEVENT:
                // Both watchers live on raw platform messages; the key-down case below relies on
                // what key_times has observed here. A message marks the window dirty only when
                // drag answers true.
                if (key_times) key_times->observe(*e.syswm.msg);
                if (drag && drag->observe(*e.syswm.msg)) dirty = true;
                break;
            case SDL_KEYDOWN:
                // A key sent again at once is a new press, not a repeat that
                // may be dropped while input waits.
                if (e.key.repeat != 0 && key_times && key_times->last_press_is_new()) {
                    e.key.repeat = 0;
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) close = true;
                if (e.window.event == SDL_WINDOWEVENT_SHOWN) platform::trace_start("window-mapped");
                // SIZE_CHANGED comes for resizes by the user and by the program alike, so both
                // update the normal geometry.
                if (e.window.event == SDL_WINDOWEVENT_MOVED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    remember_normal_geometry();
                }
                // An exposed or resized window has to be drawn again even when no input came with
                // it.
                dirty = true;
                break;
            default:
                break;
        }
        if (auto event = event_from_sdl(e)) {
            events.push_back(std::move(*event));
            dirty = true;
        }
    }

    // A frame is whole when its passes asked for no other at once (a
    // request for later, or one from another thread while it was drawn,
    // does not count).
    void trace_frame(const gui::FrameOutput& out, gui::RepaintScheduler::Clock::time_point built) {
        ++frames_traced;
        const auto due = ctx->repaint_scheduler()->deadline();
        // With the build over at 100 ms, a caret blink due at 600 ms leaves the frame whole, while
        // a deadline at or before 100 ms does not.
        const bool whole = !due || *due > built;
        std::string detail = fmt::format("{} passes={} {}", frames_traced, out.passes,
                                         whole ? "whole" : "asks-for-another");
        for (const std::string& reason : ctx->discard_reasons()) detail += " " + reason;
        platform::trace_start("frame-shown", detail);
    }

    void apply(const gui::FrameOutput& out) {
        if (out.cursor != current_cursor) {
            const auto index = static_cast<std::size_t>(out.cursor);
            // Each system cursor is made on first use and kept for the window's life. When SDL
            // cannot make one, the old cursor stays on screen, and it is not tried again until the
            // icon changes, because current_cursor is updated either way.
            if (cursors[index] == nullptr)
                cursors[index] = SDL_CreateSystemCursor(sdl_cursor(out.cursor));
            if (cursors[index] != nullptr) SDL_SetCursor(cursors[index]);
            current_cursor = out.cursor;
        }
        // Empty means that nothing was copied, so the clipboard keeps what it had.
        if (!out.copied_text.empty()) SDL_SetClipboardText(out.copied_text.c_str());
        for (const auto& url : out.open_urls) {
            if (is_web_url(url)) SDL_OpenURL(url.c_str());
        }
        for (const auto& command : out.commands) {
            if (std::holds_alternative<gui::StartWindowDrag>(command)) {
                if (x11) {
                    // The move starts from the press that handle() stored, because the pointer may
                    // have gone on between that press and this frame.
                    x11->begin_move(press, press_origin);
                    pointer_stale = true;
                }
            } else if (std::holds_alternative<gui::CloseWindow>(command)) {
                close = true;
            } else if (std::holds_alternative<gui::MinimizeWindow>(command)) {
                SDL_MinimizeWindow(window);
            } else if (const auto* m = std::get_if<gui::SetMaximized>(&command)) {
                if (m->maximized) {
                    SDL_MaximizeWindow(window);
                } else {
                    SDL_RestoreWindow(window);
                }
            }
            // Resizes (and moves off X11) go through the hit test: SDL 2
            // cannot start them on request.
        }
        {
            // The block ends the lock right after the swap of lists, so a hit test sees the old
            // areas or the new ones but no mixture.
            std::lock_guard lock(regions_mutex);
            drag_areas = out.drag_areas;
        }
        if (out.text_input_active && out.ime_rect) {
            SDL_Rect r{static_cast<int>(out.ime_rect->min.x), static_cast<int>(out.ime_rect->min.y),
                       static_cast<int>(out.ime_rect->width()),
                       static_cast<int>(out.ime_rect->height())};
            // Tells the input method where the text is, so its candidate list can open beside it.
            // Coordinates are cut to whole units: 12.7 becomes 12.
            SDL_SetTextInputRect(&r);
            // Keeps the caret blinking.
            ctx->request_repaint_after(std::chrono::milliseconds(500));
        }
    }
};

// Builds in order of dependence: video system, saved state, window, GL context, renderer, then the
// wake-up event and the watchers that need them. A failure in a step the window cannot do without
// returns an error, and the destructor of Impl undoes what was done so far. Unreadable saved state
// is only noted for state_error().
tl::expected<std::unique_ptr<NativeWindow>, std::string> NativeWindow::open(
    const WindowOptions& options) {
    if (!options.app_id.empty()) {
        // SDL 2 reads these from the environment when it creates the window,
        // never from its hints.
        ::setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 1);
        ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 1);
    }
    auto ctx = std::make_unique<gui::Context>();
    // The callback sees the context while there is neither a window nor a GL context, so it cannot
    // rely on either.
    if (options.prepare) options.prepare(*ctx);
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // The click that brings the window to the front also arrives as a press, so a button works at
    // the first click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return tl::unexpected(std::string("cannot start the video system: ") + SDL_GetError());
    }
    // Made only once the video system is up, because its destructor quits the same subsystems.
    auto impl = std::make_unique<Impl>();
    impl->options = options;

    SavedState saved;
    // Without persist the path stays empty, and save_state_now() then has nothing to do. A given
    // state_file wins over the path derived from the app name.
    if (options.persist) {
        if (options.state_file) {
            impl->state_path = *options.state_file;
        } else if (auto path = state_file_path(options.app_name, process_environment())) {
            impl->state_path = *path;
        } else {
            impl->state_error = path.error();
        }
        if (impl->state_path) {
            // On failure saved stays empty, so the window opens with the size from the options.
            if (auto loaded = load_state(*impl->state_path)) {
                saved = std::move(*loaded);
            } else {
                impl->state_error = loaded.error();
            }
        }
    }

    // SDL chooses the window's pixel format from these, so they come before SDL_CreateWindow.
    // Version 3.2 is the least that is asked for and fits the shader version given to the backend;
    // the driver may grant a newer one, which is why has_texture_swizzle() asks the context
    // itself.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    const int min_w = static_cast<int>(std::lround(options.min_inner_size.x));
    const int min_h = static_cast<int>(std::lround(options.min_inner_size.y));
    int w = static_cast<int>(std::lround(options.inner_size.x));
    int h = static_cast<int>(std::lround(options.inner_size.y));
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.borderless) flags |= SDL_WINDOW_BORDERLESS;
    // Saved geometry replaces the requested size but not the minimum: a saved width of 300 with a
    // minimum of 400 opens at 400.
    if (saved.geometry) {
        w = std::max(saved.geometry->width, min_w);
        h = std::max(saved.geometry->height, min_h);
        x = saved.geometry->x;
        y = saved.geometry->y;
        if (saved.geometry->maximized) flags |= SDL_WINDOW_MAXIMIZED;
    }
    impl->window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (impl->window == nullptr)
        return tl::unexpected(std::string("cannot open a window: ") + SDL_GetError());
    platform::trace_start("window-created");
    SDL_SetWindowMinimumSize(impl->window, min_w, min_h);
    // The buffer has to hold exactly four bytes a pixel, 4096 for an icon of 32 by 32, since SDL
    // reads it by width and height alone. Any other icon is skipped without an error.
    if (options.icon && options.icon->width > 0 &&
        options.icon->pixels.size() ==
            std::size_t{options.icon->width} * options.icon->height * 4) {
        auto& icon = *options.icon;
        // The surface borrows the pixels, and the cast is there because SDL's parameter is not
        // const. SDL_SetWindowIcon keeps a copy of its own, so the surface can be freed at once.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(icon.pixels.data()), static_cast<int>(icon.width),
            static_cast<int>(icon.height), 32, static_cast<int>(icon.width * 4),
            SDL_PIXELFORMAT_RGBA32);
        if (surface != nullptr) {
            SDL_SetWindowIcon(impl->window, surface);
            SDL_FreeSurface(surface);
        }
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (impl->gl == nullptr)
        return tl::unexpected(std::string("cannot create an OpenGL context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(impl->window, impl->gl);
    // Where the driver agrees, each swap waits for the display's refresh, so frames do not outrun
    // the screen.
    SDL_GL_SetSwapInterval(1);
    platform::trace_start("gl-context");
    // The fonts and the first frame take a moment; until then the desktop
    // shows whatever was painted last.
    paint_background(options.background);
    SDL_GL_SwapWindow(impl->window);
    platform::trace_start("background-shown");
    impl->remember_normal_geometry();
    // A window that opens maximized has no normal size to read back, so the saved one takes over
    // from the line above.
    if (saved.geometry) impl->normal = *saved.geometry;

    impl->ctx = std::move(ctx);
    {
        gui::ImGuiScope scope(impl->ctx->imgui());
        if (!ImGui_ImplOpenGL3_Init("#version 150"))
            return tl::unexpected(std::string("cannot start the renderer"));
        // Set before the device objects are made, so the destructor shuts the backend down even if
        // that step fails.
        impl->backend_ready = true;
        // Now, while the atlas is the context's small first one: the
        // backend's objects include an RGBA copy of the atlas.
        if (!ImGui_ImplOpenGL3_CreateDeviceObjects())
            return tl::unexpected(std::string("cannot start the renderer"));
        impl->alpha_atlas = has_texture_swizzle();
    }
    if (!saved.memory.empty()) {
        auto loaded =
            impl->ctx->write_memory([&](gui::Memory& m) { return m.load_persisted(saved.memory); });
        if (!loaded) impl->state_error = loaded.error();
    }
    impl->wake_event = SDL_RegisterEvents(1);
    // SDL returns this value when no user event numbers are left.
    if (impl->wake_event == static_cast<Uint32>(-1)) {
        return tl::unexpected(std::string("cannot register the wake-up event"));
    }
    const SdlRepaintSink sink(impl->wake_event);
    // The sink is captured by value and carries just the event number, so a request from another
    // thread touches nothing of Impl. The pushed event ends the wait in step().
    impl->ctx->repaint_scheduler()->set_waker([sink] { sink.request_repaint(); });
    if (options.desktop_theme_bus) {
        // The watcher runs on its own thread and holds the scheduler weakly, so it neither keeps
        // the scheduler alive nor calls one that is gone. It starts after the waker is set,
        // because that is how its requests reach a sleeping loop.
        impl->theme_watcher = platform::DesktopThemeWatcher::start(
            options.desktop_theme_bus, [scheduler = std::weak_ptr(impl->ctx->repaint_scheduler())] {
                if (const auto live = scheduler.lock()) live->request_repaint();
            });
    }
    impl->ctx->set_clipboard_source([] {
        // The caller has to free this text, so it is copied first. A null becomes an empty string,
        // and SDL_free accepts null.
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
    });
    // Stays empty off X11. hit(), apply() and update_shape() choose their path by it, so the first
    // call to update_shape() has to come after this.
    impl->x11 = X11Window::of(impl->window);
    if (impl->x11) tolerate_other_clients_x_errors();
    impl->key_times = X11KeyTimes::start(impl->window);
    impl->drag = X11DragWatcher::start(impl->window);
    impl->update_shape();
    if (options.borderless) {
        // SDL keeps the raw Impl pointer. Moving the unique_ptr into the NativeWindow does not
        // move the Impl itself, so the pointer holds until the destructor destroys the window. A
        // nonzero result only means that the platform offers no hit test.
        impl->hit_test_installed =
            SDL_SetWindowHitTest(
                impl->window,
                [](SDL_Window*, const SDL_Point* p, void* data) {
                    const auto* self = static_cast<const Impl*>(data);
                    return sdl_hit(self->hit({static_cast<float>(p->x), static_cast<float>(p->y)}));
                },
                impl.get()) == 0;
    }
    platform::trace_start("renderer-ready");
    return std::unique_ptr<NativeWindow>(new NativeWindow(std::move(impl)));
}

NativeWindow::NativeWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
NativeWindow::~NativeWindow() = default;

gui::Context& NativeWindow::ctx() {
    return *impl_->ctx;
}
// A new sink with the same event number, so it wakes the same loop as the scheduler's waker.
SdlRepaintSink NativeWindow::repaint_sink() const {
    return SdlRepaintSink(impl_->wake_event);
}
bool NativeWindow::close_requested() const {
    return impl_->close;
}
const std::optional<std::string>& NativeWindow::state_error() const {
    return impl_->state_error;
}
// The answer SDL's callback gets, before sdl_hit() translates it.
HitResult NativeWindow::hit_test_at(gui::Vec2 point) const {
    return impl_->hit(point);
}
bool NativeWindow::hit_test_installed() const {
    return impl_->hit_test_installed;
}
// True on X11, where hit() withholds the drag areas and a StartWindowDrag command begins the move.
bool NativeWindow::drags_through_toolkit() const {
    return impl_->x11.has_value();
}
// Returns a copy, so a later frame does not change what the caller holds.
RgbaImage NativeWindow::last_frame() const {
    return impl_->last;
}

// In window units, which on a high-density display can be fewer than the pixels drawn.
gui::Vec2 NativeWindow::inner_size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Takes the input already waiting, sleeps for at most max_wait if nothing needs drawing, and
// returns whether a frame was drawn.
bool NativeWindow::step(const Build& build, std::chrono::milliseconds max_wait) {
    using Clock = gui::RepaintScheduler::Clock;
    auto& s = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) s.handle(e);
    const auto scheduler = s.ctx->repaint_scheduler();
    const auto end = Clock::now() + max_wait;
    // Sleep until input arrives, a repaint falls due or the wait is over; a
    // wake-up event only makes the loop look at the deadline again.
    while (!s.dirty && !s.first_frame && !s.close) {
        const auto now = Clock::now();
        auto until = end;
        if (const auto deadline = scheduler->deadline()) until = std::min(until, *deadline);
        if (until <= now) break;
        // Rounded up, because 0.4 ms cut to 0 would make the loop spin until the deadline.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        // SDL takes an int, so a longer wait is capped, and the loop simply goes round again.
        if (SDL_WaitEventTimeout(
                &e, static_cast<int>(std::min<std::int64_t>(wait.count(), INT32_MAX))) != 0) {
            // The rest of the queue is drained too, so a burst of motion ends up in one frame.
            s.handle(e);
            while (SDL_PollEvent(&e) != 0) s.handle(e);
        }
    }
    // Called ahead of the test and not inside it, so a due request is taken even when input forces
    // the frame anyway, and one frame serves both.
    const bool due = scheduler->take_if_due(Clock::now());
    if (!s.dirty && !due && !s.first_frame) return false;
    run_frame(build);
    return true;
}

void NativeWindow::run_frame(const Build& build) {
    auto& s = *impl_;
    // The last reported value, without a bus call; no report is dark.
    if (s.theme_watcher) {
        s.ctx->set_system_theme(s.theme_watcher->current() == platform::DesktopTheme::Light
                                    ? gui::Theme::Light
                                    : gui::Theme::Dark);
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    int dw = 0;
    int dh = 0;
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);

    gui::RawInput raw;
    // Seconds since the Impl was made: 3,000,000 ticks at 1,000,000 a second give 3.0.
    raw.time = static_cast<double>(SDL_GetPerformanceCounter() - s.start_ticks) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    raw.screen_size = {static_cast<float>(w), static_cast<float>(h)};
    raw.events = std::move(s.events);
    // A moved-from vector may hold anything, so clearing it makes sure that old events are not
    // seen twice.
    s.events.clear();
    raw.dropped_files = std::move(s.dropped);
    s.dropped.clear();
    if (s.drag) raw.hovered_files = s.drag->hovered();
    raw.modifiers = modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()));
    const auto flags = SDL_GetWindowFlags(s.window);
    raw.viewport.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    raw.viewport.fullscreen =
        (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    raw.viewport.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(s.window, &x, &y);
    raw.viewport.outer_rect =
        gui::Rect::from_min_size({static_cast<float>(x), static_cast<float>(y)}, raw.screen_size);

    s.update_shape();
    gui::ImGuiScope scope(s.ctx->imgui());
    // GL calls go to whichever context is current, which may belong to another window by now.
    SDL_GL_MakeCurrent(s.window, s.gl);
    // Before the backend's first frame, which uploads the atlas as it is then.
    const bool traced = s.first_frame && platform::start_traced();
    if (traced) platform::trace_start("first-frame-begins");
    const bool fonts_changed = s.ctx->take_fonts_changed();
    if (traced) platform::trace_start("fonts-baked");
    ImGui_ImplOpenGL3_NewFrame();
    if (fonts_changed) {
        // If the backend holds a font texture, this also resets the atlas's texture id, so it has
        // to come before the upload that sets the new one.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        if (s.alpha_atlas) {
            s.font_texture = upload_font_atlas(*ImGui::GetIO().Fonts, s.font_texture);
        } else {
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        platform::trace_start("atlas-uploaded");
    }
    s.first_frame = false;
    // Cleared ahead of the build, so whatever marks the window dirty from here on leads to another
    // frame.
    s.dirty = false;
    const auto out = s.ctx->run(std::move(raw), build);
    // Read before the swap, which may wait for the display. After a wait of 16 ms, a request for
    // 10 ms later would look like one for at once.
    const auto built = gui::RepaintScheduler::Clock::now();
    if (traced) platform::trace_start("first-frame-built");
    s.apply(out);

    ImDrawData* dd = s.ctx->draw_data();
    // Turns window units into pixels: 800 units on a drawable of 1600 give 2. A side of zero falls
    // back to 1 and avoids the division.
    dd->FramebufferScale = ImVec2(w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0F,
                                  h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0F);
    glViewport(0, 0, dw, dh);
    paint_background(s.options.background);
    ImGui_ImplOpenGL3_RenderDrawData(dd);
    // Read before the swap, after which the contents of the back buffer are undefined.
    if (s.options.capture_frames && dw > 0 && dh > 0) {
        auto& img = s.last;
        img.width = static_cast<std::uint32_t>(dw);
        img.height = static_cast<std::uint32_t>(dh);
        img.pixels.resize(std::size_t{img.width} * img.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        // OpenGL counts rows from the bottom.
        const std::size_t row = std::size_t{img.width} * 4;
        // Swaps each row with its mirror: of five rows, 0 goes with 4 and 1 with 3, while row 2
        // stays.
        for (std::uint32_t r = 0; r < img.height / 2; ++r) {
            std::swap_ranges(
                img.pixels.begin() + static_cast<std::ptrdiff_t>(r * row),
                img.pixels.begin() + static_cast<std::ptrdiff_t>((r + 1) * row),
                img.pixels.begin() + static_cast<std::ptrdiff_t>((img.height - 1 - r) * row));
        }
    }
    SDL_GL_SwapWindow(s.window);
    if (platform::start_traced()) s.trace_frame(out, built);
}

// The hour only bounds a single sleep, as input, a due repaint or a close request ends it sooner.
void NativeWindow::run(const Build& build) {
    while (!impl_->close) step(build, std::chrono::hours(1));
    // The window is still open here, so its geometry can be read. A failed save is kept for
    // state_error() and not thrown.
    if (auto saved = save_state_now(); !saved) impl_->state_error = saved.error();
}

tl::expected<void, std::string> NativeWindow::save_state_now() {
    auto& s = *impl_;
    // No path means that persistence is off or no path was found; either way this counts as
    // success.
    if (!s.state_path) return {};
    // Does nothing while maximized, so a window maximized from 800 by 600 is saved with that size
    // and the flag set below, and open() restores both.
    s.remember_normal_geometry();
    SavedState state;
    state.geometry = s.normal;
    // Overrides whatever flag normal carried from the loaded state; a full-screen window is saved
    // as maximized.
    state.geometry->maximized = s.maximized();
    state.memory = s.ctx->read_memory([](const gui::Memory& m) { return m.save_persisted(); });
    return save_state(*s.state_path, state);
}

}  // namespace ondrel::window
