#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/fonts.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/input.hpp"
#include "ondrel/gui/memory.hpp"
#include "ondrel/gui/repaint.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/text.hpp"

struct ImGuiContext;
struct ImDrawData;

namespace ondrel::gui {

class Ui;

enum class CursorIcon : std::uint8_t {
    Default,
    PointingHand,
    Text,
    ResizeHorizontal,
    ResizeVertical,
    ResizeNwSe,
    ResizeNeSw,
    Move,
    NotAllowed,
    Grab,
    Grabbing
};

enum class ResizeZone : std::uint8_t {
    North,
    South,
    East,
    West,
    NorthEast,
    SouthEast,
    NorthWest,
    SouthWest
};

// Requests to the window that hosts the context.
struct StartWindowDrag {};
struct StartWindowResize {
    ResizeZone zone = ResizeZone::South;
};
struct CloseWindow {};
struct MinimizeWindow {};
struct SetMaximized {
    bool maximized = true;
};
using WindowCommand =
    std::variant<StartWindowDrag, StartWindowResize, CloseWindow, MinimizeWindow, SetMaximized>;

struct FrameOutput {
    std::size_t passes = 0;
    CursorIcon cursor = CursorIcon::Default;
    std::string copied_text;
    std::vector<std::string> open_urls;
    std::vector<WindowCommand> commands;
    // Where a press on a borderless window moves it.
    std::vector<Rect> drag_areas;
    bool text_input_active = false;
    std::optional<Rect> ime_rect;
};

// Keys that stay with the focused widget instead of moving focus or reaching
// the ImGui navigation.
struct FocusLock {
    bool arrows = false;
    bool escape = false;
};

struct AreaOptions {
    Id id;
    Order order = Order::Foreground;
    Vec2 pos;
    std::optional<Vec2> size;  // absent: as large as the screen allows
};

// One toolkit context: an ImGui context, widget memory, input, focus, passes,
// layers, the painters' shape log and the accessibility log. Everything here
// runs on the UI thread except the repaint scheduler and the memory lock.
class Context {
  public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Runs one frame: up to `max_passes()` passes of `build`; a pass asking to
    // be discarded is run again, and only the last pass is rendered.
    FrameOutput run(RawInput input, FunctionRef<void(Ui&)> build);

    // Passes.
    [[nodiscard]] std::size_t max_passes() const;
    void set_max_passes(std::size_t passes);
    [[nodiscard]] std::size_t pass_index() const;
    [[nodiscard]] std::uint64_t cumulative_pass_nr() const;
    [[nodiscard]] std::uint64_t frame_nr() const;
    void request_discard(std::string_view reason);
    // What this pass measured differs from what it was laid out with. The
    // pass is run again from the new measurement, so the frame is shown laid
    // out by it, when the frame's input does nothing a second run would do
    // again (a click, a key, a wheel turn, a drag): a frame the window draws
    // on its own. Otherwise, as when no pass is left, the next frame is asked
    // for.
    void request_relayout(std::string_view reason);
    // The current pass will be thrown away and run again.
    [[nodiscard]] bool will_discard() const;
    [[nodiscard]] std::span<const std::string> discard_reasons() const;

    // Input of the running pass.
    [[nodiscard]] InputFrame& input();
    [[nodiscard]] const InputFrame& input() const;
    [[nodiscard]] const ViewportInfo& viewport() const;

    // Memory, under the context's own lock: one read or one read-modify-write at
    // a time; never call back into the context from `f`.
    template <class F>
    decltype(auto) read_memory(F&& f) const {
        std::shared_lock lock(memory_mutex_);
        return std::forward<F>(f)(static_cast<const Memory&>(memory_));
    }
    template <class F>
    decltype(auto) write_memory(F&& f) {
        std::unique_lock lock(memory_mutex_);
        return std::forward<F>(f)(memory_);
    }
    template <class T>
    [[nodiscard]] std::optional<T> get_temp(Id id) const {
        return read_memory([id](const Memory& m) { return m.get_temp<T>(id); });
    }
    template <class T>
    void insert_temp(Id id, T value) {
        write_memory([&](Memory& m) { m.insert_temp<T>(id, std::move(value)); });
    }

    // Repaints, from any thread through the shared scheduler.
    [[nodiscard]] const std::shared_ptr<RepaintScheduler>& repaint_scheduler() const;
    void request_repaint();
    void request_repaint_after(std::chrono::nanoseconds delay);

    // Keyboard focus.
    [[nodiscard]] Id focused() const;
    [[nodiscard]] bool has_focus(Id id) const;
    void request_focus(Id id);
    void surrender_focus(Id id);
    void set_focus_lock(Id id, FocusLock lock);
    // The focusable widgets of the last finished frame, in Tab order.
    [[nodiscard]] std::span<const Id> focus_order() const;

    // Interaction of a widget rectangle; Ui::interact is the usual way in.
    [[nodiscard]] Response interact(LayerId layer, Rect clip, bool enabled, Id id, Rect rect,
                                    Sense sense);
    [[nodiscard]] Id dragged_id() const;
    [[nodiscard]] bool is_being_dragged(Id id) const;
    // Forgets the press the toolkit is tracking, as when the window manager
    // takes the pointer over for a move or a resize.
    void stop_dragging();
    // The layer that a point hits, by the layers of the last frame.
    [[nodiscard]] std::optional<LayerId> layer_at(Vec2 pos) const;
    // The widget the pointer is over by the last frame's layout: what that
    // widget's previous response would say, at the pointer of this pass.
    [[nodiscard]] Id hovered_widget() const;

    // Style and theme.
    [[nodiscard]] std::shared_ptr<const Style> style() const;
    void set_style(std::shared_ptr<const Style> style);  // for the active theme
    [[nodiscard]] std::shared_ptr<const Style> style_of(Theme theme) const;
    void set_style_of(Theme theme, std::shared_ptr<const Style> style);
    [[nodiscard]] ThemePreference theme_preference() const;
    void set_theme_preference(ThemePreference preference);
    [[nodiscard]] Theme system_theme() const;
    void set_system_theme(Theme theme);
    [[nodiscard]] Theme active_theme() const;
    [[nodiscard]] TextOptions text_options(Theme theme) const;
    void set_text_options(Theme theme, TextOptions options);

    // Layers and popups.
    Rect show_area(const AreaOptions& options, FunctionRef<void(Ui&)> body);
    [[nodiscard]] bool is_popup_open(Id id) const;
    void open_popup(Id id);
    void close_popup(Id id);
    void toggle_popup(Id id);
    [[nodiscard]] bool any_popup_open() const;
    // Keeps the open popup through the end of the frame although it was not
    // drawn in this pass.
    void keep_popup_shown();
    // Puts a layer above every other layer of its order for this pass.
    void raise_layer(LayerId layer);
    // Where an area was last laid out, in any pass (a discarded one too);
    // none before its first showing (that pass only measures it).
    [[nodiscard]] std::optional<Rect> remembered_area(Id id) const;

    // Fonts and text. Changed fonts are baked into the atlas before the next
    // frame, with the toolkit's own ranges (Latin, punctuation, arrows), the
    // required characters and those text met; the extra characters, and
    // characters text meets later, are baked off the UI thread and put in
    // use between frames when ready (a frame that lacks one draws the
    // missing-glyph box and the end of the bake asks for the next frame).
    [[nodiscard]] const FontDefinitions& font_definitions() const;
    void set_font_definitions(FontDefinitions definitions);
    // Adds font data (kept alive by the caller) and puts it into families.
    void add_font(std::string name, FontData data, std::span<const FontInsert> inserts);
    // Characters baked besides the toolkit's own ranges, in the background.
    [[nodiscard]] std::span<const char32_t> extra_glyphs() const;
    void set_extra_glyphs(std::vector<char32_t> glyphs);
    // Characters the next frame must draw: when the atlas lacks one, the
    // next frame waits until it is baked.
    [[nodiscard]] std::span<const char32_t> required_glyphs() const;
    void set_required_glyphs(std::vector<char32_t> glyphs);
    // Starts baking what the next frame needs, by the fonts and characters
    // set now, on a thread of its own: a window opening meanwhile finds it
    // baked at its first frame. Fonts changed or characters required after
    // it are baked at the frame as usual.
    void bake_fonts_ahead();
    // Bakes every pending change, background bakes included, and puts the
    // result in use: what a headless check that needs every glyph calls
    // (between frames; inside one it changes nothing).
    void build_fonts();
    [[nodiscard]] FontAtlasInfo font_atlas_info() const;
    // The size the atlas holds for the font's family nearest to its size.
    [[nodiscard]] float baked_size(const FontId& font);
    // The characters of `text` that the atlas lacks for the font's family
    // (ill-formed UTF-8 reads as U+FFFD).
    [[nodiscard]] std::vector<char32_t> missing_glyphs(std::string_view text, const FontId& font);
    // Whether a font of the font's family has the character, baked or not.
    [[nodiscard]] bool family_has_glyph(const FontId& font, char32_t c);
    // Bounds the characters baked on demand (kGlyphDemandLimit by default).
    void set_glyph_demand_limit(std::size_t limit);
    [[nodiscard]] Galley layout(std::string_view text, const FontId& font, TextWrap wrap,
                                float max_width);
    [[nodiscard]] std::span<const GalleyRow> rows(const Galley& galley) const;
    [[nodiscard]] std::string_view row_text(const GalleyRow& row) const;
    [[nodiscard]] float row_height(const FontId& font) const;
    // Puts pending font changes in use as a frame would (a finished
    // background bake, or a bake at once of what the next frame needs), then:
    // true once after the font atlas changed, so the renderer re-uploads it.
    [[nodiscard]] bool take_fonts_changed();

    // Logs of the last pass (the rendered one once the frame is done).
    [[nodiscard]] const ShapeLog& shape_log() const;
    [[nodiscard]] ShapeLog& shape_log_mut();
    [[nodiscard]] const AccessibilityLog& accessibility() const;
    void record_widget(const WidgetInfo& info, std::optional<bool> selected = std::nullopt);
    void announce_text_change(Id id, bool enabled, std::string_view previous,
                              std::string_view current, std::string_view hint);

    // Hover tooltips: the text attached to a widget in this pass (readable by
    // tests and assistive tools), shown near the pointer once it has rested
    // on the widget for the style's tooltip delay.
    void show_tooltip(const Response& response, std::string_view text);
    [[nodiscard]] std::optional<std::string_view> tooltip(Id id) const;

    // Window requests.
    void send_command(WindowCommand command);
    void add_window_drag_area(Rect rect);
    void set_cursor(CursorIcon cursor);
    void copy_text(std::string text);
    void open_url(std::string url);
    // Where text from the system clipboard comes from (the window sets it).
    void set_clipboard_source(std::function<std::string()> source);

    // For the renderer: the last rendered frame as ImGui draw lists, layer by
    // layer (our shapes, then that layer's ImGui widgets).
    [[nodiscard]] ImDrawData* draw_data();
    [[nodiscard]] ImGuiContext* imgui() const;

    struct State;
    [[nodiscard]] State& state() { return *state_; }

  private:
    std::unique_ptr<State> state_;
    mutable std::shared_mutex memory_mutex_;
    Memory memory_;
};

}  // namespace ondrel::gui
